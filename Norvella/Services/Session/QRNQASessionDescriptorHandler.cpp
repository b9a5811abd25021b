/*
 * Reacts to the server's answers in QA mode: test cycles go to storage, and an update offer goes
 * to the tester. An offer with a link leaves that link in the handler and raises an alert; the
 * later button tap reads the link back to open it. An offer without a link only yields a toast.
 */
#include "Norvella/Services/Session/QRNQASessionDescriptorHandler.h"

#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

di::Requirements QRNQASessionDescriptorHandler::injectionRequires() {
    using H = QRNQASessionDescriptorHandler;
    return {di::property("toastController", &H::toastController),
            di::property("fileManagerService", &H::fileManagerService), di::property("settings", &H::settings)};
}

void QRNQASessionDescriptorHandler::handleSessionDescriptor(const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    // A descriptor with no test cycles still saves an empty list, whereas a missing descriptor
    // leaves the stored cycles untouched.
    if (descriptor && fileManagerService) {
        std::vector<base::ObjectPtr> cycles(descriptor->testCycles.begin(), descriptor->testCycles.end());
        fileManagerService->saveTestCycles(cycles);
    }
    QRNSessionDescriptorHandler::handleSessionDescriptor(descriptor);
}

void QRNQASessionDescriptorHandler::handleUpdateDescriptorFromSessionDescriptor(
    const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    auto update = descriptor ? descriptor->updateDescriptor : nullptr;
    if (!update) return;
    if (update->updateLink) {
        // Kept before the alert is shown, since the tap arrives in a separate call that carries
        // only a button index.
        qrnUpdateLink_ = update->updateLink;
        showUpdateAlert();
    } else {
        showOutOfDateAppToast();
    }
}

std::string QRNQASessionDescriptorHandler::applicationVersion() const {
    auto source =
        settings ? settings : std::dynamic_pointer_cast<QRNPrivateSetting>(QRNInternalSettings::facadeSettings());
    // With neither source the version is empty, and the messages are still shown with a blank in
    // its place.
    return source ? source->fullApplicationVersion() : std::string();
}

void QRNQASessionDescriptorHandler::showUpdateAlert() {
    QRNAlertDescription alert{
        QRNLocalizedString("Norvella"),
        base::format(QRNLocalizedString("Your version %@ is out of date. Please install the new one."),
                     applicationVersion()),
        QRNLocalizedString("No, thanks"),
        {QRNLocalizedString("Install")}};
    presentedAlert_ = alert;
    if (presentAlert) presentAlert(alert);
}

void QRNQASessionDescriptorHandler::showOutOfDateAppToast() {
    if (!toastController) return;
    toastController->showSuccessToastWithMessage(base::format(
        QRNLocalizedString("Your version %@ is out of date. Please contact the development team to get a new version."),
        applicationVersion()));
}

void QRNQASessionDescriptorHandler::alertViewClickedButtonAtIndex(long buttonIndex) {
    // Index 1 is the first entry of the alert's other buttons, "Install"; 0 is the cancel button.
    // Every other index is ignored, as is a tap before any link was offered.
    if (buttonIndex != 1 || !qrnUpdateLink_) return;
    if (canOpenURL && canOpenURL(*qrnUpdateLink_) && openURL) openURL(*qrnUpdateLink_);
}

}  // namespace qrn
