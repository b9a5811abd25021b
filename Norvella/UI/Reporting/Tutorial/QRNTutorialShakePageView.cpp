/*
 * Assembles the shake page's view from injected parts and fills the gaps with parts of its own.
 * All parts exist before they are styled and added, and the layout receives the view last. From
 * then on each layout pass of the view is handed to that layout. Phone and shadow live inside a
 * container, while the motion marks lie beside it, directly in the page.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageView.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageLayout.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

di::Requirements QRNTutorialShakePageView::injectionRequires() {
    using V = QRNTutorialShakePageView;
    return {di::property("layout", &V::layout),
            di::property("topLabel", &V::topLabel),
            di::property("bottomLabel", &V::bottomLabel),
            di::property("deviceImageView", &V::deviceImageView),
            di::property("deviceImageContainerView", &V::deviceImageContainerView),
            di::property("deviceShadowImageView", &V::deviceShadowImageView),
            di::property("annotationsImageView", &V::annotationsImageView)};
}

std::shared_ptr<QRNTutorialShakePageView> QRNTutorialShakePageView::make() {
    auto view = std::make_shared<QRNTutorialShakePageView>();
    // This cannot move into a constructor: configureView takes a shared pointer to the view, and
    // none exists until make_shared has returned.
    view->awakeFromInjection();
    return view;
}

void QRNTutorialShakePageView::awakeFromInjection() {
    if (!layout) {
        layout = std::make_shared<QRNTutorialShakePageLayout>();
        // No injector wakes a layout made here, so it is done by hand; without it the layout would
        // lack its two arrangements.
        layout->awakeFromInjection();
    }
    if (!topLabel) topLabel = std::make_shared<ui::Label>();
    if (!bottomLabel) bottomLabel = std::make_shared<ui::Label>();
    if (!deviceImageView) deviceImageView = std::make_shared<ui::ImageView>();
    if (!deviceImageContainerView) deviceImageContainerView = std::make_shared<ui::View>();
    if (!deviceShadowImageView) deviceShadowImageView = std::make_shared<ui::ImageView>();
    if (!annotationsImageView) annotationsImageView = std::make_shared<ui::ImageView>();
    setupTopLabel();
    setupImages();
    setupBottomLabel();
    layout->configureView(*this);
}

namespace {
void shakePageStyleLabel(ui::Label& label, double minimumFontSize) {
    label.setTextAlignment(gfx::TextAlignment::Center);
    label.setTextColor(gfx::Color::blackColor());
    // Without a theme the label keeps the font it has.
    if (auto theme = QRNThemeManager::currentTheme()) label.setFont(theme->hintLightFontWithSize(27));
    label.setBackgroundColor(gfx::Color::clearColor());
    // Zero means no limit on lines, so longer translations can wrap.
    label.setNumberOfLines(0);
    qrn_setMinimumFontSize(label, minimumFontSize, 0.5);
}
}  // namespace

void QRNTutorialShakePageView::setupTopLabel() {
    shakePageStyleLabel(*topLabel, 14);
    addSubview(topLabel);
}

void QRNTutorialShakePageView::setupBottomLabel() {
    shakePageStyleLabel(*bottomLabel, 10);
    addSubview(bottomLabel);
}

void QRNTutorialShakePageView::setupImages() {
    // The layout works out the phone's size itself, so automatic resizing is off here and in the
    // container; it would alter that size whenever the container changes.
    deviceImageView->setAutoresizingMask(ui::ViewAutoresizingNone);
    deviceImageContainerView->addSubview(deviceImageView);
    // The shadow hangs below the container's bottom edge and would vanish if clipped.
    deviceImageContainerView->setClipsToBounds(false);
    deviceImageContainerView->setAutoresizesSubviews(false);
    addSubview(deviceImageContainerView);
    deviceImageContainerView->addSubview(deviceShadowImageView);
    // Added to the page after the container, so the marks are drawn over the phone. As a sibling
    // of the container it can take over the container's frame unchanged.
    addSubview(annotationsImageView);
}

void QRNTutorialShakePageView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout) layout->layoutSubviews();
}

}  // namespace qrn
