#pragma once
// The values of a keyboard notification's user info: its animation's duration and curve, and the
// keyboard's height for an interface orientation.

#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/Types.h"

namespace qrn {

// The duration read in single precision; 0 when missing.
double qrn_keyboardAnimationDuration(const base::Value& userInfo);
// The curve shifted into the curve bits of view-animation options (curve 7 is 458752).
unsigned qrn_keyboardAnimation(const base::Value& userInfo);
// The end frame's height; before 8.0 in landscape its width, since screen coordinates did not
// turn with the interface then. 0 without an end frame.
double qrn_keyboardHeightForOrientation(const base::Value& userInfo, ui::InterfaceOrientation orientation);

}  // namespace qrn
