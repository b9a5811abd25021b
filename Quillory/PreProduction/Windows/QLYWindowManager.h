#pragma once
// The one SDK window of the older edition's screens, as class operations: show a controller with a
// jump-in (on a pad inside the 320 x 480 card window) or with a flash (always full screen), close
// the window with a fade or a move-out, and tell whether it is on screen. The window is made on the
// first show and replaced only when a show asks for the other type; closing hides it and drops its
// root controller, the only owner of the screens. Main thread only.

#include "Quillory/PreProduction/Windows/QLYWindow.h"

#include <cstdint>
#include <memory>

namespace qly {

enum QLYWindowType : std::int32_t { QLYWindowTypeFullScreen = 0, QLYWindowTypeSmalliPad = 1 };

class QLYWindowManager {
public:
    // A new window when the type differs from the stored one or no window exists (the old one fades
    // out); any type but 0 and 1 leaves no window.
    static void setupWindowOfType(std::int32_t type);
    static void showWindowType(std::int32_t type, const ui::ViewControllerPtr& controller);
    static void showControllerWithJumpInAnimation(const ui::ViewControllerPtr& controller);
    static void showControllerWithFlashAnimation(const ui::ViewControllerPtr& controller);
    static void dismissWindow();
    static void dismissWindowWithMoveOut();
    // The window exists and is not hidden: a window still fading out counts as displayed.
    static bool isWindowDisplayed();

    static std::shared_ptr<QLYWindow> window();
    static std::int32_t windowType();
    // Drops the window and the type at once, without animation (tests and the SDK's stop).
    static void reset();
};

}  // namespace qly
