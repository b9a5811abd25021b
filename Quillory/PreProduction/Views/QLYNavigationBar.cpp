/*
 * Colours the bar from the current theme and lets its layer-shadow setters through only while the
 * shadow flag is on. Each layout renews the shadow's path from the bounds, so the outline follows
 * the bar's size.
 */
#include "Quillory/PreProduction/Views/QLYNavigationBar.h"

#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Platform/Graphics/Path.h"

namespace qly {

QLYNavigationBar::QLYNavigationBar(bool shadowEnabled) : shadowEnabled_(shadowEnabled) {
    if (auto theme = QLYThemeManager::currentTheme()) setTintColor(theme->qlyNavigationBarTint());
}

// The bar's tint is its colour; its buttons keep the platform's tint, which would vanish on it.
void QLYNavigationBar::setTintColor(const gfx::Color& color) { setBarTintColor(color); }

// A value given while the flag is off is dropped, not kept for later.
void QLYNavigationBar::setShadowColor(const gfx::Color& color) {
    if (shadowEnabled_) layer()->setShadowColor(color);
}

void QLYNavigationBar::setShadowOpacity(double opacity) {
    if (shadowEnabled_) layer()->setShadowOpacity(static_cast<float>(opacity));
}

void QLYNavigationBar::setShadowOffset(gfx::Size offset) {
    if (shadowEnabled_) layer()->setShadowOffset(offset);
}

void QLYNavigationBar::layoutSubviews() {
    ui::NavigationBar::layoutSubviews();
    if (shadowEnabled_) layer()->setShadowPath(gfx::Path::rect(bounds()));
}

}  // namespace qly
