#pragma once
// A navigation bar: its background in the bar tint (a near-white by default) or a background
// image, a hairline along its bottom edge or the shadow image stretched there instead, and the
// top item of its stack of navigation items: the title (or title view) in the middle, the left
// items or a back button naming the item below, the right items at the right edge.

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <optional>
#include <vector>

namespace ui {

class NavigationBar : public View {
public:
    explicit NavigationBar(const gfx::Rect& frame = {});

    // None: the default near-white.
    const std::optional<gfx::Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<gfx::Color> color);
    // None draws the default hairline; a clear image hides it.
    const gfx::ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(gfx::ImagePtr image);
    // Drawn over the whole bar in place of the bar tint.
    const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(gfx::ImagePtr image);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    // Font and colour of the title.
    const gfx::Attributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(gfx::Attributes attributes);

    // The stack of items; the last is the one shown.
    const std::vector<NavigationItemPtr>& items() const { return items_; }
    void setItems(std::vector<NavigationItemPtr> items, bool animated = false);
    void pushNavigationItem(NavigationItemPtr item, bool animated);
    NavigationItemPtr popNavigationItemAnimated(bool animated);
    NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }

    // What a tap on the back button does; by default the bar pops its top item.
    void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }
    // The button standing for the back item, while one is shown.
    std::shared_ptr<Button> backButton() const { return backButtonShown_ ? backButton_ : nullptr; }
    // The title shown on the back button: the back item's back bar button title, else its title,
    // else "Back".
    std::string backButtonTitle() const;
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }

    // The offered width, 44 points high.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(const gfx::Rect& rect) override;

private:
    void itemsChanged();
    void watch(const NavigationItemPtr& item);
    void backPressed();

    std::optional<gfx::Color> barTintColor_;
    gfx::ImagePtr shadowImage_;
    gfx::ImagePtr backgroundImage_;
    bool translucent_ = true;
    gfx::Attributes titleAttributes_;
    std::vector<NavigationItemPtr> items_;
    std::function<void()> backHandler_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    bool backButtonShown_ = false;
    // The views of the top item now in the bar.
    std::vector<ViewPtr> shown_;
    // The title view's own size when it was shown: a layout in a bar too narrow for it must not
    // shrink it for good.
    gfx::Size titleViewSize_;
};

}  // namespace ui
