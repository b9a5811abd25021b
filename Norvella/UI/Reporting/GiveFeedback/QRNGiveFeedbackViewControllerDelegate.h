#pragma once
// What the feedback screen tells its container when it closes, sent or cancelled.

namespace qrn {

class QRNGiveFeedbackViewController;

class QRNGiveFeedbackViewControllerDelegate {
public:
    virtual ~QRNGiveFeedbackViewControllerDelegate() = default;
    virtual void giveFeedbackViewControllerDismissWithSuccess(QRNGiveFeedbackViewController& controller) = 0;
    virtual void giveFeedbackViewControllerDismissWithCancel(QRNGiveFeedbackViewController& controller) = 0;
};

}  // namespace qrn
