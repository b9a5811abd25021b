/*
 * Attaches a tap recogniser to a view and runs the action when the tap is recognised, with a
 * shared delegate turning down touches that begin in a control.
 */
#include "Shared/Views/HideKeyboardTap.h"

#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/Event.h"

namespace vko {

namespace {

class LeavesControlsAlone : public ui::GestureRecognizerDelegate {
public:
    bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override {
        // The walk up the superviews matters because the touched view may be a label inside a
        // button.
        for (auto view = touch.view(); view; view = view->superview()) {
            if (std::dynamic_pointer_cast<ui::Control>(view)) return false;
        }
        return true;
    }
};

}  // namespace

std::shared_ptr<ui::TapGestureRecognizer> addHideKeyboardTap(const ui::ViewPtr& view, std::function<void()> action) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->setCancelsTouchesInView(true);
    // The recogniser holds its delegate weakly; one stateless delegate serves every such tap.
    static const auto delegate = std::make_shared<LeavesControlsAlone>();
    tap->setDelegate(delegate);
    // The view keeps the recogniser and with it the action, so an action that holds the view
    // strongly would keep both alive.
    tap->addTarget(nullptr, [action = std::move(action)](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureRecognizerStateRecognized && action) action();
    });
    view->addGestureRecognizer(tap);
    return tap;
}

}  // namespace vko
