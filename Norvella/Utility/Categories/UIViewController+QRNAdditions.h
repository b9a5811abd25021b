#pragma once
// Child controllers in place of modal presentation: the child's view covers the receiver's view,
// sliding up from just below its bottom when animated (0.4 s), and slides back down to go. Main
// thread only.

#include "Platform/UIKit/ViewController.h"

namespace qrn {

inline constexpr double QRNChildControllerSlideDuration = 0.4;

void qrn_showViewController(ui::ViewController& controller, const ui::ViewControllerPtr& child, bool animated = false);
// Animated, the child stays a child until its view has slid out.
void qrn_dismissViewController(ui::ViewController& controller, const ui::ViewControllerPtr& child,
                               bool animated = false);

}  // namespace qrn
