#pragma once
// What Report Problem and Give Feedback show until their own screens exist: the bar with the
// screen's title, Cancel and "Send", and the first screenshot of the composer the container gave
// it. Send reports the composer's issue, Cancel discards it; either then tells the delegate.

#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/NavigationBar.h"

#include <memory>
#include <string>

namespace qrn {

class QRNReportScreenPlaceholder : public QRNBaseViewController {
public:
    const std::shared_ptr<QRNIssueComposer>& issueComposer() const { return issueComposer_; }
    void setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) { issueComposer_ = std::move(composer); }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    void didTapCancelButton(ui::BarButtonItem& sender);
    void didTapSendButton(ui::BarButtonItem& sender);

protected:
    virtual std::string screenTitle() const = 0;
    virtual void finishedWithSuccess() = 0;
    virtual void finishedWithCancel() = 0;

private:
    std::shared_ptr<QRNIssueComposer> issueComposer_;
    std::shared_ptr<ui::NavigationBar> bar_;
    std::shared_ptr<ui::ImageView> thumbnail_;
};

}  // namespace qrn
