#pragma once
// The issue menu's controller: its view is a QLYIssueMenuView, fed with the two finger positions
// while a double slide goes on; both sides pulled above their bugs is the bug state.

#include "Platform/UIKit/ViewController.h"
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuView.h"

#include <memory>

namespace qly {

class QLYDoubleSlideGestureHandler;

class QLYMenuPanGestureHandlerChangesDelegate {
public:
    virtual ~QLYMenuPanGestureHandlerChangesDelegate() = default;
    // panGestureHandlerChanged:firstPoint:secondPoint:
    virtual void panGestureHandlerChanged(QLYDoubleSlideGestureHandler& handler, gfx::Point firstPoint,
                                          gfx::Point secondPoint) = 0;
};

class QLYIssueMenuViewController : public ui::ViewController, public QLYMenuPanGestureHandlerChangesDelegate {
public:
    std::string className() const override { return "QLYIssueMenuViewController"; }
    void loadView() override;
    // Only the interface's present orientation.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    std::shared_ptr<QLYIssueMenuView> issueView();
    bool isInBugState();
    void panGestureHandlerChanged(QLYDoubleSlideGestureHandler& handler, gfx::Point firstPoint,
                                  gfx::Point secondPoint) override;
};

}  // namespace qly
