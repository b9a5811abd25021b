#pragma once
// The QA-mode UI handler and its testing-service variant: the report window (a screenshot of the
// app, a vibration, the report container with the flash animation), the login screens, for the
// testing service the test-cycle screens, and the tutorial after a login.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"
#include "Norvella/UI/Presentation/TestCycles/QRNOfflineTestCycleViewControllerDelegate.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewControllerDelegate.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportControllerContainer.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>

namespace qrn {

class QRNFileManagerService;
class QRNIssueComposer;
class QRNLoginDescriptor;
class QRNLoginViewControllerDelegate;
class QRNTakeScreenshotUtil;
class QRNTestCycle;
class QRNUserDataModel;
class QRNWelcomeMessageHandler;
class QRNWindowManager;

class QRNUIHandler : public base::Object,
                     public QRNUIHandlingProperties,
                     public QRNReportControllerContainerDelegate,
                     public QRNTutorialViewControllerDelegate {
public:
    static di::Requirements injectionRequires();

    void showReportProblemScreen() override;
    // Straight to Give Feedback (the bug report switched off for this window).
    void showReportFeedbackScreen() override;
    // Straight to Report Problem (the feedback switched off for this window).
    void showReportBugScreen() override;
    // The credentials form with the stored login, if any, and a passcode-reset service on the
    // endpoint provider; the delegate's login delegate hears the attempts.
    void showLoginScreen() override;
    // The testers' list with the stored login, if any.
    void showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>& users) override;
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

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNTakeScreenshotUtil> screenshotTaker;
    std::shared_ptr<QRNWindowManager> windowManager;
    std::shared_ptr<QRNPrivateSetting> settings;
    std::shared_ptr<QRNWelcomeMessageHandler> welcomeMessageHandler;
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    // The report window's composers: the very ones its container gets.
    std::shared_ptr<QRNIssueComposer> bugComposer;
    std::shared_ptr<QRNIssueComposer> feedbackComposer;

private:
    std::shared_ptr<QRNIssueComposer> disabledComposer() const;
    // None when nothing was stored.
    std::shared_ptr<QRNLoginDescriptor> storedLoginDescriptor() const;
    // The delegate, which also takes the login screens' attempts.
    std::weak_ptr<QRNLoginViewControllerDelegate> loginDelegate() const;
};

// Adds the test-cycle list and the offline test-cycle entry; the choice goes to the delegate, and
// a cycle picked from the list also to the report window's composers.
class QRNRovikUIHandler : public QRNUIHandler,
                          public QRNTestCyclesViewControllerDelegate,
                          public QRNOfflineTestCycleViewControllerDelegate {
public:
    // Nothing for an empty list; otherwise over whatever the window shows.
    void showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>& testCycles) override;
    void showOfflineTestCycleScreen() override;

    void testCyclesViewControllerDidSelectTestCycle(QRNTestCyclesViewController& screen,
                                                    const std::shared_ptr<QRNTestCycle>& testCycle) override;
    void offlineTestCycleViewControllerDidSelectTestCycle(QRNOfflineTestCycleViewController& screen,
                                                          const std::shared_ptr<QRNTestCycle>& testCycle) override;
    void offlineTestCycleViewControllerDidCancel(QRNOfflineTestCycleViewController& screen) override;
};

}  // namespace qrn
