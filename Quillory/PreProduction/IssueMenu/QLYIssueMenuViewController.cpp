/*
 * Makes a QLYIssueMenuView the controller's view and passes finger positions on to it. The
 * position feed and the bug-state query both go through issueView's cast, so with a view of
 * another type the first does nothing and the second answers false.
 */
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuViewController.h"

#include "Platform/UIKit/Application.h"

namespace qly {

void QLYIssueMenuViewController::loadView() { setView(QLYIssueMenuView::view()); }

bool QLYIssueMenuViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::Application::shared().statusBarOrientation();
}

std::shared_ptr<QLYIssueMenuView> QLYIssueMenuViewController::issueView() {
    return std::dynamic_pointer_cast<QLYIssueMenuView>(view());
}

// One side pulled up is not enough; both must be above their bugs at the same moment.
bool QLYIssueMenuViewController::isInBugState() {
    auto menu = issueView();
    return menu && menu->isLeftInBugState() && menu->isRightInBugState();
}

void QLYIssueMenuViewController::panGestureHandlerChanged(QLYDoubleSlideGestureHandler&, gfx::Point firstPoint,
                                                          gfx::Point secondPoint) {
    if (auto menu = issueView()) menu->configureForFirstPoint(firstPoint, secondPoint);
}

}  // namespace qly
