/*
 * Works out where the toast window lies and where the toast sits inside it. One handler serves
 * screens whose bounds turn with the interface and ignores the orientation; the other works in
 * fixed portrait coordinates, picks a screen edge for each orientation and turns the toast. In
 * both, the translation pushes the toast from the window's inner edge towards the screen's edge, 0
 * being the resting place.
 */
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"

#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

// Window frames follow the interface here as the screen's bounds do, so the strip at the top of
// the interface needs neither a turn nor the fixed (portrait) coordinates: given those, a turned
// interface would put the strip across the middle of the screen.
gfx::Rect QRNWindowToastOrientationHandler::windowFrameForOrientation(ui::InterfaceOrientation /*orientation*/) const {
    return {0, 0, ui::Screen::mainScreen()->bounds().size.width, windowHeight()};
}

gfx::AffineTransform QRNWindowToastOrientationHandler::windowTransformForOrientation(
    ui::InterfaceOrientation /*orientation*/) const {
    return gfx::AffineTransform::identity();
}

gfx::AffineTransform QRNWindowToastOrientationHandler::toastTransformForOrientation(
    ui::InterfaceOrientation /*orientation*/) const {
    return gfx::AffineTransform::identity();
}

gfx::Rect QRNWindowToastOrientationHandler::frameForToastWithTranslation(
    double translation, ui::InterfaceOrientation /*orientation*/) const {
    double width = ui::Screen::mainScreen()->bounds().size.width;
    gfx::Size toast = toastSize();
    // With a width of 320, a window height of 100 and a 300 by 60 toast, translation 0 gives x 10
    // and y 40, flush with the window's bottom; translation 100 gives y -60, wholly above the
    // window.
    return {(width - toast.width) / 2, windowHeight() - toast.height - translation, toast.width, toast.height};
}

// The strip follows the physical edge where the interface has its top. On a 320 by 480 screen with
// height 100, portrait gives {0, 0, 320, 100}, upside down {0, 380, 320, 100} and LandscapeRight
// {220, 0, 100, 480}.
gfx::Rect QRNOldWindowOrientationHandler::windowFrameForOrientation(ui::InterfaceOrientation orientation) const {
    gfx::Size screen = ui::Screen::mainScreen()->bounds().size;
    double h = windowHeight();
    switch (orientation) {
        case ui::InterfaceOrientation::Portrait: return {0, 0, screen.width, h};
        case ui::InterfaceOrientation::PortraitUpsideDown: return {0, screen.height - h, screen.width, h};
        case ui::InterfaceOrientation::LandscapeRight: return {screen.width - h, 0, h, screen.height};
        // LandscapeLeft lands here, with the strip along the left edge, as does a value not listed
        // above.
        default: return {0, 0, h, screen.height};
    }
}

gfx::AffineTransform QRNOldWindowOrientationHandler::windowTransformForOrientation(
    ui::InterfaceOrientation /*orientation*/) const {
    // The window is placed by its frame alone and the toast carries the rotation; turning the
    // window too would rotate the toast twice.
    return gfx::AffineTransform::identity();
}

gfx::AffineTransform QRNOldWindowOrientationHandler::toastTransformForOrientation(
    ui::InterfaceOrientation orientation) const {
    return qrn_rotationTransformForOrientation(orientation);
}

gfx::Rect QRNOldWindowOrientationHandler::frameForToastWithTranslation(double translation,
                                                                       ui::InterfaceOrientation orientation) const {
    gfx::Size screen = ui::Screen::mainScreen()->bounds().size;
    gfx::Size toast = toastSize();
    double h = windowHeight();
    double d = translation;
    switch (orientation) {
        case ui::InterfaceOrientation::Portrait:
            return {(screen.width - toast.width) / 2, h - toast.height - d, toast.width, toast.height};
        case ui::InterfaceOrientation::PortraitUpsideDown:
            // The window lies at the screen's bottom here, so its inner edge is y 0 and a growing
            // translation moves the toast down.
            return {(screen.width - toast.width) / 2, d, toast.width, toast.height};
        // Turned a quarter: the rotated toast's bounding box.
        case ui::InterfaceOrientation::LandscapeRight:
            // Width and height change places: a 300 by 60 toast covers 60 by 300, and on a 480
            // high screen it starts at y 90. A growing translation moves it right, towards the
            // screen's edge.
            return {d, (screen.height - toast.width) / 2, toast.height, toast.width};
        case ui::InterfaceOrientation::LandscapeLeft:
            // The strip is on the left here, so x falls as the translation grows: with height 100
            // and a 60 high toast, from 40 at 0 to -60 at 100.
            return {h - toast.height - d, (screen.height - toast.width) / 2, toast.height, toast.width};
        default: return {};
    }
}

}  // namespace qrn
