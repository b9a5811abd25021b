#pragma once
// Semi-modal presentation: a view controller shown as a sheet rising from the bottom of the
// presenter's window over a dimmed backdrop, resized (animated) to a width and height while it is
// shown, and dismissed. The presenter's view stays where it is unless the options push it back
// (scaled down a little behind the sheet). One sheet per presenter. Main thread only.

#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"

#include <functional>

namespace semimodal {

inline constexpr double AnimationDuration = 0.3;
// How much of its size a pushed-back presenter's view keeps.
inline constexpr double PushBackScale = 0.92;

struct Options {
    bool pushesBack = true;
};

// Shows the controller's view as a sheet of its view's size (at most the window's), centred at
// the bottom of the presenter's window. False (one log line) without a presenter or controller,
// when the presenter's view is in no window, or when the presenter already shows a sheet.
bool presentSemiViewController(const ui::ViewControllerPtr& presenter, const ui::ViewControllerPtr& controller,
                               const Options& options = {}, std::function<void()> completion = {});
// Animates the sheet to the size (capped at the window's), still centred at the bottom. False
// (one log line) with no sheet shown, or a size that is not a positive finite one.
bool resizeSemiView(const ui::ViewControllerPtr& presenter, gfx::Size size);
// Slides the sheet out and takes it away; completion after it has gone. False (one log line)
// with no sheet shown.
bool dismissSemiModalView(const ui::ViewControllerPtr& presenter, std::function<void()> completion = {});

// The controller shown as a sheet by the presenter, and the dimmed view behind it.
ui::ViewControllerPtr semiModalViewController(const ui::ViewControllerPtr& presenter);
ui::ViewPtr semiModalBackdrop(const ui::ViewControllerPtr& presenter);

}  // namespace semimodal
