#pragma once
// The current device as the UI layer names it. The device itself (model, system version, idiom,
// battery, orientation and its notifications) lives in the services layer; the UI layer reads its
// screen and orientation from the same device profile.

#include "Platform/Services/Device.h"
#include "Platform/UIKit/Types.h"

namespace ui {

using Device = sys::Device;
using sys::DeviceOrientationDidChangeNotification;

}  // namespace ui
