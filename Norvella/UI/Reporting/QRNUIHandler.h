#pragma once
// The QA-mode UI handler and its testing-service variant: the report window (a screenshot of the
// app, a vibration, the report container with the flash animation) and the tutorial after a
// login. The login and test-cycle screens come with their own screens' work; until then those
// requests keep what they are given and show nothing.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportControllerContainer.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"
#include "Norvella/Utility/Screenshots/QRNTakeScreenshotUtil.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>

namespace qrn {

class QRNUIHandler : public base::Object,
                     public QRNUIHandling,
                     public QRNReportControllerContainerDelegate,
                     public QRNTutorialViewControllerDelegate {
public:
    static di::Requirements injectionRequires() {
        using H = QRNUIHandler;
        return {di::property("factory", &H::factory),
                di::property("screenshotTaker", &H::screenshotTaker),
                di::property("windowManager", &H::windowManager),
                di::property<QRNBugIssueComposer>("bugComposer", &H::bugComposer),
                di::property<QRNFeedbackIssueComposer>("feedbackComposer", &H::feedbackComposer),
                di::property("settings", &H::settings),
                di::property("welcomeMessageHandler", &H::welcomeMessageHandler)};
    }

    // The report window with the injected composers.
    void showReportProblemScreen() override;
    // Straight to Give Feedback (the bug report switched off for this window).
    void showReportFeedbackScreen() override;
    // Straight to Report Problem (the feedback switched off for this window).
    void showReportBugScreen() override;
    void showLoginScreen() override {}
    void showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>&) override {}
    void showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>&) override {}
    void showOfflineTestCycleScreen() override {}
    // BETA on, the welcome message due, and no SDK window up.
    bool shouldShowTutorial() const;
    // The tutorial with the jump-in; the message counts as shown from then on.
    void showTutorialIfNecessary() override;
    void tutorialViewControllerDismissed(const ui::ViewControllerPtr& tutorial) override;

    // Nothing while an SDK window is up; a given composer replaces the container's own. When the
    // report kinds left are all switched off, nothing is shown either.
    void showReportProblemScreenWithComposers(std::shared_ptr<QRNIssueComposer> bugComposer,
                                              std::shared_ptr<QRNIssueComposer> feedbackComposer);
    // The system's vibration.
    void vibrate();

    void reportControllerContainerDismissWithCancel(QRNReportControllerContainer& container) override;
    void reportControllerContainerDismissWithSuccess(QRNReportControllerContainer& container) override;

    void setWelcomeMessage(std::shared_ptr<QRNWelcomeMessage> welcomeMessage) override { welcomeMessage_ = std::move(welcomeMessage); }
    void setEndpointProvider(std::shared_ptr<QRNEndpointProviding> endpointProvider) override {
        endpointProvider_ = std::move(endpointProvider);
    }
    void setDelegate(std::weak_ptr<QRNUIHandlingDelegate> delegate) override { delegate_ = std::move(delegate); }

    const std::shared_ptr<QRNWelcomeMessage>& welcomeMessage() const { return welcomeMessage_; }
    const std::shared_ptr<QRNEndpointProviding>& endpointProvider() const { return endpointProvider_; }
    std::shared_ptr<QRNUIHandlingDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNTakeScreenshotUtil> screenshotTaker;
    std::shared_ptr<QRNWindowManager> windowManager;
    std::shared_ptr<QRNPrivateSetting> settings;
    std::shared_ptr<QRNWelcomeMessageHandler> welcomeMessageHandler;
    // The report window's composers: the very ones its container gets.
    std::shared_ptr<QRNIssueComposer> bugComposer;
    std::shared_ptr<QRNIssueComposer> feedbackComposer;

private:
    std::shared_ptr<QRNIssueComposer> disabledComposer() const;

    std::shared_ptr<QRNWelcomeMessage> welcomeMessage_;
    std::shared_ptr<QRNEndpointProviding> endpointProvider_;
    std::weak_ptr<QRNUIHandlingDelegate> delegate_;
};

class QRNRovikUIHandler : public QRNUIHandler {};

}  // namespace qrn
