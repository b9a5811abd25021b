/*
 * Shows the SDK's own windows over the application's and gives the key status back afterwards.
 * QRNWindow hides the keyboard, sets the visible flag and swaps root controllers; QRNKeyWindow
 * also takes key status and remembers the window that had it. The flag steers the key window's
 * overrides: while it is set the window tries to regain key status, and once cleared it passes
 * that status on.
 */
#include "Norvella/Utility/QRNWindow.h"

#include "Norvella/Utility/Categories/UIView+ViewHierarchy.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

void QRNWindow::qrn_presentViewController(const ui::ViewControllerPtr& controller) {
    // Presenting the controller that is already the root changes nothing, neither the flag nor the
    // keyboard.
    if (controller == rootViewController()) return;
    qrn_prepareMainWindowToBeHidden();
    setHidden(false);
    setRootViewController(controller);
}

void QRNWindow::qrn_prepareMainWindowToBeHidden() {
    qrn_hideKeyboardOnMainWindow();
    setNorvellaWindowVisible(true);
}

void QRNWindow::qrn_dismissVisibleViewController() { qrn_prepareMainWindowToBeShown(); }

void QRNWindow::qrn_prepareMainWindowToBeShown() { setNorvellaWindowVisible(false); }

void QRNWindow::setRootViewController(std::shared_ptr<ui::ViewController> controller) {
    auto current = rootViewController();
    // Clearing the root first dismisses, without animation, what it still presents; replacing it
    // by another controller skips this.
    if (!controller && current && current->presentedViewController())
        current->dismissViewControllerAnimated(false, nullptr);
    ui::Window::setRootViewController(std::move(controller));
}

void QRNWindow::qrn_hideKeyboardOnMainWindow() {
    for (const auto& window : ui::Application::shared().windows()) {
        for (const auto& view : allSubViews(window)) {
            if (view->isFirstResponder()) view->resignFirstResponder();
        }
    }
}

ui::ViewControllerPtr QRNWindow::qrnRootViewController() const {
    auto root = rootViewController();
    if (QRNDeviceIsIPad()) {
        // On the pad the root may be a container around the real content; any other root is
        // returned itself.
        if (auto* container = dynamic_cast<QRNWindowContentContainer*>(root.get()))
            return container->contentViewController();
    }
    return root;
}

void QRNKeyWindow::qrn_prepareMainWindowToBeHidden() {
    // The base sets the visible flag first; otherwise makeKeyWindow would hand key status straight
    // back.
    QRNWindow::qrn_prepareMainWindowToBeHidden();
    makeKeyWindowIfPossible();
}

void QRNKeyWindow::qrn_prepareMainWindowToBeShown() {
    // The flag must be cleared before another window becomes key, or resignKeyWindow would try to
    // take the status back.
    QRNWindow::qrn_prepareMainWindowToBeShown();
    activateLastKeyWindow();
}

void QRNKeyWindow::activateLastKeyWindow() {
    auto last = lastKeyWindow();
    // The remembered window may have been hidden or made transparent since, so it is checked again
    // before use.
    if (last && isWindowCorrect(last)) {
        last->makeKeyAndVisible();
    } else if (auto visible = lastVisibleWindow()) {
        visible->makeKeyAndVisible();
    }
}

void QRNKeyWindow::resignKeyWindow() {
    QRNWindow::resignKeyWindow();
    if (isNorvellaWindowVisible()) makeKeyWindowIfPossible();
}

void QRNKeyWindow::makeKeyWindow() {
    QRNWindow::makeKeyWindow();
    if (!isNorvellaWindowVisible()) activateLastKeyWindow();
}

void QRNKeyWindow::makeKeyWindowIfPossible() {
    if (isKeyWindow()) return;
    auto key = ui::Application::shared().keyWindow();
    ui::WindowLevel keyLevel = key ? key->windowLevel() : 0;
    // Only a strictly lower key window gives way: level 0 yields to level 1 but not to another 0.
    // No key window counts as level 0.
    if (keyLevel >= windowLevel()) return;
    // Remembered before the switch, while the previous key window is still known.
    setLastKeyWindow(key);
    makeKeyWindow();
    qrn_hideKeyboardOnMainWindow();
}

ui::WindowPtr QRNKeyWindow::lastVisibleWindow() const {
    auto windows = ui::Application::shared().windows();
    // Searched from the end, where the frontmost windows stand; if none passes, the first window
    // is returned unchecked.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (isWindowCorrect(*it)) return *it;
    }
    return windows.empty() ? nullptr : windows.front();
}

bool QRNKeyWindow::isWindowCorrect(const ui::WindowPtr& window) {
    if (!window || window->isHidden()) return false;
    // The SDK's own windows must not receive the key status meant for the application.
    if (dynamic_cast<const QRNWindow*>(window.get()) || window->className() == "QRNToastWindow") return false;
    return isKeyWindowFrameCorrect(window->frame()) && window->alpha() != 0;
}

bool QRNKeyWindow::isKeyWindowFrameCorrect(const gfx::Rect& frame) {
    // Written as a negated test so that a size that is not a number is refused too.
    if (!(frame.size.width > 0 && frame.size.height > 0)) return false;
    return frame.intersects(ui::Screen::mainScreen()->bounds());
}

}  // namespace qrn
