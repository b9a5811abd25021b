#pragma once
// The SDK screens' navigation bar: tinted from the theme, with a layer shadow drawn from an
// explicit rectangular path renewed at every layout when the shadow is enabled; the shadow setters
// do nothing otherwise. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/NavigationBar.h"

#include <memory>

namespace qly {

class QLYNavigationBar : public ui::NavigationBar {
public:
    // initWithShadowEnabled: a zero frame, the theme's bar tint.
    explicit QLYNavigationBar(bool shadowEnabled = false);

    bool shadowEnabled() const { return shadowEnabled_; }
    void setShadowEnabled(bool enabled) { shadowEnabled_ = enabled; }
    // The bar's colour (an old-style bar's tint).
    void setTintColor(const gfx::Color& color);
    void setShadowColor(const gfx::Color& color);
    void setShadowOpacity(double opacity);
    void setShadowOffset(gfx::Size offset);

    void layoutSubviews() override;

private:
    bool shadowEnabled_;
};

}  // namespace qly
