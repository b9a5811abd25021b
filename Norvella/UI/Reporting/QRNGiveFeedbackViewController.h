/*
 * Passes the two endings of the report screen on to a delegate. The base class calls
 * finishedWithSuccess once Send has reported the issue and finishedWithCancel once Cancel has
 * discarded it, and each hands this controller to the matching delegate method.
 */
#pragma once
// The Give Feedback screen. Until the screen itself exists it is the report placeholder.

#include "Norvella/UI/Reporting/QRNReportScreenPlaceholder.h"

#include <memory>

namespace qrn {

// Declared early because the delegate's methods name the controller, which in turn holds the
// delegate.
class QRNGiveFeedbackViewController;

class QRNGiveFeedbackViewControllerDelegate {
public:
    virtual ~QRNGiveFeedbackViewControllerDelegate() = default;
    virtual void giveFeedbackViewControllerDismissWithSuccess(QRNGiveFeedbackViewController& controller) = 0;
    virtual void giveFeedbackViewControllerDismissWithCancel(QRNGiveFeedbackViewController& controller) = 0;
};

class QRNGiveFeedbackViewController : public QRNReportScreenPlaceholder {
public:
    void setDelegate(std::weak_ptr<QRNGiveFeedbackViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

protected:
    std::string screenTitle() const override;
    void finishedWithSuccess() override {
        if (auto delegate = delegate_.lock()) delegate->giveFeedbackViewControllerDismissWithSuccess(*this);
    }
    void finishedWithCancel() override {
        if (auto delegate = delegate_.lock()) delegate->giveFeedbackViewControllerDismissWithCancel(*this);
    }

private:
    // Weak, so the owner of this screen can be its delegate without a cycle; once it is gone, both
    // endings call nothing.
    std::weak_ptr<QRNGiveFeedbackViewControllerDelegate> delegate_;
};

}  // namespace qrn
