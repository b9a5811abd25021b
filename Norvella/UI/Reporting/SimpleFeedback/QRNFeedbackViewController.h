#pragma once
// The simple feedback form of market mode: one text view under a bar with Cancel and "Send".
// Send accepts 2 to 1000 characters (UTF-16 units, nothing trimmed), hands the text to the
// feedback handler that showed the form and closes the window; a refused text keeps the form
// open with the reason (on a pad in the red line at the bottom, on a phone in a bubble).

#include "Norvella/Services/Screens/QRNFeedbackHandling.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackView.h"
#include "Platform/UIKit/BarButtonItem.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNFeedbackViewController : public QRNBaseViewController {
public:
    static constexpr size_t MinimumLength = 2;
    static constexpr size_t MaximumLength = 1000;

    void loadView() override;
    void viewDidLoad() override;

    // Views onto the form (reading or setting either loads the view).
    std::string feedbackTitle();
    void setFeedbackTitle(std::optional<std::string> title);
    std::string feedbackPlaceholder();
    void setFeedbackPlaceholder(std::optional<std::string> placeholder);
    std::shared_ptr<QRNFeedbackView> feedbackView();

    ui::NavigationItemPtr createNavigationItem();
    void didTapCloseButton(ui::BarButtonItem& sender);
    void didTapSendButton(ui::BarButtonItem& sender);

    // Where an accepted text goes: the handler that showed the form.
    std::weak_ptr<QRNFeedbackHandling> feedbackSender;
};

}  // namespace qrn
