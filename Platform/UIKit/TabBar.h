#pragma once
// A tab bar, 49 points high: its items side by side, each an image above a title; the selected one
// in the selected-image tint (the tint colour when none is set). The appearance settings apply to
// every bar made after they are set. A tap on an enabled item selects it and calls the handler.

#include "Platform/UIKit/TabBarItem.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class TabBar : public View {
public:
    static constexpr double Height = 49;

    // What new bars start with (the app's appearance calls).
    struct Appearance {
        std::optional<gfx::Color> selectedImageTintColor;
        std::optional<gfx::Color> barTintColor;
        std::optional<gfx::Color> tintColor;
    };
    static Appearance& appearance();

    explicit TabBar(const gfx::Rect& frame = {});

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const { return selected_; }
    void setSelectedItem(std::shared_ptr<TabBarItem> item);
    const std::optional<gfx::Color>& selectedImageTintColor() const { return selectedTint_; }
    void setSelectedImageTintColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<gfx::Color> color);
    // The colour the selected item is drawn in.
    gfx::Color selectedItemColor() const;
    // The item's slot in the bar's bounds.
    gfx::Rect rectForItem(size_t index) const;

    void setSelectionHandler(std::function<void(const std::shared_ptr<TabBarItem>&)> handler) {
        handler_ = std::move(handler);
    }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void drawRect(const gfx::Rect& rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

private:
    struct TintedImage {
        gfx::ImagePtr source;
        gfx::Color color;
        gfx::ImagePtr tinted;
    };
    gfx::ImagePtr tintedImage(const gfx::ImagePtr& image, const gfx::Color& color, std::vector<TintedImage>& used);

    std::vector<TintedImage> tinted_;
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::shared_ptr<TabBarItem> selected_;
    std::optional<gfx::Color> selectedTint_;
    std::optional<gfx::Color> barTint_;
    std::function<void(const std::shared_ptr<TabBarItem>&)> handler_;
};

}  // namespace ui
