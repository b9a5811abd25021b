#pragma once
// QA mode of the older edition: owns the session of this run and drives what a tester sees —
// which login screen or toast comes up, what the server's login answer changes, the test-cycle
// screens, the update prompt, the report-problem screen on every trigger, and the CRASH issue of
// an exception the host reports. Main thread, except the exception issue (see below).

#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/AlertView.h"
#include "Quillory/PreProduction/IssueMenu/QLYDoubleSlideGestureHandlerDelegate.h"
#include "Quillory/PreProduction/Login/QLYLoginViewControllerDelegate.h"
#include "Quillory/PreProduction/QAMode/QLYAbstractModeHandler.h"
#include "Quillory/PreProduction/TestCycles/QLYTestCyclesViewControllerDelegate.h"
#include "Quillory/PreProduction/Toasts/QLYToastViewControllerDelegate.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Services/Network/QLYLoginRetryDelay.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"

#include <memory>
#include <optional>
#include <string>

namespace base {
class Notification;
class Timer;
}  // namespace base

namespace qly {

class QLYDoubleSlideGestureHandler;
class QLYIssueComposer;
class QLYOldSessionsHandler;
class QLYToastView;
class QLYToastViewController;

class QLYQAModeHandler : public QLYAbstractModeHandler,
                         public QLYUsersServiceCallbackProtocol,
                         public QLYLoginViewControllerDelegate,
                         public QLYTestCyclesViewControllerDelegate,
                         public QLYToastViewControllerDelegate,
                         public ui::AlertViewDelegate,
                         public QLYDoubleSlideGestureHandlerDelegate {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYQAModeHandler(Private) {}
    // init: the theme, the show-report observer, the earlier sessions resumed, the toast
    // controller and the report composer.
    static std::shared_ptr<QLYQAModeHandler> make();
    ~QLYQAModeHandler() override;

    // The toast tags of the saved-login and the bad-credentials toast.
    static int loginToastTag();
    static int loginErrorToastTag();

    void initializeConditionHandler() override;
    void start() override;
    void performLoginWithSettings(const std::shared_ptr<QLYSettings>& settings) override;

    // --- The identify answer ------------------------------------------------------------------
    void sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>&) override {}
    // An identify that reached no service is sent again after a growing wait; only the first
    // failure of a start is shown.
    void loginFailedWithError(const std::optional<std::string>& error) override;
    // The armed timer of a failed identify's next attempt, if any.
    const std::shared_ptr<base::Timer>& identifyRetryTimer() const { return identifyRetryTimer_; }
    void loginScreenWithUsersList(const base::Value& users) override;
    void loginScreenWithCredentials() override;

    // --- What the login screens hand over -----------------------------------------------------
    void loginToApplicationWithUserEmail(const std::string& email, const std::string& password) override;
    void loginToApplicationUsingAnonymousUser() override;

    // --- Test cycles --------------------------------------------------------------------------
    void didSelectTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle) override;

    // --- Toast answers ------------------------------------------------------------------------
    // The saved-login and bad-credentials toasts lead to the login screens.
    void didSelectToast(QLYToastViewController& controller, QLYToastView& toast) override;
    // The saved-login toast hid by itself or by its close button: the saved login runs.
    void didHideToast(QLYToastViewController& controller, QLYToastView& toast) override;

    // --- The update prompt --------------------------------------------------------------------
    // "Install" (1) opens the kept link when the app can; "No, thanks" (0) does nothing.
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    const std::optional<std::string>& updateLink() const { return updateLink_; }

    // --- Double slide -------------------------------------------------------------------------
    void doubleSlideGestureHandlerDidSlide(QLYDoubleSlideGestureHandler& handler) override;

    // --- Notifications ------------------------------------------------------------------------
    void handleShowReportProblemScreen();
    void didReceiveSessionDescriptor(const base::Notification& notification);
    void sessionHandleFailedToLogin(const base::Notification& notification);
    // Runs on the thread that logged the exception.
    void didReceiveExceptionLogNotification(const base::Notification& notification);

    // --- Own steps ----------------------------------------------------------------------------
    // A new default theme becomes the current one.
    void initializeTheme();
    void vibrate();
    void showLoginScreen();
    void showLoginTableViewWithUsers(const base::Value& users);
    void attemptToLoginUsingDefaultCredentials();
    void attemptToLoginUsingDefaultCredentialsOrUsingUsersArray(const std::optional<base::Value>& users);
    // `refusedEmail`: the address the login was for; without one, the saved login's.
    void currentSessionHandleFailedToLogin(const std::optional<std::string>& status,
                                           const std::optional<std::string>& refusedEmail = std::nullopt);
    void handleSessionDescriptor(const std::shared_ptr<QLYSessionDescriptor>& descriptor);
    void didFinishParsingUpdateDescriptor() {}
    void handleShowTestCyclesScreen(const std::vector<std::shared_ptr<QLYTestCycle>>& testCycles);

    // The one composer of the report-problem road.
    const std::shared_ptr<QLYIssueComposer>& issueComposer() const { return issueComposer_; }
    const std::shared_ptr<QLYOldSessionsHandler>& oldSessionsHandler() const { return oldSessionsHandler_; }
    const std::shared_ptr<QLYToastViewController>& toastViewController() const { return toastViewController_; }
    // Present only with report on double slide.
    const std::shared_ptr<QLYDoubleSlideGestureHandler>& panGestureHandler() const { return panGestureHandler_; }
    const std::shared_ptr<QLYUsersIdentifyService>& usersService() const { return usersService_; }

protected:
    void init();

private:
    void observe(const char* name, const base::ObjectPtr& sender,
                 void (QLYQAModeHandler::*action)(const base::Notification&));
    // Schedules a new toast with the text and tag and answers it.
    std::shared_ptr<QLYToastView> showToast(const std::string& text, int tag);
    void runSavedLogin();
    // The current session's settings' full version, as the login screens show it.
    std::string applicationVersionForScreens() const;
    void reportProblemTriggered(const base::Notification& notification);
    void sendIdentify();
    void stopIdentifyRetry();

    std::shared_ptr<QLYDoubleSlideGestureHandler> panGestureHandler_;
    std::shared_ptr<QLYIssueComposer> issueComposer_;
    std::shared_ptr<QLYOldSessionsHandler> oldSessionsHandler_;
    std::optional<std::string> updateLink_;
    std::shared_ptr<QLYUsersIdentifyService> usersService_;
    std::shared_ptr<QLYToastViewController> toastViewController_;
    std::shared_ptr<QLYSettings> identifySettings_;
    std::shared_ptr<base::Timer> identifyRetryTimer_;
    QLYLoginRetryDelay identifyRetryDelay_;
    bool identifyFailureShown_ = false;
};

}  // namespace qly
