#pragma once
// Stacks a button's image above its title, through the image and title edge insets.

#include "Platform/UIKit/Button.h"

namespace qrn {

// With the image's size from the image view's frame and the title's from qrn_sizeWithFont in the
// title label's font: the image moves up and the title down, `padding` points apart.
void qrn_centerVerticallyWithPadding(ui::Button& button, float padding);
// A padding of 6 points.
void qrn_centerVertically(ui::Button& button);

}  // namespace qrn
