#pragma once
// Small value types shared by the UI layer, with the platform's numbers.

#include "Platform/Services/DeviceProfile.h"

#include <cstdint>

namespace ui {

using sys::DeviceOrientation;
using sys::UserInterfaceIdiom;

// How the interface is turned, as the status bar reports it. Landscape left is the device turned
// so that its home button is on the left (the device's landscape right), and the other way round.
enum class InterfaceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskLandscapeLeft = 1u << 4,
    InterfaceOrientationMaskLandscape = InterfaceOrientationMaskLandscapeLeft | InterfaceOrientationMaskLandscapeRight,
    InterfaceOrientationMaskAll = InterfaceOrientationMaskPortrait | InterfaceOrientationMaskPortraitUpsideDown |
                                  InterfaceOrientationMaskLandscape,
    InterfaceOrientationMaskAllButUpsideDown = InterfaceOrientationMaskPortrait | InterfaceOrientationMaskLandscape,
};

inline unsigned maskFor(InterfaceOrientation o) { return 1u << static_cast<int>(o); }
inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline bool isPortrait(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}
// The interface orientation that keeps the interface upright on a device held that way; none
// (Unknown) for face up, face down and unknown.
InterfaceOrientation interfaceOrientationFor(DeviceOrientation device);

// How a view's content fills its bounds (the layer's contents and an image view's image).
enum class ContentMode : int {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Which of a view's margins and sizes follow a change of its superview's size.
enum AutoresizingMask : unsigned {
    ViewAutoresizingNone = 0,
    ViewAutoresizingFlexibleLeftMargin = 1u << 0,
    ViewAutoresizingFlexibleWidth = 1u << 1,
    ViewAutoresizingFlexibleRightMargin = 1u << 2,
    ViewAutoresizingFlexibleTopMargin = 1u << 3,
    ViewAutoresizingFlexibleHeight = 1u << 4,
    ViewAutoresizingFlexibleBottomMargin = 1u << 5,
};

// Accessibility traits (a 64-bit set); only the ones the apps name.
using AccessibilityTraits = std::uint64_t;
inline constexpr AccessibilityTraits AccessibilityTraitNone = 0;
inline constexpr AccessibilityTraits AccessibilityTraitButton = 1ull << 0;
inline constexpr AccessibilityTraits AccessibilityTraitImage = 1ull << 2;
inline constexpr AccessibilityTraits AccessibilityTraitStaticText = 1ull << 6;
inline constexpr AccessibilityTraits AccessibilityTraitAdjustable = 1ull << 12;

// Window levels.
using WindowLevel = double;
inline constexpr WindowLevel WindowLevelNormal = 0;
inline constexpr WindowLevel WindowLevelStatusBar = 1000;
inline constexpr WindowLevel WindowLevelAlert = 2000;

}  // namespace ui
