#pragma once
// A table cell that a horizontal pan slides aside to reveal buttons on its left or right side.
// Buttons carry a title or an image on a background colour. With the border transition the
// buttons come in with the sliding row's edge; with the static one they stay in place while the
// row slides off them. A side may expand one of its buttons: pulled past one and a half times the
// buttons' width, that button fills the revealed space and is triggered on release. A tapped (or
// expanded) button tells the delegate (cell, index, side); its answer YES closes the buttons.
// A tap on the row while it is open closes it. Main thread only (ui::View's setters, which it changes its views
// through, check it).

#include "Platform/Components/SwipeCell/SwipeTableCellDelegate.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace swipe {

enum class Transition { Border, Static };

inline constexpr double AnimationDuration = 0.3;
// Pulled this many times past the buttons' width, a side's expansion button takes over.
inline constexpr double ExpansionThreshold = 1.5;

class SwipeButton : public ui::Button {
    // Only make() builds one: its title or image is set once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit SwipeButton(Private, const gfx::Rect& frame = {});
    static std::shared_ptr<SwipeButton> make(const std::string& title, gfx::Color background);
    static std::shared_ptr<SwipeButton> make(gfx::ImagePtr image, gfx::Color background);
    // The width it takes in the row: its content plus padding, at least 60 points.
    double preferredWidth() const;
};
using SwipeButtonPtr = std::shared_ptr<SwipeButton>;

struct SwipeSettings {
    Transition transition = Transition::Border;
};

struct ExpansionSettings {
    // The button that expands; -1 for none.
    long buttonIndex = -1;
};

class SwipeTableCell : public ui::TableViewCell {
protected:
    // Only make() and subclasses build one: the recognisers join once the cell is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit SwipeTableCell(Private, ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});
    static std::shared_ptr<SwipeTableCell> make(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                std::string reuseIdentifier = {});

    const std::vector<SwipeButtonPtr>& leftButtons() const { return left_.buttons; }
    void setLeftButtons(std::vector<SwipeButtonPtr> buttons) { setButtons(Side::Left, std::move(buttons)); }
    const std::vector<SwipeButtonPtr>& rightButtons() const { return right_.buttons; }
    void setRightButtons(std::vector<SwipeButtonPtr> buttons) { setButtons(Side::Right, std::move(buttons)); }
    SwipeSettings& leftSwipeSettings() { return left_.settings; }
    SwipeSettings& rightSwipeSettings() { return right_.settings; }
    ExpansionSettings& leftExpansion() { return left_.expansion; }
    ExpansionSettings& rightExpansion() { return right_.expansion; }

    std::shared_ptr<SwipeTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SwipeTableCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // How far the row is slid: positive to the right (left buttons show), negative to the left.
    double swipeOffset() const { return offset_; }
    bool isOpen() const { return offset_ != 0; }
    // True while a pull has passed the expansion threshold.
    bool isExpanding() const { return expanding_; }
    // Opens one side fully (no buttons there: nothing, one log line), or closes.
    void showSwipe(Side side, bool animated);
    void hideSwipe(bool animated);
    // What a tap on a button does (an index past the side's buttons: nothing, one log line).
    void tapButton(Side side, long index);

    // The total width of a side's buttons.
    double buttonsWidth(Side side) const;
    const ui::ViewPtr& buttonsView(Side side) const { return sideOf(side).container; }
    const std::shared_ptr<ui::PanGestureRecognizer>& panRecognizer() const { return pan_; }

    void layoutSubviews() override;
    void prepareForReuse() override;
    void didMoveToSuperview() override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

private:
    struct SideState {
        std::vector<SwipeButtonPtr> buttons;
        SwipeSettings settings;
        ExpansionSettings expansion;
        ui::ViewPtr container;
    };
    SideState& sideOf(Side side) { return side == Side::Left ? left_ : right_; }
    const SideState& sideOf(Side side) const { return side == Side::Left ? left_ : right_; }
    void setButtons(Side side, std::vector<SwipeButtonPtr> buttons);
    void installRecognizers();
    void setOffset(double offset, bool animated);
    void applyOffset();
    void layoutSide(Side side);
    void handlePan(ui::PanGestureRecognizer& pan);
    double clampOffset(double offset) const;
    bool expansionAllowed(Side side) const;

    SideState left_;
    SideState right_;
    std::weak_ptr<SwipeTableCellDelegate> delegate_;
    double offset_ = 0;
    double panStart_ = 0;
    bool expanding_ = false;
    // The content's own (see-through) background, given back when the row closes.
    bool gaveContentBackground_ = false;
    std::optional<gfx::Color> contentBackground_;
    std::shared_ptr<ui::PanGestureRecognizer> pan_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
};

using SwipeTableCellPtr = std::shared_ptr<SwipeTableCell>;

}  // namespace swipe
