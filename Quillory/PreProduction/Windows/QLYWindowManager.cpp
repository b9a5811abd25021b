/*
 * Keeps the one window, its type and the closing in progress in function-local statics. A show
 * passes through setupWindowOfType, which reuses or replaces the window, then cancels a closing
 * still running on it, presents the controller and starts the show animation. A close gives key
 * status back at once and leaves the hiding to its animation, remembered only weakly.
 */
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"

#include "Quillory/PreProduction/Windows/QLYWindowAnimation.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Screen.h"

namespace qly {

namespace {
std::shared_ptr<QLYWindow>& qlySDKWindow() {
    static std::shared_ptr<QLYWindow> window;
    return window;
}
std::int32_t& qlySDKWindowType() {
    static std::int32_t type = QLYWindowTypeFullScreen;
    return type;
}
// The closing still running, if any: a show on the same window gives the window back.
std::weak_ptr<overlay::HideWindowAnimation>& qlyPendingHide() {
    static std::weak_ptr<overlay::HideWindowAnimation> hide;
    return hide;
}
}  // namespace

void QLYWindowManager::setupWindowOfType(std::int32_t type) {
    base::assertMainThread();
    // A matching type alone is not enough: after an unsupported type the type is stored but there
    // is no window, so the same request goes through the setup again.
    if (type == qlySDKWindowType() && qlySDKWindow()) return;
    qlySDKWindowType() = type;
    // Works on the stored window, so it comes before the pointer is cleared. It also returns key
    // status to the host before a new window can record who holds it.
    dismissWindow();
    qlySDKWindow() = nullptr;
    gfx::Rect frame = ui::Screen::mainScreen()->bounds();
    std::shared_ptr<QLYWindow> window;
    if (type == QLYWindowTypeFullScreen)
        window = std::make_shared<QLYWindow>(frame);
    else if (type == QLYWindowTypeSmalliPad)
        window = QLYSmallWindow_iPad::make(frame);
    if (!window) return;
    window->setBackgroundColor(gfx::Color::clearColor());
    window->setWindowLevel(QLYWindowLevel);
    qlySDKWindow() = window;
}

void QLYWindowManager::showWindowType(std::int32_t type, const ui::ViewControllerPtr& controller) {
    base::assertMainThread();
    setupWindowOfType(type);
    auto window = qlySDKWindow();
    if (!window) return;
    // Without this a screen shown while the window fades out would be hidden and dropped by the
    // end of the fade.
    if (auto hide = qlyPendingHide().lock(); hide && hide->window() == window) hide->cancel();
    window->presentViewController(controller);
}

void QLYWindowManager::showControllerWithJumpInAnimation(const ui::ViewControllerPtr& controller) {
    base::assertMainThread();
    if (QLYUtilities::deviceIsIPad()) {
        showWindowType(QLYWindowTypeSmalliPad, controller);
        // Fetched again after the show, which may have replaced the window.
        startWindowAnimation<QLYJumpInWindowAnimation_iPad>(qlySDKWindow());
    } else {
        showWindowType(QLYWindowTypeFullScreen, controller);
        startWindowAnimation<QLYJumpInWindowAnimation>(qlySDKWindow());
    }
}

void QLYWindowManager::showControllerWithFlashAnimation(const ui::ViewControllerPtr& controller) {
    base::assertMainThread();
    showWindowType(QLYWindowTypeFullScreen, controller);
    startWindowAnimation<QLYFlashWindowAnimation>(qlySDKWindow());
}

void QLYWindowManager::dismissWindow() {
    base::assertMainThread();
    auto window = qlySDKWindow();
    if (!window) return;
    // Runs before the animation, so the host's window is key again while this one is still fading.
    window->dismissVisibleViewController();
    qlyPendingHide() = startWindowAnimation<QLYFadeOutWindowAnimation>(window);
}

void QLYWindowManager::dismissWindowWithMoveOut() {
    base::assertMainThread();
    auto window = qlySDKWindow();
    if (!window) return;
    window->dismissVisibleViewController();
    qlyPendingHide() = startWindowAnimation<QLYMoveOutWindowAnimation>(window);
}

bool QLYWindowManager::isWindowDisplayed() {
    base::assertMainThread();
    auto window = qlySDKWindow();
    return window && !window->isHidden();
}

std::shared_ptr<QLYWindow> QLYWindowManager::window() { return qlySDKWindow(); }

std::int32_t QLYWindowManager::windowType() { return qlySDKWindowType(); }

// Ends everything at once. A running closing is cancelled first, so that its end cannot act on a
// window already torn down here.
void QLYWindowManager::reset() {
    base::assertMainThread();
    if (auto hide = qlyPendingHide().lock()) hide->cancel();
    qlyPendingHide().reset();
    if (auto window = qlySDKWindow()) {
        // Comes before the hiding, as another tick would make the window key and visible again.
        // Key status is not handed back here, unlike in a closing.
        window->turnOffCheckingKeyWindow();
        window->layer()->removeAllAnimations();
        // A null root also dismisses, without animation, whatever the old root had presented.
        window->setRootViewController(nullptr);
        window->setHidden(true);
    }
    qlySDKWindow() = nullptr;
    qlySDKWindowType() = QLYWindowTypeFullScreen;
}

}  // namespace qly
