#pragma once
// A tutorial demo page's controller: a real SDK screen embedded as a child, scaled and untouchable,
// as its page view's centre view, with the annotations laid over it. Main thread only.

#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <vector>

namespace ui {
class View;
}  // namespace ui

namespace qrn {

class QRNTutorialPageAnnotation;
class QRNTutorialPageView;
class QRNViewLayout;

class QRNTutorialPageViewController : public ui::ViewController {
public:
    static constexpr double DefaultChildScale = 0.7;

    void loadView() override;
    // Embeds the child, scaled and untouchable, as the page view's centre view.
    void viewDidLoad() override;
    std::shared_ptr<QRNTutorialPageView> tutorialPageView();

    // Annotations: their views go on top of the page's view, in order.
    void addAnnotations(const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations);
    void layoutAnnotations(const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations);
    gfx::Point annotatedViewAnchorPointCoordinates(const ui::View& annotatedView, gfx::Point anchorPoint) const;
    // Moves a note pinned inside its control down to the control's top when it would rise above it,
    // clear of the notes placed before it.
    void keepNoteBelowTopOfItsControl(ui::View& annotationView, const ui::View& control, gfx::Point pin,
                                      const std::vector<gfx::Rect>& placed);
    // Keeps the annotation within the page view's bounds on all four sides.
    void moveOutboundingAnnotationView(ui::View& annotationView);

    std::shared_ptr<QRNViewLayout> viewLayout;
    ui::ViewControllerPtr childViewController;
    double childViewControllerScale = DefaultChildScale;
};

}  // namespace qrn
