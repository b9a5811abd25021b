/*
 * make builds the whole tree once, and each layout pass then places it: the background fills the
 * view, the container takes the scaled and centred screenshot frame, and the screenshot and sketch
 * layer fill the container. Because those two share one frame, marks stay over the same spot of
 * the picture. The toolbar's visibility is kept in overlayVisible_ and its alpha, which change
 * together in setIsOverlayVisible.
 */
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"

#include <cmath>

namespace qrn {

std::shared_ptr<QRNSketchingScreenshotView> QRNSketchingScreenshotView::make(const gfx::Rect& frame,
                                                                             gfx::ImagePtr screenShot,
                                                                             gfx::ImagePtr savedOverlayImage) {
    auto view = std::make_shared<QRNSketchingScreenshotView>(Private{}, frame);
    qrn_configureAccessibilityLabel(*view, QRNLocalizedString("Sketching Screenshot View"));
    view->backgroundView_ = std::make_shared<ui::View>();
    view->backgroundView_->setBackgroundColor(gfx::Color::blackColor());
    view->backgroundView_->setAlpha(0);
    // The order of adding is the stacking order: background, then the container with the sketch
    // layer above the screenshot, then the toolbar on top.
    view->addSubview(view->backgroundView_);
    view->containerView_ = std::make_shared<ui::View>();
    view->addSubview(view->containerView_);
    // The image view takes its copy of the pointer here, before the drawing view below receives
    // screenShot by move.
    view->screenShotImageView_ = std::make_shared<ui::ImageView>(screenShot);
    view->screenShotImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->containerView_->addSubview(view->screenShotImageView_);
    view->drawImageOverlayView_ = QRNScreenshotDrawingView::make(std::move(savedOverlayImage), std::move(screenShot));
    qrn_configureAccessibilityLabel(*view->drawImageOverlayView_, QRNLocalizedString("Drawing Overlay"),
                                    QRNLocalizedString("You cannot draw in Voice Over mode."));
    view->drawImageOverlayView_->setIsAccessibilityElement(true);
    view->containerView_->addSubview(view->drawImageOverlayView_);
    view->toolbar_ = QRNSketchingScreenshotToolbarView::make();
    // The shadow falls 2 points above the toolbar, outside its bounds, and clipping would cut it
    // off.
    view->toolbar_->setClipsToBounds(false);
    view->toolbar_->layer()->setShadowOffset({0, -2});
    view->toolbar_->layer()->setShadowOpacity(0.125);
    view->toolbar_->layer()->setShadowRadius(3.0);
    view->addSubview(view->toolbar_);
    // The flag is first set to true because setIsOverlayVisible returns early on an unchanged
    // state; otherwise the toolbar would keep its full alpha.
    view->overlayVisible_ = true;
    view->setIsOverlayVisible(false);
    return view;
}

void QRNSketchingScreenshotView::setOverlayVisible(bool visible, bool animated) {
    if (visible == overlayVisible_) return;
    if (!animated) {
        setIsOverlayVisible(visible);
        return;
    }
    auto theme = QRNThemeManager::currentTheme();
    // The shared pointer in the block keeps the view alive until the block has run.
    auto keep = sharedAs<QRNSketchingScreenshotView>();
    ui::View::animateWithDuration(
        theme ? theme->overlayVisibilityAnimationDuration() : 0.2, 0, 0,
        [keep, visible] { keep->setIsOverlayVisible(visible); }, nullptr);
}

void QRNSketchingScreenshotView::setIsOverlayVisible(bool visible) {
    if (visible == overlayVisible_) return;
    overlayVisible_ = visible;
    toolbar_->setAlpha(visible ? 1.0 : 0.0);
}

void QRNSketchingScreenshotView::showInterface() { setOverlayVisible(true, true); }

void QRNSketchingScreenshotView::layoutSubviews() {
    QRNBasicView::layoutSubviews();
    backgroundView_->setFrame(bounds());
    layoutScreenshotViews();
    layoutToolbar();
}

void QRNSketchingScreenshotView::layoutScreenshotViews() {
    containerView_->setFrame(calculateContainerViewFrame());
    // Child frames are in the container's own coordinates, so they start at 0, 0 wherever the
    // container sits.
    const gfx::Rect inner{0, 0, containerView_->bounds().size.width, containerView_->bounds().size.height};
    screenShotImageView_->setFrame(inner);
    drawImageOverlayView_->setFrame(inner);
}

// Only a phone in landscape gets the 30-point bar and the small images. In a view 375 high that
// bar starts at y = 345; a 45-point bar in a view 667 high starts at 622.
void QRNSketchingScreenshotView::layoutToolbar() {
    const bool portrait = QRNIsPortrait();
    const bool pad = QRNDeviceIsIPad();
    const double height = portrait || pad ? 45 : 30;
    toolbar_->setStyle(portrait || pad ? 1 : 0);
    toolbar_->setFrame({0, bounds().size.height - height, bounds().size.width, height});
}

// The longer side of the screenshot sets the factor, with a square going by width. In a 667 by 375
// box, a 750 by 1334 screenshot gets 375 / 1334, about 0.281, and becomes about 210.8 by 375. The
// divisor is the larger side, so it cannot be zero once the empty size has returned.
gfx::Size QRNSketchingScreenshotView::calculateScreenshotDrawSizeForScreenshotSize(gfx::Size size) const {
    if (size.width == 0 && size.height == 0) return {};
    const gfx::Size box = bounds().size;
    if (size.width < size.height) {
        const double f = static_cast<float>(box.height / size.height);
        return {size.width * f, box.height};
    }
    const double f = static_cast<float>(box.width / size.width);
    return {box.width, size.height * f};
}

gfx::Rect QRNSketchingScreenshotView::calculateContainerViewFrame() const {
    auto image = screenShotImageView_->image();
    const gfx::Size size = calculateScreenshotDrawSizeForScreenshotSize(image ? image->size() : gfx::Size{});
    if (size.width == 0 && size.height == 0) return {};
    const gfx::Size box = bounds().size;
    // Rounding down puts the origin on a whole point: a width of 210.8 in a box of 667 leaves
    // 228.1 on the left, which becomes 228.
    const double x = std::floor(static_cast<float>((box.width - size.width) * 0.5f));
    const double y = std::floor(static_cast<float>((box.height - size.height) * 0.5f));
    return {x, y, size.width, size.height};
}

}  // namespace qrn
