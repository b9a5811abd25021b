/*
 * Builds the parts of the screen once and leaves their placing to an exchangeable layout object.
 * Text, rating, thumbnail and switch are reached through accessors that forward to the row owning
 * them, so the view keeps no copy of their state. What it does hold is the bottom margin and the
 * keyboard height; a change to either asks for a new layout pass, which layoutSubviews passes on
 * to the layout.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNDescriptionContainerView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludeScreenShotRowView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingRowView.h"

namespace qrn {

std::shared_ptr<QRNGiveFeedbackView> QRNGiveFeedbackView::make(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNGiveFeedbackView>(Private{});
    // The parts come before the layout, because setLayout hands the view to configureView, and the
    // forwarding accessors dereference the rows without a check.
    view->addParts();
    view->setLayout(std::move(layout));
    return view;
}

void QRNGiveFeedbackView::addParts() {
    setClipsToBounds(true);
    setBackgroundColor(norvella_white());
    setAccessibilityLabel(QRNLocalizedString("Give Feedback View"));
    descriptionContainerView_ = QRNDescriptionContainerView::make();
    addSubview(descriptionContainerView_);
    ratingRowView_ = QRNRatingRowView::make();
    // The row gets its own fitting size here, before a layout has run.
    ratingRowView_->sizeToFit();
    addSubview(ratingRowView_);
    includeRowView_ = QRNIncludeScreenShotRowView::make();
    includeRowView_->sizeToFit();
    addSubview(includeRowView_);
    firstSeparatorView_ = QRNViewFactory::horizontalSeparatorWithColor(norvella_mediumSteel());
    addSubview(firstSeparatorView_);
    horizontalSeparatorView_ = QRNViewFactory::horizontalSeparatorWithColor(norvella_mediumSteel());
    addSubview(horizontalSeparatorView_);
    verticalSeparatorView_ = QRNViewFactory::verticalSeparatorWithColor(norvella_mediumSteel());
    addSubview(verticalSeparatorView_);
}

void QRNGiveFeedbackView::setLayout(std::shared_ptr<QRNViewLayout> layout) {
    layout_ = std::move(layout);
    // The layout's layoutSubviews takes no view, so this call is where a layout meets the view it
    // serves. A null layout is accepted and skipped here and in layoutSubviews.
    if (layout_) layout_->configureView(*this);
    setNeedsLayout();
}

const std::shared_ptr<ui::TextView>& QRNGiveFeedbackView::descriptionTextView() const {
    return descriptionContainerView_->descriptionTextView();
}
const std::shared_ptr<QRNRatingView>& QRNGiveFeedbackView::ratingView() const { return ratingRowView_->ratingView(); }
const std::shared_ptr<QRNIncludedScreenShotImageView>& QRNGiveFeedbackView::includedScreenShotImageView() const {
    return includeRowView_->includedScreenShotImageView();
}
const std::shared_ptr<ui::Switch>& QRNGiveFeedbackView::includeScreenShotSwitch() const {
    return includeRowView_->includeScreenShotSwitch();
}
std::string QRNGiveFeedbackView::descriptionText() const { return descriptionContainerView_->descriptionText(); }
void QRNGiveFeedbackView::setDescriptionText(const std::optional<std::string>& text) {
    descriptionContainerView_->setDescriptionText(text);
}
void QRNGiveFeedbackView::setDescriptionActive(bool active) { descriptionContainerView_->setDescriptionActive(active); }

void QRNGiveFeedbackView::setContainerBottomMargin(double margin) {
    containerBottomMargin_ = margin;
    setNeedsLayout();
    // Runs the pass requested above within this call. With a margin going from 0 to 216 in an
    // animation block, the frames change inside the block; left to a later pass, they would change
    // outside it.
    layoutIfNeeded();
}

// Stores the height apart from containerBottomMargin_, and unlike setContainerBottomMargin leaves
// the layout to the next pass.
void QRNGiveFeedbackView::makeSpaceForKeyboardWithHeight(double height) {
    keyboardHeight_ = height;
    setNeedsLayout();
}

void QRNGiveFeedbackView::updateSpaceForKeyboardWithHeight(double height) {
    keyboardHeight_ = height;
    setNeedsLayout();
}

void QRNGiveFeedbackView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Without a layout the parts keep the frames they have.
    if (layout_) layout_->layoutSubviews();
}

}  // namespace qrn
