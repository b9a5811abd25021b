/*
 * Builds the report screen's views and keeps the prompt, the labels and the keyboard height in
 * step with what is shown. The prompt is ordinary text inside the text view, so
 * inputPromptVisible_ is what tells it apart from the user's words, and outside code should read
 * the text through descriptionText. The report view places none of its parts itself: its layout
 * pass is handed to the layout object, while the two boxes arrange their own insides from their
 * bounds and insets.
 */
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"

#include <algorithm>
#include <cmath>

namespace qrn {

// ---- description box ----

std::shared_ptr<QRNIssueDescriptionView> QRNIssueDescriptionView::make() {
    // No prompt is set here: it first shows when setDescriptionText or setDescriptionActive(false)
    // finds no text.
    auto box = std::make_shared<QRNIssueDescriptionView>(Private{});
    box->setBackgroundColor(norvella_white());
    box->descriptionInputView_ = std::make_shared<ui::TextView>();
    qrn_configureAccessibilityLabel(*box->descriptionInputView_, QRNLocalizedString("Problem Description"),
                                    QRNLocalizedString("You must write at least 10 characters"));
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeIssueDescriptionTextView(*box->descriptionInputView_);
    box->addSubview(box->descriptionInputView_);
    return box;
}

void QRNIssueDescriptionView::layoutSubviews() {
    ui::View::layoutSubviews();
    descriptionInputView_->setFrame(bounds().inset(edgeInsets_));
}

void QRNIssueDescriptionView::setupInputPrompt() {
    // Overwrites whatever the text view holds; setDescriptionActive comes here only when that text
    // is empty.
    descriptionInputView_->setText(QRNLocalizedString(InputPrompt));
    descriptionInputView_->setTextColor(qrn_colorWithRgb(PromptColor));
    inputPromptVisible_ = true;
}

void QRNIssueDescriptionView::setupInput() {
    // Changes the colour and the flag but not the text. The prompt's words must be replaced before
    // this runs, or descriptionText would return them as the user's.
    descriptionInputView_->setTextColor(gfx::Color::blackColor());
    inputPromptVisible_ = false;
}

void QRNIssueDescriptionView::setDescriptionActive(bool active) {
    if (active) {
        // Text the user typed earlier stays when editing starts again; only the prompt is cleared.
        if (inputPromptVisible_) {
            descriptionInputView_->setText("");
            setupInput();
        }
        return;
    }
    if (descriptionInputView_->text().empty())
        setupInputPrompt();
    else
        setupInput();
}

std::string QRNIssueDescriptionView::descriptionText() const {
    return inputPromptVisible_ ? std::string() : descriptionInputView_->text();
}

void QRNIssueDescriptionView::setDescriptionText(const std::optional<std::string>& text) {
    // Null and empty text are treated alike: both bring up the prompt.
    if (text && !text->empty()) {
        descriptionInputView_->setText(*text);
        setupInput();
    } else {
        setupInputPrompt();
    }
}

// ---- info box ----

std::shared_ptr<QRNIssueInfoView> QRNIssueInfoView::make() {
    auto box = std::make_shared<QRNIssueInfoView>(Private{});
    box->setBackgroundColor(norvella_paleGrey());
    box->infoLabel_ = std::make_shared<ui::Label>();
    box->infoLabel_->setFont(gfx::Font::systemFont(12));
    box->infoLabel_->setContentMode(ui::ContentMode::TopLeft);
    box->infoLabel_->setTextColor(norvella_steel());
    // Zero means no line limit, so the info text can wrap, while the test-cycle line is held to
    // one.
    box->infoLabel_->setNumberOfLines(0);
    box->infoLabel_->setBackgroundColor(box->backgroundColor());
    box->testCycleLabel_ = std::make_shared<ui::Label>();
    box->testCycleLabel_->setFont(gfx::Font::boldSystemFont(12));
    box->testCycleLabel_->setContentMode(ui::ContentMode::TopLeft);
    box->testCycleLabel_->setTextColor(norvella_steel());
    box->testCycleLabel_->setNumberOfLines(1);
    box->testCycleLabel_->setBackgroundColor(box->backgroundColor());
    box->topSeparator_ = QRNViewFactory::horizontalSeparator();
    box->bottomSeparator_ = QRNViewFactory::horizontalSeparator();
    box->addSubview(box->infoLabel_);
    box->addSubview(box->testCycleLabel_);
    box->addSubview(box->topSeparator_);
    box->addSubview(box->bottomSeparator_);
    return box;
}

double QRNIssueInfoView::labelsSeparatorMargin() const {
    // The default top inset of 16 gives 16 * 0.25 = 4 points; an inset of 10 gives 2.5, which
    // rounds to 3.
    return std::round(static_cast<float>(edgeInsets_.top * 0.25f));
}

gfx::Size QRNIssueInfoView::availableSize() const {
    const gfx::Size size = bounds().size;
    // With the default insets, a box of 320 by 100 leaves 320 - 36 = 284 by 100 - 32 = 68 for the
    // labels.
    return {size.width - (edgeInsets_.left + edgeInsets_.right), size.height - (edgeInsets_.top + edgeInsets_.bottom)};
}

void QRNIssueInfoView::layoutSubviews() {
    ui::View::layoutSubviews();
    const gfx::Size available = availableSize();
    const double width = bounds().size.width;
    qrn_setWidth(*topSeparator_, width);
    qrn_stickToEdges(*topSeparator_, QRNViewEdgeTop | QRNViewEdgeLeft);
    // The labels get their sizes before the group is centred, because centring depends on their
    // heights.
    for (const auto& label : {infoLabel_, testCycleLabel_}) {
        qrn_setSize(*label, label->sizeThatFits(available));
        qrn_stickToEdges(*label, QRNViewEdgeLeft, edgeInsets_.left);
    }
    qrn_centerVerticallyGroupOfViews(*this, {infoLabel_, testCycleLabel_}, labelsSeparatorMargin());
    qrn_setWidth(*bottomSeparator_, width);
    qrn_stickToEdges(*bottomSeparator_, QRNViewEdgeBottom | QRNViewEdgeLeft);
}

gfx::Size QRNIssueInfoView::sizeThatFits(gfx::Size size) const {
    // The box needs its real width before its height is asked for, as the info text wraps to the
    // current bounds and not to the size passed in. With labels 30 and 15 high the sum is 16 + 30
    // + 4 + 15 + 16 = 81; asked for at most 60, the answer is 60.
    const gfx::Size available = availableSize();
    const double needed = edgeInsets_.top + infoLabel_->sizeThatFits(available).height + labelsSeparatorMargin() +
                          testCycleLabel_->sizeThatFits(available).height + edgeInsets_.bottom;
    return {size.width, std::min(size.height, needed)};
}

// ---- report view ----

std::shared_ptr<QRNReportIssueView> QRNReportIssueView::make(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNReportIssueView>(Private{});
    // The parts must exist before configureView receives the view. A null layout is allowed; the
    // parts then get no frames from this view.
    view->buildParts();
    view->layout_ = std::move(layout);
    if (view->layout_) view->layout_->configureView(*view);
    return view;
}

void QRNReportIssueView::buildParts() {
    setBackgroundColor(norvella_white());
    qrn_configureAccessibilityLabel(*this, QRNLocalizedString("Report Issue View"));
    issueDescription_ = QRNIssueDescriptionView::make();
    addSubview(issueDescription_);
    issueInfoView_ = QRNIssueInfoView::make();
    addSubview(issueInfoView_);
    screenshotList_ = QRNScreenshotListView::make();
    addSubview(screenshotList_);
    separatorView_ = QRNViewFactory::horizontalDashedSeparatorWithColor(norvella_darkGrey());
    addSubview(separatorView_);
    verticalSeparatorView_ = QRNViewFactory::verticalSeparatorWithColor(norvella_darkGrey());
    // Nothing in this class shows it again, so a layout that uses it has to unhide it.
    verticalSeparatorView_->setHidden(true);
    addSubview(verticalSeparatorView_);
}

void QRNReportIssueView::setTestCycleText(const std::optional<std::string>& text) {
    issueInfoView_->testCycleLabel()->setText(text);
    // New text changes the label's size, so the box has to measure and centre both labels again.
    issueInfoView_->setNeedsLayout();
}

void QRNReportIssueView::setInfoText(const std::optional<std::string>& text) {
    issueInfoView_->infoLabel()->setText(text);
    issueInfoView_->setNeedsLayout();
}

void QRNReportIssueView::makeSpaceForKeyboardWithHeight(double height) {
    // The height is stored first so that the layout can read it during the pass. That pass runs
    // before this returns, so a caller inside an animation block gets the new frames animated.
    keyboardHeight_ = height;
    setNeedsLayout();
    layoutIfNeeded();
}

void QRNReportIssueView::updateSpaceForKeyboardWithHeight(double height) {
    keyboardHeight_ = height;
    setNeedsLayout();
    layoutIfNeeded();
}

void QRNReportIssueView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout_) layout_->layoutSubviews();
}

}  // namespace qrn
