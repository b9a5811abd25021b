/*
 * Keeps the current overlay window and its type in process-wide statics and moves screens into and
 * out of that window. Showing goes through showWindowType, which reuses or replaces the window and
 * presents the controller; the show animation starts after that. An animated dismissal has the
 * window dismiss its visible controller, starts the hide animation and then clears the shared
 * pointer. As the state belongs to no instance, one manager can dismiss what another has shown.
 */
#include "Norvella/UI/Presentation/QRNWindowManager.h"

#include "Norvella/UI/Presentation/QRNSmallWindowViewController.h"
#include "Norvella/UI/Presentation/QRNWindowAnimation.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

namespace {
// Shared by every manager for the whole process.
std::shared_ptr<QRNWindow>& overlayWindow() {
    // Null before the first setup and after each dismissal, even while a hide animation still runs
    // on the old window.
    static std::shared_ptr<QRNWindow> window;
    return window;
}
std::int32_t& overlayWindowType() {
    // Keeps its last value after a dismissal, so the type alone doesn't tell whether a window
    // exists; showWindowType checks both.
    static std::int32_t type = QRNWindowTypeFullScreen;
    return type;
}

}  // namespace

void QRNWindowManager::setupWindow() {
    base::assertMainThread();
    // Has to come before the new window is stored: it acts on the shared pointer and clears it, so
    // a later call would dismiss the new window instead of the old one.
    dismissWindow();
    std::shared_ptr<QRNWindow> window;
    gfx::Rect frame = ui::Screen::mainScreen()->bounds();
    // The QRNKeyWindow made below 70000 is recognised again by its type in
    // supportedInterfaceOrientationMaskForKeyWindow.
    if (QRNUtilities::systemVersion() < 70000) {
        window = std::make_shared<QRNKeyWindow>(frame);
    } else {
        window = std::make_shared<QRNWindow>(frame);
    }
    window->setBackgroundColor(gfx::Color::clearColor());
    window->setWindowLevel(QRNOverlayWindowLevel);
    overlayWindow() = window;
}

void QRNWindowManager::showWindowType(std::int32_t type, const ui::ViewControllerPtr& controller) {
    base::assertMainThread();
    // A second screen of the same type reuses the window. Going from type 0 to 1, or showing after
    // a dismissal, builds a new one.
    if (overlayWindowType() != type || !overlayWindow()) {
        overlayWindowType() = type;
        setupWindow();
    }
    auto window = overlayWindow();
    if (type == QRNWindowTypeSmallWindow) {
        // The factory is optional: without one, or when it yields nothing, the container is built
        // directly.
        auto container = factory ? factory->getObject<QRNSmallWindowViewController>() : nullptr;
        if (!container) container = std::make_shared<QRNSmallWindowViewController>();
        container->setContentViewController(controller);
        window->qrn_presentViewController(container);
    } else {
        window->qrn_presentViewController(controller);
    }
}

void QRNWindowManager::showControllerWithJumpInAnimation(base::ObjectPtr controller) {
    base::assertMainThread();
    auto screen = std::dynamic_pointer_cast<ui::ViewController>(controller);
    if (QRNDeviceIsIPad()) {
        showWindowType(QRNWindowTypeSmallWindow, screen);
        // The shared pointer is read only after showWindowType, which may have replaced the
        // window; one fetched earlier could be the window now fading out.
        overlay::startWindowAnimation<QRNJumpInWindowAnimation_iPad>(overlayWindow());
    } else {
        showWindowType(QRNWindowTypeFullScreen, screen);
        overlay::startWindowAnimation<QRNJumpInWindowAnimation>(overlayWindow());
    }
}

void QRNWindowManager::showControllerWithFlashAnimation(base::ObjectPtr controller) {
    base::assertMainThread();
    showWindowType(QRNWindowTypeFullScreen, std::dynamic_pointer_cast<ui::ViewController>(controller));
    overlay::startWindowAnimation<QRNFlashWindowAnimation>(overlayWindow());
}

template <typename Animation>
void QRNWindowManager::dismissWith() {
    // The local copy keeps the window alive through these steps. With no current window nothing
    // happens, so a second dismissal in a row starts no second animation.
    auto window = overlayWindow();
    if (!window) return;
    window->qrn_dismissVisibleViewController();
    overlay::startWindowAnimation<Animation>(window);
    overlayWindow() = nullptr;
}

void QRNWindowManager::dismissWindow() { dismissWith<QRNFadeOutWindowAnimation>(); }

void QRNWindowManager::dismissWindowWithMoveOut() { dismissWith<QRNMoveOutWindowAnimation>(); }

void QRNWindowManager::dismissWindowWithoutAnimation() {
    base::assertMainThread();
    auto window = overlayWindow();
    if (!window) return;
    window->qrn_dismissVisibleViewController();
    // No animation holds the window here, so after this method it lives only as long as something
    // else owns it.
    overlayWindow() = nullptr;
}

bool QRNWindowManager::isWindowDisplayed() const {
    base::assertMainThread();
    auto window = overlayWindow();
    // A window that is set up but still hidden doesn't count as displayed, nor does one that is
    // fading out, since the shared pointer is already clear by then.
    return window && !window->isHidden();
}

std::shared_ptr<QRNWindow> QRNWindowManager::visibleWindow() const { return overlayWindow(); }

unsigned QRNWindowManager::supportedInterfaceOrientationMaskForKeyWindow() const {
    base::assertMainThread();
    auto& application = ui::Application::shared();
    ui::WindowPtr keyWindow;
    // The cast fails for a null or plain window alike, and the application's current key window is
    // used then.
    if (auto keyed = std::dynamic_pointer_cast<QRNKeyWindow>(overlayWindow())) {
        keyWindow = keyed->lastKeyWindow();
    } else {
        keyWindow = application.keyWindow();
    }
    if (QRNUtilities::systemVersion() < 60000) return 0;
    return application.supportedInterfaceOrientationsForWindow(keyWindow);
}

}  // namespace qrn
