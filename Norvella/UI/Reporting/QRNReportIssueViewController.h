#pragma once
// The Report Problem screen and its testing-service variant, which the testing-service module
// answers whenever the screen's class is asked for. Until the screen itself exists it is the
// report placeholder.

#include "Norvella/UI/Reporting/QRNReportScreenPlaceholder.h"

#include <memory>

namespace qrn {

class QRNReportIssueViewController;

class QRNReportIssueViewControllerDelegate {
public:
    virtual ~QRNReportIssueViewControllerDelegate() = default;
    virtual void reportIssueViewControllerDismissWithSuccess(QRNReportIssueViewController& controller) = 0;
    virtual void reportIssueViewControllerDismissWithCancel(QRNReportIssueViewController& controller) = 0;
};

class QRNReportIssueViewController : public QRNReportScreenPlaceholder {
public:
    void setDelegate(std::weak_ptr<QRNReportIssueViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

protected:
    std::string screenTitle() const override;
    void finishedWithSuccess() override {
        if (auto delegate = delegate_.lock()) delegate->reportIssueViewControllerDismissWithSuccess(*this);
    }
    void finishedWithCancel() override {
        if (auto delegate = delegate_.lock()) delegate->reportIssueViewControllerDismissWithCancel(*this);
    }

private:
    std::weak_ptr<QRNReportIssueViewControllerDelegate> delegate_;
};

class QRNRovikReportIssueViewController : public QRNReportIssueViewController {};

}  // namespace qrn
