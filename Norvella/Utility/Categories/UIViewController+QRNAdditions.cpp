/*
 * Adds and removes child controllers in the order UIKit asks of a container: the child is attached
 * before its view goes in and told of the move afterwards, and removal runs the other way round.
 */
#include "Norvella/Utility/Categories/UIViewController+QRNAdditions.h"

namespace qrn {

namespace {

void removeChild(const ui::ViewControllerPtr& child) {
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
}

}  // namespace

void qrn_showViewController(ui::ViewController& controller, const ui::ViewControllerPtr& child, bool animated) {
    if (!child) return;
    controller.addChildViewController(child);
    ui::ViewPtr container = controller.view();
    ui::ViewPtr view = child->view();
    gfx::Rect bounds = container->bounds();
    gfx::Rect start = bounds;
    // The view must be in the hierarchy at its starting frame before the animation begins: in a
    // container 480 high it starts at y 480 and slides to the bounds.
    if (animated) start.origin.y = bounds.size.height;
    view->setFrame(start);
    container->addSubview(view);
    child->didMoveToParentViewController(&controller);
    if (animated) {
        ui::View::animateWithDuration(QRNChildControllerSlideDuration, [view, bounds] { view->setFrame(bounds); });
    }
}

void qrn_dismissViewController(ui::ViewController& controller, const ui::ViewControllerPtr& child, bool animated) {
    if (!child) return;
    if (!animated) {
        removeChild(child);
        return;
    }
    ui::ViewPtr view = child->view();
    double below = controller.view()->frame().size.height;
    // The completion holds the child until it is removed, and ignores its flag, so an interrupted
    // slide removes the child too.
    ui::View::animateWithDuration(
        QRNChildControllerSlideDuration,
        [view, below] {
            gfx::Rect frame = view->frame();
            frame.origin.y = below;
            view->setFrame(frame);
        },
        [child](bool) { removeChild(child); });
}

}  // namespace qrn
