#pragma once
// A tap anywhere on a screen's view ends editing there, which hides the keyboard. The tap cancels
// the touches it recognises in the view, but leaves taps on controls (buttons, fields, switches)
// to the controls, as the device does.

#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>

namespace vko {

std::shared_ptr<ui::TapGestureRecognizer> addHideKeyboardTap(const ui::ViewPtr& view, std::function<void()> action);

}  // namespace vko
