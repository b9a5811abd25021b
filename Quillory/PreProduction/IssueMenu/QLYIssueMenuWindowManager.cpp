/*
 * Keeps one menu window and one menu controller in function-local statics and runs the fades that
 * show and dismiss them. Showing goes from the controller slot through showController to
 * showWindowWithRootViewController, which makes the window if needed, gives it the root and starts
 * the fade-in. Dismissing only starts the fade-out, so both objects stay in their slots for the
 * next slide.
 */
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuWindowManager.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Screen.h"
#include "Quillory/PreProduction/Windows/QLYWindow.h"
#include "Quillory/PreProduction/Windows/QLYWindowAnimation.h"

namespace qly {

namespace {

std::shared_ptr<QLYIssueMenuWindow>& menuWindowSlot() {
    static std::shared_ptr<QLYIssueMenuWindow> window;
    return window;
}

std::shared_ptr<QLYIssueMenuViewController>& menuControllerSlot() {
    static std::shared_ptr<QLYIssueMenuViewController> controller;
    return controller;
}

}  // namespace

void QLYIssueMenuWindowManager::setupWindow() {
    base::assertMainThread();
    // A reference to the slot, not a copy, so the assignment below fills the static itself.
    auto& window = menuWindowSlot();
    if (window) return;
    auto screen = ui::Screen::mainScreen();
    window = std::make_shared<QLYIssueMenuWindow>(screen ? screen->bounds() : gfx::Rect{});
    window->setBackgroundColor(gfx::Color::clearColor());
    window->setWindowLevel(QLYWindowLevel);
}

void QLYIssueMenuWindowManager::showIssueMenuController() {
    base::assertMainThread();
    auto& controller = menuControllerSlot();
    if (!controller) controller = std::make_shared<QLYIssueMenuViewController>();
    showController(controller);
}

void QLYIssueMenuWindowManager::showController(const ui::ViewControllerPtr& controller) {
    base::assertMainThread();
    showWindowWithRootViewController(controller);
}

void QLYIssueMenuWindowManager::showWindowWithRootViewController(const ui::ViewControllerPtr& controller) {
    base::assertMainThread();
    setupWindow();
    auto window = menuWindowSlot();
    // The root is set and the window unhidden before the fade-in starts. If the controller is
    // still the root, as when a fade-out has not finished, this call does nothing and only the new
    // animation runs.
    window->presentViewController(controller);
    startWindowAnimation<QLYFadeInWindowAnimation>(window);
}

void QLYIssueMenuWindowManager::dismissWindow() {
    base::assertMainThread();
    if (auto window = menuWindowSlot()) startWindowAnimation<QLYFadeOutWindowAnimation>(window);
}

std::shared_ptr<QLYIssueMenuWindow> QLYIssueMenuWindowManager::issueMenuWindow() { return menuWindowSlot(); }

std::shared_ptr<QLYIssueMenuViewController> QLYIssueMenuWindowManager::issueMenuViewController() {
    base::assertMainThread();
    return menuControllerSlot();
}

// Stays true during a fade-out, since the window is hidden only at its end.
bool QLYIssueMenuWindowManager::isWindowDisplayed() {
    base::assertMainThread();
    auto window = menuWindowSlot();
    return window && !window->isHidden();
}

void QLYIssueMenuWindowManager::forgetWindowAndController() {
    base::assertMainThread();
    // Hidden first because another holder of the pointer could keep the window alive after the
    // slot is cleared. The next show then builds both objects anew.
    if (auto window = menuWindowSlot()) window->setHidden(true);
    menuWindowSlot().reset();
    menuControllerSlot().reset();
}

}  // namespace qly
