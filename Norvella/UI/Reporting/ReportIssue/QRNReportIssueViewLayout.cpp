/*
 * Sizes and places the parts of the report view afresh on each pass, from the view's bounds, the
 * keyboard's height and the heights the parts have just been given. Parts that others depend on
 * are sized first, then each is stuck to an edge of the view or of an already placed neighbour, so
 * the order of the calls matters. Both layouts look the view up through issueView() and leave
 * everything alone when it is not a QRNReportIssueView.
 */
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewLayout.h"

#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueView.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Norvella/Utility/QRNUtilities+UI.h"

#include <cmath>

namespace qrn {

namespace {

double reportLayoutHeight(const ui::View& view) { return view.bounds().size.height; }

}  // namespace

// Null when the layout has no view or one of another type, so each caller checks before using it.
std::shared_ptr<QRNReportIssueView> QRNReportIssueViewLayout::issueView() const {
    return std::dynamic_pointer_cast<QRNReportIssueView>(view());
}

void QRNReportIssueViewLayout::configureView(ui::View& view) {
    QRNViewLayout::configureView(view);
    // The column later shrinks this separator to nothing, so it shows only in the two-sided
    // arrangement.
    if (auto issue = issueView()) issue->verticalSeparatorView()->setHidden(false);
}

void QRNReportIssueViewLayout::layoutSubviewsVertically() { verticalLayout(); }

void QRNReportIssueViewLayout::layoutSubviewsHorizontally() {
    if (QRNDeviceIsIPad())
        verticalLayout();
    else
        doubleSidedLayout();
}

double QRNReportIssueViewLayout::availableContainerHeight() const {
    auto issue = issueView();
    return issue ? reportLayoutHeight(*issue) - issue->keyboardHeight() : 0;
}

// Reads the current heights of the strip and info box, so both must be sized first. With 315
// points free, a strip of 150 and an info box of 60, it gives 105; with 220 free the remainder is
// 10 and the minimum of 50 applies.
double QRNReportIssueViewLayout::calculateHeightForIssueDescription() const {
    auto issue = issueView();
    if (!issue) return 0;
    const double height = availableContainerHeight() - reportLayoutHeight(*issue->screenshotList()) -
                          reportLayoutHeight(*issue->issueInfoView());
    return height < MinimumDescriptionHeight ? MinimumDescriptionHeight : height;
}

// Zero when the column fits, otherwise the negative overflow. With 220 points free and parts of
// 50, 60 and 150, it gives -40, so the strip starts 40 points above the top and the description
// ends at the keyboard. It needs the description's height to be set already.
double QRNReportIssueViewLayout::calculateInitialVerticalPosition() const {
    auto issue = issueView();
    if (!issue) return 0;
    const double shortfall = availableContainerHeight() - (reportLayoutHeight(*issue->issueDescription()) +
                                                           reportLayoutHeight(*issue->issueInfoView()) +
                                                           reportLayoutHeight(*issue->screenshotList()));
    return shortfall <= 0 ? shortfall : 0;
}

void QRNReportIssueViewLayout::verticalLayout() {
    auto issue = issueView();
    if (!issue) return;
    const gfx::Size size = issue->bounds().size;
    auto& strip = *issue->screenshotList();
    auto& info = *issue->issueInfoView();
    auto& description = *issue->issueDescription();
    qrn_setSize(strip, {size.width, StripHeight});
    qrn_setSize(info, info.sizeThatFits(size));
    qrn_setSize(description, {size.width, calculateHeightForIssueDescription()});
    qrn_stickToEdges(strip, QRNViewEdgeTop | QRNViewEdgeLeft, gfx::Point{0, calculateInitialVerticalPosition()});
    qrn_stickToEdges(info, QRNViewEdgeLeft);
    qrn_stickToEdges(info, QRNViewEdgeBottom, strip);
    qrn_stickToEdges(description, QRNViewEdgeLeft);
    qrn_stickToEdges(description, QRNViewEdgeBottom, info);
    // An empty size keeps the separator, which configureView made visible, out of the column.
    qrn_setSize(*issue->verticalSeparatorView(), {});
}

void QRNReportIssueViewLayout::doubleSidedLayout() {
    auto issue = issueView();
    if (!issue) return;
    const gfx::Size size = issue->bounds().size;
    const double half = std::round(static_cast<float>(size.width * 0.5f));
    auto& strip = *issue->screenshotList();
    auto& info = *issue->issueInfoView();
    auto& description = *issue->issueDescription();
    qrn_setSize(info, info.sizeThatFits({half, size.height}));
    // The strip takes what the info box leaves, so the info box, stuck below it, ends at the
    // view's bottom. The keyboard shortens only the description.
    qrn_setSize(strip, {half, size.height - reportLayoutHeight(info)});
    qrn_stickToEdges(strip, QRNViewEdgeTop | QRNViewEdgeLeft);
    qrn_stickToEdges(info, QRNViewEdgeLeft);
    qrn_stickToEdges(info, QRNViewEdgeBottom, strip);
    qrn_setSize(description, {half, size.height - issue->keyboardHeight()});
    qrn_stickToEdges(description, QRNViewEdgeTop);
    qrn_stickToEdges(description, QRNViewEdgeRight, strip);
    auto& separator = *issue->verticalSeparatorView();
    qrn_setSize(separator, {QRNViewFactory::separatorWidth(), size.height});
    qrn_stickToEdges(separator, QRNViewEdgeTop);
    qrn_stickToEdges(separator, QRNViewEdgeRight, strip);
}

std::shared_ptr<QRNReportIssueView> QRNZEVReportIssueViewLayout::issueView() const {
    return std::dynamic_pointer_cast<QRNReportIssueView>(view());
}

void QRNZEVReportIssueViewLayout::layoutSubviews() {
    auto issue = issueView();
    if (!issue) return;
    const gfx::Size size = issue->bounds().size;
    auto& info = *issue->issueInfoView();
    auto& strip = *issue->screenshotList();
    auto& description = *issue->issueDescription();
    qrn_setSize(info, info.sizeThatFits(size));
    qrn_stickToEdges(info, QRNViewEdgeTop | QRNViewEdgeLeft);
    qrn_setSize(strip, {size.width, QRNReportIssueViewLayout::StripHeight});
    qrn_stickToEdges(strip, QRNViewEdgeBottom | QRNViewEdgeLeft);
    // The keyboard and the strip both rise from the bottom edge, so only the taller one counts. In
    // a view of 600 with an info box of 60 and a strip of 150, the description gets 390 without a
    // keyboard and 290 with one of 250.
    const double covered = std::max(issue->keyboardHeight(), reportLayoutHeight(strip));
    qrn_setSize(description, {size.width, size.height - covered - reportLayoutHeight(info)});
    qrn_stickToEdges(description, QRNViewEdgeLeft);
    qrn_stickToEdges(description, QRNViewEdgeBottom, info);
    auto& separator = *issue->separatorView();
    qrn_setWidth(separator, size.width);
    qrn_stickToEdges(separator, QRNViewEdgeTop | QRNViewEdgeLeft);
}

}  // namespace qrn
