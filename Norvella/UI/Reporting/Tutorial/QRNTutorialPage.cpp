/*
 * Shows another controller's view, scaled down, at the center of a tutorial page and pins notes to
 * controls inside it. viewDidLoad embeds the child; subclasses then add their notes and call
 * layoutAnnotations whenever layout changes. That pass finds each control by its accessibility
 * label, pins the note, lowers it if it would cover what lies above the control, and last pulls it
 * inside the page. Notes are handled in order, and the frames already placed limit how far later
 * ones may be lowered.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPage.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageAnnotation.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qrn {

// viewLayout must be set before the view is first asked for, as it is read here once.
void QRNTutorialPageViewController::loadView() { setView(QRNTutorialPageView::makeWithLayout(viewLayout)); }

void QRNTutorialPageViewController::viewDidLoad() {
    base::assertMainThread();
    ui::ViewController::viewDidLoad();
    // A page without a child is allowed and simply has no center view.
    if (!childViewController) return;
    addChildViewController(childViewController);
    auto childView = childViewController->view();
    // The miniature is for show, so touches are off by default; a subclass that needs them turns
    // them on again after this method.
    childView->setUserInteractionEnabled(false);
    childView->setTransform(gfx::AffineTransform::makeScale(childViewControllerScale, childViewControllerScale));
    if (auto page = tutorialPageView()) {
        // The page view gets the same scale as the transform, and gets it before the view it
        // applies to.
        page->setCenterViewScale(childViewControllerScale);
        page->setCenterView(childView);
    }
    childViewController->didMoveToParentViewController(this);
}

std::shared_ptr<QRNTutorialPageView> QRNTutorialPageViewController::tutorialPageView() {
    base::assertMainThread();
    return std::dynamic_pointer_cast<QRNTutorialPageView>(view());
}

void QRNTutorialPageViewController::addAnnotations(
    const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations) {
    base::assertMainThread();
    auto page = view();
    for (const auto& annotation : annotations)
        if (annotation && annotation->annotationView) page->addSubview(annotation->annotationView);
}

// The result is in the control's own unscaled points, measured from its top left corner. A control
// of 100 x 40 with anchor (1.2, 0.6) gives (120, 24), which is 20 points past its right edge.
gfx::Point QRNTutorialPageViewController::annotatedViewAnchorPointCoordinates(const ui::View& annotatedView,
                                                                              gfx::Point anchorPoint) const {
    base::assertMainThread();
    gfx::Size size = annotatedView.frame().size;
    return {std::round(size.width * anchorPoint.x), std::round(size.height * anchorPoint.y)};
}

void QRNTutorialPageViewController::layoutAnnotations(
    const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations) {
    base::assertMainThread();
    auto page = view();
    std::vector<gfx::Rect> placed;
    for (const auto& annotation : annotations) {
        if (!annotation || !annotation->annotationView) continue;
        ui::ViewPtr control = annotation->annotatedViewLabel
                                  ? qrn_viewWithAccessibilityLabel(*page, *annotation->annotatedViewLabel)
                                  : nullptr;
        // The fallback when no control has the label: the note is pinned at the page's top left
        // corner and then pushed fully into view.
        gfx::Point pin = page->bounds().origin;
        if (control && control != page) {
            gfx::Point own = annotatedViewAnchorPointCoordinates(*control, annotation->annotatedViewAnchorPoint);
            gfx::Point origin = control->bounds().origin;
            // Converting through the view tree takes in the miniature's scale, which the control's
            // own points leave out.
            pin = control->convertPointToView({origin.x + own.x, origin.y + own.y}, page.get());
        }
        annotation->annotationView->setCenter(pin);
        if (control && control != page)
            keepNoteBelowTopOfItsControl(*annotation->annotationView, *control, pin, placed);
        // This comes after the lowering step, which may push a note past the page's bottom edge.
        // The frame is recorded only after both moves, so later notes are tested against final
        // positions.
        moveOutboundingAnnotationView(*annotation->annotationView);
        placed.push_back(annotation->annotationView->frame());
    }
}

void QRNTutorialPageViewController::keepNoteBelowTopOfItsControl(ui::View& annotationView, const ui::View& control,
                                                                 gfx::Point pin, const std::vector<gfx::Rect>& placed) {
    base::assertMainThread();
    // A note pointing into its control that would rise above the control's top covers what lies
    // above it (the miniature's title and buttons): it moves down to that top, still pointing in,
    // but never onto a note placed before it.
    gfx::Rect box = control.convertRectToView(control.bounds(), view().get());
    const gfx::Rect before = annotationView.frame();
    // The note stays put if the pin lies outside the control, if it already starts at or below the
    // control's top, or if it is taller than the control.
    if (!box.contains(pin) || before.minY() >= box.minY() || before.size.height > box.size.height) return;
    gfx::Rect note = before;
    note.origin.y = box.minY();
    // Say a note 44 high starts at 170 and the control's top is 200. An earlier note at 230 in the
    // same columns would be hit, so it stops at 230 - 44 = 186. It never ends higher than it
    // began.
    for (const auto& other : placed)
        if (note.intersects(other) && other.minY() > before.minY())
            note.origin.y = std::max(before.minY(), std::min(note.origin.y, other.minY() - note.size.height));
    if (note.origin.y != before.origin.y) annotationView.setFrame(note);
}

void QRNTutorialPageViewController::moveOutboundingAnnotationView(ui::View& annotationView) {
    base::assertMainThread();
    gfx::Rect page = view()->bounds();
    gfx::Rect a = annotationView.frame();
    // The far edge is tested first, so the near edge wins when the note is longer than the page.
    // In a width of 320, a note of 150 at 200 moves to 170; one of 400 would go to -80 and is set
    // to 0.
    auto clampAxis = [](double origin, double length, double start, double room) {
        if (origin + length > start + room) origin = start + room - length;
        if (origin < start) origin = start;
        return origin;
    };
    gfx::Rect moved = a;
    moved.origin.x = clampAxis(a.origin.x, a.size.width, page.origin.x, page.size.width);
    moved.origin.y = clampAxis(a.origin.y, a.size.height, page.origin.y, page.size.height);
    if (moved.origin.x != a.origin.x || moved.origin.y != a.origin.y) annotationView.setFrame(moved);
}

}  // namespace qrn
