#pragma once
// An action-sheet menu: a sheet of item rows under a title, with a Cancel row apart, that slides
// up from the bottom of a view over a dimmed backdrop. Choosing an item closes the sheet and then
// hands the item's index to the handler on the main thread; Cancel, or a tap on the backdrop,
// closes it and calls nothing. Main thread only.

#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace actionsheet {

// Light: dark text on a white sheet. Dark: light text on a dark sheet.
enum class Style : int { Light = 0, Dark = 1 };

using Handler = std::function<void(long index)>;

inline constexpr double SlideDuration = 0.25;
inline constexpr double RowHeight = 50;
inline constexpr double TitleHeight = 40;
inline constexpr double Margin = 8;

class ActionSheetMenu : public ui::View {
    struct Private {
        explicit Private() = default;
    };

public:
    // Subtitles go by position under the item titles (fewer, or none, leave rows without one).
    // The selected item is marked; an index outside the items marks none.
    ActionSheetMenu(Private, Style style, std::string title, std::vector<std::string> itemTitles,
                    std::vector<std::string> subtitles, long selectedIndex, Handler handler);
    static std::shared_ptr<ActionSheetMenu> make(Style style, std::string title, std::vector<std::string> itemTitles,
                                                 std::vector<std::string> subtitles, long selectedIndex,
                                                 Handler handler);

    // Covers the view and slides the sheet up. False (with one log line) for a missing or
    // zero-sized view, a menu without items, or a menu already shown.
    bool showInView(const ui::ViewPtr& view);
    // Over the key window.
    bool show();

    // What a tap on an item row does: closes, then the handler gets the index. An index past the
    // items closes nothing and calls nothing (one log line).
    void chooseItem(long index);
    // What Cancel and the backdrop do.
    void cancel();

    Style style() const { return style_; }
    const std::string& title() const { return title_; }
    const std::vector<std::string>& itemTitles() const { return items_; }
    const std::vector<std::string>& subtitles() const { return subtitles_; }
    long selectedIndex() const { return selected_; }
    bool isShown() const { return shown_; }

    const ui::ViewPtr& sheetView() const { return sheet_; }
    const std::vector<std::shared_ptr<ui::Button>>& itemButtons() const { return buttons_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

    void layoutSubviews() override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    void build();
    void close(long index);
    gfx::Color sheetColor() const;
    gfx::Color textColor() const;
    double sheetHeight() const;

    Style style_;
    std::string title_;
    std::vector<std::string> items_;
    std::vector<std::string> subtitles_;
    long selected_;
    Handler handler_;
    bool shown_ = false;
    bool closing_ = false;
    ui::ViewPtr sheet_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ScrollView> rows_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::shared_ptr<ui::View> cancelPanel_;
    std::shared_ptr<ui::Button> cancelButton_;
};

// The form the screens call: a new menu shown over the key window; none when it cannot show.
std::shared_ptr<ActionSheetMenu> showMenu(Style style, std::string title, std::vector<std::string> itemTitles,
                                          std::vector<std::string> subtitles, long selectedIndex, Handler handler);

}  // namespace actionsheet
