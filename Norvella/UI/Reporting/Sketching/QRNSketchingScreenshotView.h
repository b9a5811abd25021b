#pragma once
// The screenshot editor's drawing surface: a black background that the editor fades in and out,
// the screenshot scaled to fit and centred with the sketch layer exactly over it, and the toolbar
// along the bottom, which starts hidden and fades in and out. The report screen also makes one as
// the view that zooms out of a thumbnail. Main thread only (ui::View's setters, which it changes its views through,
// check it).

#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/Sketching/QRNScreenshotDrawingView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotToolbarView.h"
#include "Platform/UIKit/ImageView.h"

#include <memory>

namespace qrn {

class QRNSketchingScreenshotView : public QRNBasicView {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNSketchingScreenshotView(Private, const gfx::Rect& frame = {}) : QRNBasicView(frame) {}
    // initWithFrame:andScreenShot:savedOverlayImage:
    static std::shared_ptr<QRNSketchingScreenshotView> make(const gfx::Rect& frame, gfx::ImagePtr screenShot,
                                                            gfx::ImagePtr savedOverlayImage);

    const ui::ViewPtr& backgroundView() const { return backgroundView_; }
    const ui::ViewPtr& containerView() const { return containerView_; }
    const std::shared_ptr<ui::ImageView>& screenShotImageView() const { return screenShotImageView_; }
    const std::shared_ptr<QRNScreenshotDrawingView>& drawImageOverlayView() const { return drawImageOverlayView_; }
    const std::shared_ptr<QRNSketchingScreenshotToolbarView>& sketchingToolbarView() const { return toolbar_; }
    const std::shared_ptr<ui::Button>& clearButton() const { return toolbar_->clearButton(); }
    const std::shared_ptr<ui::Button>& pencilButton() const { return toolbar_->pencilButton(); }
    const std::shared_ptr<ui::Button>& sprayButton() const { return toolbar_->sprayButton(); }

    bool isOverlayVisible() const { return overlayVisible_; }
    // Animated over the theme's overlay duration; the state it has already does nothing.
    void setOverlayVisible(bool visible, bool animated);
    void setIsOverlayVisible(bool visible);
    void showInterface();

    void layoutSubviews() override;
    void layoutScreenshotViews();
    void layoutToolbar();
    gfx::Size calculateScreenshotDrawSizeForScreenshotSize(gfx::Size size) const;
    gfx::Rect calculateContainerViewFrame() const;

private:
    ui::ViewPtr backgroundView_;
    ui::ViewPtr containerView_;
    std::shared_ptr<ui::ImageView> screenShotImageView_;
    std::shared_ptr<QRNScreenshotDrawingView> drawImageOverlayView_;
    std::shared_ptr<QRNSketchingScreenshotToolbarView> toolbar_;
    bool overlayVisible_ = false;
};

}  // namespace qrn
