/*
 * Maps how the device is held to the interface orientation that stays upright on it, with the two
 * landscapes swapped.
 */
#include "Platform/UIKit/Types.h"

namespace ui {

InterfaceOrientation interfaceOrientationFor(DeviceOrientation device) {
    switch (device) {
        case DeviceOrientation::Portrait: return InterfaceOrientation::Portrait;
        case DeviceOrientation::PortraitUpsideDown: return InterfaceOrientation::PortraitUpsideDown;
        // The interface turns against the device.
        case DeviceOrientation::LandscapeLeft: return InterfaceOrientation::LandscapeRight;
        case DeviceOrientation::LandscapeRight: return InterfaceOrientation::LandscapeLeft;
        // Face up, face down and unknown give no upright direction.
        default: return InterfaceOrientation::Unknown;
    }
}

}  // namespace ui
