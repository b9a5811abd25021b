#pragma once
// What the bug report screen tells its container when it closes, sent or cancelled.

namespace qrn {

class QRNReportIssueViewController;

class QRNReportIssueViewControllerDelegate {
public:
    virtual ~QRNReportIssueViewControllerDelegate() = default;
    virtual void reportIssueViewControllerDismissWithSuccess(QRNReportIssueViewController& controller) = 0;
    virtual void reportIssueViewControllerDismissWithCancel(QRNReportIssueViewController& controller) = 0;
};

}  // namespace qrn
