/*
 * Builds a themed view around an inset web view clipped by a picture, and settles whether a drag
 * scrolls the page. The view must be constructed first and given its web view second, because the
 * pan recognizer's delegate comes from shared_from_this(), which needs an owning pointer. Later
 * layout passes keep the mask the size of the web view.
 */
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageView.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"

#include <cmath>

namespace qrn {

QRNWelcomeMessageView::QRNWelcomeMessageView(Private, const gfx::Rect& frame) : ui::View(frame) {
    if (auto theme = QRNThemeManager::currentTheme()) setBackgroundColor(theme->mainTransparentColor());
}

std::shared_ptr<QRNWelcomeMessageView> QRNWelcomeMessageView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<QRNWelcomeMessageView>(Private{}, frame);
    view->addRichMessageView();
    return view;
}

void QRNWelcomeMessageView::addRichMessageView() {
    gfx::Rect b = bounds();
    // A 320 by 480 frame leaves a web view of 254 by 360; a frame narrower than 66 or lower than
    // 120 gives a zero size, not a negative one.
    richMessageView_ = ui::WebView::make({b.origin.x + HorizontalInset, b.origin.y + VerticalInset,
                                          std::max(0.0, b.size.width - 2 * HorizontalInset),
                                          std::max(0.0, b.size.height - 2 * VerticalInset)});
    // Clear and non-opaque, the web view lets the colour behind it show wherever the page paints
    // nothing.
    richMessageView_->setBackgroundColor(gfx::Color::clearColor());
    richMessageView_->setOpaque(false);
    richMessageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    addSubview(richMessageView_);
    if (auto pan = richMessageView_->scrollView()->panGestureRecognizer())
        pan->setDelegate(std::dynamic_pointer_cast<ui::GestureRecognizerDelegate>(shared_from_this()));

    auto mask = QRNTutorialImageNamed("welcomeMessageMask");
    richMessageViewMask_ = std::make_shared<ui::ImageView>(mask ? mask->resizableImage({19, 0, 19, 0}) : nullptr);
    richMessageViewMask_->setContentMode(ui::ContentMode::ScaleToFill);
    richMessageViewMask_->setFrame(richMessageView_->bounds());
    richMessageView_->layer()->setMask(richMessageViewMask_->layer());
}

void QRNWelcomeMessageView::loadWelcomeMessageWithURL(const std::string& url) {
    if (richMessageView_) richMessageView_->loadRequest(base::URLRequest(url));
}

bool QRNWelcomeMessageView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    auto pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) return true;
    gfx::Point t = pan->translationInView(this);
    // A drag of (12, 5) is refused and one of (5, 12) begins; equal distances count as vertical.
    return std::abs(t.x) <= std::abs(t.y);
}

void QRNWelcomeMessageView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The mask is no subview, so autoresizing does not reach it; without this the page would stay
    // clipped to its old size.
    if (richMessageViewMask_ && richMessageView_) richMessageViewMask_->setFrame(richMessageView_->bounds());
}

}  // namespace qrn
