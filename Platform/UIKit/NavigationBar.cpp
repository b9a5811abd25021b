#include "Platform/UIKit/NavigationBar.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"

#include <algorithm>

namespace ui {

namespace {
const gfx::Color kDefaultBarColor = gfx::Color::withWhite(0.97);
const gfx::Color kHairlineColor = gfx::Color::withWhite(0, 0.3);
}  // namespace

NavigationBar::NavigationBar(const gfx::Rect& frame) : View(frame) {}

std::shared_ptr<NavigationBar> NavigationBar::make(const gfx::Rect& frame) { return std::make_shared<NavigationBar>(frame); }

void NavigationBar::setBarTintColor(std::optional<gfx::Color> color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void NavigationBar::setShadowImage(gfx::ImagePtr image) {
    shadowImage_ = std::move(image);
    setNeedsDisplay();
}

gfx::Size NavigationBar::sizeThatFits(gfx::Size size) const { return {size.width, 44}; }

void NavigationBar::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::Rect b = bounds();
    context->setFillColor(barTintColor_.value_or(kDefaultBarColor));
    context->fillRect(b);
    if (shadowImage_) {
        double height = std::min(shadowImage_->size().height, b.size.height);
        if (height > 0) context->drawImage(*shadowImage_, gfx::Rect(b.origin.x, b.maxY() - height, b.size.width, height));
        return;
    }
    // One pixel high, whatever the scale.
    double hairline = 1.0 / std::max(1.0, context->scale());
    context->setFillColor(kHairlineColor);
    context->fillRect(gfx::Rect(b.origin.x, b.maxY() - hairline, b.size.width, hairline));
}

}  // namespace ui
