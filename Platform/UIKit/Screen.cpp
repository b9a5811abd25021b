/*
 * Derives the main screen's geometry from the current device profile and status bar orientation at
 * each call; nothing is cached, so a change in either shows at the next query. The point and
 * rectangle conversions share one matrix from interfaceToFixed, used directly towards the fixed
 * space and inverted on the way back.
 */
#include "Platform/UIKit/Screen.h"

#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"

#include <cstdlib>

namespace ui {

// Parsing stops at the first character that is not a digit, so "10.3" gives 10 and compares as a
// number with 8.
int systemMajorVersion(const std::string& version) { return std::atoi(version.c_str()); }

ScreenPtr Screen::mainScreen() {
    static ScreenPtr screen = std::make_shared<Screen>(Private{});
    return screen;
}

std::vector<ScreenPtr> Screen::screens() { return {mainScreen()}; }

bool Screen::boundsFollowInterfaceOrientation() const {
    return systemMajorVersion(sys::currentDeviceProfile().systemVersion) >= 8;
}

gfx::Rect Screen::fixedBounds() const {
    sys::DeviceProfile profile = sys::currentDeviceProfile();
    return {0, 0, profile.screenWidth, profile.screenHeight};
}

gfx::Rect Screen::bounds() const {
    gfx::Rect fixed = fixedBounds();
    // A 320 by 480 profile answers 480 by 320 here in landscape.
    if (boundsFollowInterfaceOrientation() && isLandscape(Application::shared().statusBarOrientation())) {
        return {0, 0, fixed.size.height, fixed.size.width};
    }
    return fixed;
}

double Screen::scale() const {
    double scale = sys::currentDeviceProfile().screenScale;
    // A zero or negative profile scale becomes 1, so callers get a positive factor.
    return scale > 0 ? scale : 1.0;
}

gfx::Rect Screen::applicationFrame() const {
    gfx::Rect b = bounds();
    if (Application::shared().isStatusBarHidden()) return b;
    return {b.origin.x, b.origin.y + 20, b.size.width, b.size.height - 20};
}

// The six numbers are a, b, c, d, tx, ty, with x' = a·x + c·y + tx and y' = b·x + d·y + ty. On a
// 320 by 480 screen LandscapeRight takes (0, 0) to (320, 0) and (480, 320) to (0, 480).
gfx::AffineTransform Screen::interfaceToFixed(InterfaceOrientation orientation) const {
    gfx::Rect fixed = fixedBounds();
    double w = fixed.size.width;
    double h = fixed.size.height;
    switch (orientation) {
        // The interface's top lies along the device's bottom edge.
        case InterfaceOrientation::PortraitUpsideDown: return {-1, 0, 0, -1, w, h};
        // The interface's top lies along the device's left edge: (x, y) → (y, h − x).
        case InterfaceOrientation::LandscapeLeft: return {0, -1, 1, 0, 0, h};
        // The interface's top lies along the device's right edge: (x, y) → (w − y, x).
        case InterfaceOrientation::LandscapeRight: return {0, 1, -1, 0, w, 0};
        default: return gfx::AffineTransform::identity();
    }
}

gfx::Point Screen::convertPointToFixedCoordinateSpace(gfx::Point point) const {
    return interfaceToFixed(Application::shared().statusBarOrientation()).apply(point);
}

gfx::Point Screen::convertPointFromFixedCoordinateSpace(gfx::Point point) const {
    // The inverse exists for each orientation: the matrices are rotations plus a shift, with
    // determinant 1.
    return interfaceToFixed(Application::shared().statusBarOrientation()).inverted().apply(point);
}

gfx::Rect Screen::convertRectToFixedCoordinateSpace(const gfx::Rect& rect) const {
    return interfaceToFixed(Application::shared().statusBarOrientation()).apply(rect);
}

gfx::Rect Screen::convertRectFromFixedCoordinateSpace(const gfx::Rect& rect) const {
    return interfaceToFixed(Application::shared().statusBarOrientation()).inverted().apply(rect);
}

}  // namespace ui
