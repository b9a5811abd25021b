#pragma once
// Owns the issue menu's window and controller: both are made on the first slide and kept for the
// process. The window sits with the SDK's windows above the app, fades in when the menu opens and
// fades out when it closes (at the end it is hidden and its controller taken off). Main thread only.

#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuViewController.h"
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuWindow.h"

#include <memory>

namespace qly {

class QLYIssueMenuWindowManager {
public:
    // Only while no menu window exists: one over the main screen, clear, at the SDK's window level.
    static void setupWindow();
    // The menu controller (made on the first call) shown in the menu window.
    static void showIssueMenuController();
    static void showController(const ui::ViewControllerPtr& controller);
    static void showWindowWithRootViewController(const ui::ViewControllerPtr& controller);
    // The fade-out; nothing without a window.
    static void dismissWindow();
    static std::shared_ptr<QLYIssueMenuWindow> issueMenuWindow();
    static std::shared_ptr<QLYIssueMenuViewController> issueMenuViewController();
    // The window exists and is not hidden.
    static bool isWindowDisplayed();

    // Drops the window and the controller (a host starting a fresh app: tests).
    static void forgetWindowAndController();
};

}  // namespace qly
