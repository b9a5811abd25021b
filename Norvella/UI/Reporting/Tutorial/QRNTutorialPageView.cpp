/*
 * Holds a demo page's caption, centre view and frame picture and leaves placing them to its layout
 * object. makeWithLayout builds the subviews before it hands the view to the layout, and a changed
 * centre view or scale asks for a new layout pass.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

QRNTutorialPageView::QRNTutorialPageView(const gfx::Rect& frame) : ui::View(frame) {}

void QRNTutorialPageView::setupSubviews() {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    if (auto theme = QRNThemeManager::currentTheme()) titleLabel_->setFont(theme->hintLightFontWithSize(27));
    addSubview(titleLabel_);
    decorationView_ = std::make_shared<ui::ImageView>(QRNTutorialImageNamed("phoneFrameImage"));
    addSubview(decorationView_);
}

std::shared_ptr<QRNTutorialPageView> QRNTutorialPageView::makeWithLayout(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNTutorialPageView>();
    view->setupSubviews();
    view->setLayout(layout);
    // A layout may keep the view through shared_from_this, which needs the shared pointer made
    // above.
    if (layout) layout->configureView(*view);
    return view;
}

void QRNTutorialPageView::setCenterView(const ui::ViewPtr& view) {
    if (view == centerView_) return;
    // The old view goes first, or two miniatures would lie under the frame picture.
    if (centerView_) centerView_->removeFromSuperview();
    centerView_ = view;
    if (centerView_) insertSubviewBelowSubview(centerView_, decorationView_);
    setNeedsLayout();
}

void QRNTutorialPageView::setCenterViewScale(double scale) {
    centerViewScale_ = scale;
    setNeedsLayout();
}

void QRNTutorialPageView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout_) layout_->layoutSubviews();
}

}  // namespace qrn
