/*
 * Shows a controller by unhiding the window and swapping the root; presenting the current root
 * again changes nothing, not even the hidden flag.
 */
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuWindow.h"

namespace qly {

QLYIssueMenuWindow::QLYIssueMenuWindow(const gfx::Rect& frame) : ui::Window(frame) {
    setBackgroundColor(gfx::Color(0, 0, 0));
}

void QLYIssueMenuWindow::presentViewController(const ui::ViewControllerPtr& controller) {
    if (rootViewController() == controller) return;
    setHidden(false);
    setRootViewController(controller);
}

}  // namespace qly
