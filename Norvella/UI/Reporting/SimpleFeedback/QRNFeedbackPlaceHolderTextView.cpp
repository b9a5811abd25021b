/*
 * Keeps a label behind the text view's own text and switches its alpha as the text empties or
 * fills. Typed changes arrive through the notification centre and programmatic ones through
 * setText, and both end in textChanged. Font, placeholder and inset changes request layout, and
 * layoutSubviews then settles the label's frame. The content inset moves text and label together,
 * while insets moves the label alone.
 */
#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackPlaceHolderTextView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"

namespace qrn {

// The label must exist before the body runs, as the colour and font calls go straight to it. The
// platform's text inset is saved here, before setContentInset can change it.
QRNFeedbackPlaceHolderTextView::QRNFeedbackPlaceHolderTextView(Private, const gfx::Rect& frame)
    : ui::TextView(frame), placeHolderLabel_(std::make_shared<ui::Label>()), baseTextInset_(textContainerInset()) {
    qrn_configureAccessibilityLabel(*this, QRNLocalizedString("Feedback Message"),
                                    QRNLocalizedString("Write your feedback message here"));
    placeHolderLabel_->setNumberOfLines(0);
    placeHolderLabel_->setBackgroundColor(gfx::Color::clearColor());
    placeHolderLabel_->setText(std::string());
    setPlaceholderColor(gfx::Color::lightGrayColor());
    updatePlaceHolderLabel();
}

QRNFeedbackPlaceHolderTextView::~QRNFeedbackPlaceHolderTextView() {
    // Reached because the handler in make() holds the view weakly; a strong capture would keep the
    // view alive for as long as it was registered.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<QRNFeedbackPlaceHolderTextView> QRNFeedbackPlaceHolderTextView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<QRNFeedbackPlaceHolderTextView>(Private{}, frame);
    view->addSubview(view->placeHolderLabel_);
    view->sendSubviewToBack(view->placeHolderLabel_);
    // Any text view's change: the handler looks at this view's own text only.
    base::NotificationCenter::defaultCenter().addObserver(
        view,
        [weak = std::weak_ptr(view)](const base::Notification& notification) {
            if (auto self = weak.lock()) self->textChanged(&notification);
        },
        ui::TextViewTextDidChangeNotification);
    return view;
}

void QRNFeedbackPlaceHolderTextView::setPlaceholder(std::optional<std::string> placeholder) {
    placeHolderLabel_->setText(std::move(placeholder).value_or(""));
    placeHolderLabel_->sizeToFit();
    setNeedsLayout();
}

void QRNFeedbackPlaceHolderTextView::setInsets(const gfx::EdgeInsets& insets) {
    insets_ = insets;
    setNeedsLayout();
}

void QRNFeedbackPlaceHolderTextView::setContentInset(const gfx::EdgeInsets& inset) {
    contentInset_ = inset;
    // Added to the saved base, not to the current inset, so repeated calls don't pile up: with a
    // base top of 8, setting 10 twice gives 18 both times.
    setTextContainerInset({baseTextInset_.top + inset.top, baseTextInset_.left + inset.left,
                           baseTextInset_.bottom + inset.bottom, baseTextInset_.right + inset.right});
    setNeedsLayout();
}

void QRNFeedbackPlaceHolderTextView::setText(std::optional<std::string> text) {
    ui::TextView::setText(std::move(text));
    // Refreshes the label directly instead of relying on a notification.
    textChanged(nullptr);
}

void QRNFeedbackPlaceHolderTextView::setFont(gfx::FontPtr font) {
    ui::TextView::setFont(std::move(font));
    updatePlaceHolderLabel();
    setNeedsLayout();
}

void QRNFeedbackPlaceHolderTextView::updatePlaceHolderLabel() {
    placeHolderLabel_->setFont(font());
    placeHolderLabel_->sizeToFit();
}

void QRNFeedbackPlaceHolderTextView::textChanged(const base::Notification*) {
    if (placeholder().empty()) return;
    placeHolderLabel_->setAlpha(text().empty() ? 1 : 0);
}

void QRNFeedbackPlaceHolderTextView::layoutSubviews() {
    ui::TextView::layoutSubviews();
    const gfx::Size size = bounds().size;
    // With content insets of 5 left and right and the default insets of 8, a view 320 wide gives
    // left 13, right 307 and a label at most 294 wide. The max calls below keep a view smaller
    // than its insets, such as one with an empty frame, from producing negative sizes.
    const double left = contentInset_.left + insets_.left;
    const double top = contentInset_.top + insets_.top;
    const double right = size.width - contentInset_.right - insets_.right;
    const double bottom = size.height - contentInset_.bottom - insets_.bottom;
    placeHolderLabel_->setFrame({left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)});
    // Sized to fit within that width: a long placeholder wraps instead of running off the edge.
    auto fitted = placeHolderLabel_->sizeThatFits({std::max(0.0, right - left), std::max(0.0, bottom - top)});
    placeHolderLabel_->setFrame({left, top, std::min(fitted.width, std::max(0.0, right - left)),
                                 std::min(fitted.height, std::max(0.0, bottom - top))});
}

}  // namespace qrn
