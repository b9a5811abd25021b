/*
 * Widens a button's hit test: a point the base class refuses still counts when it lies strictly
 * inside the bounds grown by the insets.
 */
#include "Platform/Components/OverlayWindow/ExpandedCloseButton.h"

namespace overlay {

bool ExpandedCloseButton::pointInside(gfx::Point point, const ui::Event* event) const {
    if (ui::Button::pointInside(point, event)) return true;
    gfx::Size size = bounds().size;
    return point.x > -insets_.left && point.x < size.width + insets_.right && point.y > -insets_.top &&
           point.y < size.height + insets_.bottom;
}

}  // namespace overlay
