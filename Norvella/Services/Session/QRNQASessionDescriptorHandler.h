#pragma once
// QA mode's handling of the server's answers: the test cycles of each login answer are kept in the
// SDK base folder, and an identify answer's update offer becomes an alert (with a link to the new
// build) or an out-of-date toast (without one).

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Norvella/Services/Session/QRNSessionDescriptorHandling.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Components/Injection/Injectable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

// An alert to show: title, message, the cancel button (index 0) and the other buttons (1 on).
struct QRNAlertDescription {
    std::string title;
    std::string message;
    std::string cancelButtonTitle;
    std::vector<std::string> otherButtonTitles;
};

class QRNQASessionDescriptorHandler : public QRNSessionDescriptorHandler {
public:
    static di::Requirements injectionRequires();

    // Keeps the descriptor's test cycles in the base folder (replacing the earlier ones).
    void handleSessionDescriptor(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    // No update offered: nothing; with a link: the alert; without one: the out-of-date toast.
    void handleUpdateDescriptorFromSessionDescriptor(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    void showUpdateAlert();
    void showOutOfDateAppToast();
    // The host app's full version: the start's settings are the facade's, and the facade's serve
    // without a start.
    std::string applicationVersion() const;
    // alertView:clickedButtonAtIndex: — "Install" (1) opens the update link when the platform can
    // open it; "No, thanks" (0) only closes the alert.
    void alertViewClickedButtonAtIndex(long buttonIndex);

    const std::optional<std::string>& qrnUpdateLink() const { return qrnUpdateLink_; }
    // The alert on screen, none before the first offer.
    const std::optional<QRNAlertDescription>& presentedAlert() const { return presentedAlert_; }

    std::shared_ptr<QRNToastPresenting> toastController;
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<QRNPrivateSetting> settings;
    // The platform's alert and URL services; alerts go unseen and nothing opens while unset.
    std::function<void(const QRNAlertDescription&)> presentAlert;
    std::function<bool(const std::string&)> canOpenURL;
    std::function<bool(const std::string&)> openURL;

private:
    std::optional<std::string> qrnUpdateLink_;
    std::optional<QRNAlertDescription> presentedAlert_;
};

}  // namespace qrn
