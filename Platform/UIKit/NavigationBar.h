#pragma once
// A navigation bar as far as a plain bar goes: its background in the bar tint (a near-white by
// default) and a hairline along its bottom edge, or the shadow image stretched there instead.
// Items, titles and buttons are not part of it.

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/View.h"

#include <optional>

namespace ui {

class NavigationBar : public View {
public:
    explicit NavigationBar(const gfx::Rect& frame = {});
    static std::shared_ptr<NavigationBar> make(const gfx::Rect& frame = {});

    // None: the default near-white.
    const std::optional<gfx::Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<gfx::Color> color);
    // None draws the default hairline; a clear image hides it.
    const gfx::ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(gfx::ImagePtr image);

    // The offered width, 44 points high.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(const gfx::Rect& rect) override;

private:
    std::optional<gfx::Color> barTintColor_;
    gfx::ImagePtr shadowImage_;
};

}  // namespace ui
