/*
 * Runs a tester's session from login to problem reports. After creation, start makes the session
 * and its observers, and performLoginWithSettings registers the session and sends the identify
 * request. The identify answer leads to a direct login, a toast for the saved login, the users
 * list or the credentials screen; the session's own notifications then bring either a refusal or a
 * descriptor with test cycles, filters and update news. The current session, the settings and the
 * saved login are shared by these steps, and most of them do without a session by skipping their
 * session call.
 */
#include "Quillory/PreProduction/QAMode/QLYQAModeHandler.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/SystemSound.h"
#include "Platform/UIKit/Application.h"
#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/PreProduction/IssueMenu/QLYDoubleSlideGestureHandler.h"
#include "Quillory/PreProduction/Login/QLYLoginViewController.h"
#include "Quillory/PreProduction/Report/QLYReportIssueViewController.h"
#include "Quillory/PreProduction/Shake/QLYAccelerometerHandler.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotViewController.h"
#include "Quillory/PreProduction/TestCycles/QLYTestCyclesViewController.h"
#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Toasts/QLYToastViewController.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViewController.h"
#include "Quillory/PreProduction/Utility/QLYTakeScreenshotUtil.h"
#include "Quillory/PreProduction/Windows/QLYWindow.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Model/QLYScreenshot.h"
#include "Quillory/Shared/Services/Condition/QLYConditionHandler.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Model/Session/QLYCurrentSession.h"
#include "Quillory/Shared/Model/Session/QLYOldSession.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <functional>
#include <utility>

namespace qly {

namespace {

// The mask keeps the hash within a positive int and the low bit makes it odd, so a tag cannot be
// 0, the value plain toasts carry. A hash of 0x40000004 is masked to 4 and becomes 5. The hash may
// differ between builds, so a tag should not be stored.
int qaModeToastTag(const char* text) { return static_cast<int>(std::hash<std::string>{}(text)&0x3fffffff) | 1; }

}  // namespace

// init() registers observers and hands out shared pointers to the handler, which needs an owner
// first; that is why this work is not in the constructor.
std::shared_ptr<QLYQAModeHandler> QLYQAModeHandler::make() {
    auto handler = std::make_shared<QLYQAModeHandler>(Private{});
    handler->init();
    return handler;
}

// The tag is computed on the first call and then kept, so the value given to a toast equals the
// one compared in the toast callbacks.
int QLYQAModeHandler::loginToastTag() {
    static const int tag = qaModeToastTag("QLYLoginToastMessageTag");
    return tag;
}

int QLYQAModeHandler::loginErrorToastTag() {
    static const int tag = qaModeToastTag("QLYLoginErrorToastMessageTag");
    return tag;
}

// A pending identify retry is cancelled too, so no timer stays scheduled for a handler that is
// gone.
QLYQAModeHandler::~QLYQAModeHandler() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (identifyRetryTimer_) identifyRetryTimer_->invalidate();
}

// The block holds the handler weakly, so its registration does not keep the handler alive and the
// destructor can run. Locking it for the call keeps it alive until the action returns.
void QLYQAModeHandler::observe(const char* name, const base::ObjectPtr& sender,
                               void (QLYQAModeHandler::*action)(const base::Notification&)) {
    auto weak = weakAs<QLYQAModeHandler>();
    base::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(),
        [weak, action](const base::Notification& notification) {
            if (auto handler = weak.lock()) ((*handler).*action)(notification);
        },
        name, sender);
}

// performLoginWithSettings and didReceiveSessionDescriptor use this object without a null check,
// so it has to exist before either runs.
void QLYQAModeHandler::initializeConditionHandler() {
    conditionHandler_ = QLYConditionHandler::make(QLYSettings::sendPrivateDataInConditions());
}

void QLYQAModeHandler::initializeTheme() { QLYThemeManager::setCurrentTheme(std::make_shared<QLYDefaultTheme>()); }

void QLYQAModeHandler::init() {
    initializeConditionHandler();
    initializeTheme();
    // This request is observed from creation on, but handleShowReportProblemScreen ignores it
    // until start has made a session.
    observe(QLYShowQuilloryReportProblemScreenNotification, nullptr, &QLYQAModeHandler::reportProblemTriggered);
    oldSessionsHandler_ = QLYOldSessionsHandler::make();
    toastViewController_ = std::make_shared<QLYToastViewController>();
    toastViewController_->setDelegate(
        std::static_pointer_cast<QLYToastViewControllerDelegate>(sharedAs<QLYQAModeHandler>()));
    // This one composer goes to each report screen, and didSelectTestCycle sets the chosen cycle
    // on it. Exceptions get a composer of their own.
    issueComposer_ = std::make_shared<QLYIssueComposer>(QLYFileManagerService::quilloryTemp());
}

// The settings should be set before this call: without them neither the shake nor the double slide
// is switched on.
void QLYQAModeHandler::start() {
    QLYAbstractModeHandler::start();
    auto network =
        QLYServiceFactory::sharedInstance().service<QLYNetworkServiceProtocol>(QLYNetworkServiceProtocolName);
    currentSessionHandle_ = QLYCurrentSession::make(QLYUtilities::getUTCTimestamp(), network);
    // The session is the sender these two observers are tied to, so it must be created before they
    // are registered.
    observe(QLYApplicationUpdateAvailableNotification, currentSessionHandle_,
            &QLYQAModeHandler::didReceiveSessionDescriptor);
    observe(QLYSessionHandleFailedToLogin, currentSessionHandle_, &QLYQAModeHandler::sessionHandleFailedToLogin);
    observe(QLYExceptionLogNotification, nullptr, &QLYQAModeHandler::didReceiveExceptionLogNotification);
    // A shake ends in the same method as the explicit report request, so both obey the same
    // checks.
    if (settings_ && settings_->isReportOnShakeEnabled()) {
        QLYAccelerometerHandler::swizzleAccelerometerSetDelegateMethod();
        observe(QLYShakeEventOccured, nullptr, &QLYQAModeHandler::reportProblemTriggered);
    }
    if (settings_ && settings_->isReportOnDoubleSlideEnabled()) {
        // The gesture is tied to the window that is key at this moment, so the application's
        // window should be up before start.
        panGestureHandler_ = QLYDoubleSlideGestureHandler::make(ui::Application::shared().keyWindow());
        panGestureHandler_->setDelegate(
            std::static_pointer_cast<QLYDoubleSlideGestureHandlerDelegate>(sharedAs<QLYQAModeHandler>()));
        panGestureHandler_->start();
    }
}

// Starts a login round: the session is registered first, then the users are asked for. Without a
// preceding start there is no session, and only the identify request goes out.
void QLYQAModeHandler::performLoginWithSettings(const std::shared_ptr<QLYSettings>& settings) {
    if (currentSessionHandle_)
        currentSessionHandle_->initializeSessionWithRegistrationInfo(settings, conditionHandler_->initialConditions());
    // A new service is made for each round, so users from an earlier answer are no longer offered.
    usersService_ = std::make_shared<QLYUsersIdentifyService>();
    usersService_->setDelegate(std::static_pointer_cast<QLYUsersServiceCallbackProtocol>(sharedAs<QLYQAModeHandler>()));
    identifySettings_ = settings;
    // A retry left from an earlier round would send a second identify beside the new one. Clearing
    // the delay and the shown flag lets the new round's first failure be reported again.
    stopIdentifyRetry();
    identifyRetryDelay_.reset();
    identifyFailureShown_ = false;
    sendIdentify();
}

// Both the first attempt and the timed retries come through here, with the settings kept from
// performLoginWithSettings.
void QLYQAModeHandler::sendIdentify() {
    if (identifySettings_ && usersService_) usersService_->loginWithInfo(*identifySettings_);
}

void QLYQAModeHandler::stopIdentifyRetry() {
    // The timer is invalidated before the pointer is dropped, because letting go of the pointer
    // alone need not stop a scheduled timer.
    if (identifyRetryTimer_) identifyRetryTimer_->invalidate();
    identifyRetryTimer_.reset();
}

// ---- The login road

void QLYQAModeHandler::loginScreenWithUsersList(const base::Value& users) {
    attemptToLoginUsingDefaultCredentialsOrUsingUsersArray(users);
}

void QLYQAModeHandler::loginScreenWithCredentials() {
    attemptToLoginUsingDefaultCredentialsOrUsingUsersArray(std::nullopt);
}

// The first source that applies wins: the settings' default user, the saved login, the users list,
// then the credentials screen. With a saved login and five users, for example, the toast appears
// and the list opens only if the tester taps it.
void QLYQAModeHandler::attemptToLoginUsingDefaultCredentialsOrUsingUsersArray(const std::optional<base::Value>& users) {
    if (settings_ && settings_->defaultUser()) {
        // The default user logs in with an empty password, without a toast and without replacing
        // the saved login.
        if (currentSessionHandle_) currentSessionHandle_->runSessionWithUserEmail(*settings_->defaultUser(), "");
        return;
    }
    if (QLYFileManagerService::loginDescriptorAvailable()) {
        auto descriptor = QLYFileManagerService::unarchiveLoginDescriptor();
        auto theme = QLYThemeManager::currentTheme();
        const std::string prompt =
            theme ? theme->loggingFormatString() : "Logging in to Quillory as %@.\nTap here to change user.";
        // No login is sent here. It runs from didHideToast once the toast goes, which gives the
        // tester time to tap and change the user.
        showToast(base::format(prompt, descriptor ? descriptor->userEmail() : std::nullopt), loginToastTag());
        return;
    }
    // Anything but a filled array, such as null, an object or an empty list, falls through to the
    // credentials screen.
    if (users && users->is_array() && !users->empty()) {
        showLoginTableViewWithUsers(*users);
        return;
    }
    showLoginScreen();
}

void QLYQAModeHandler::loginToApplicationWithUserEmail(const std::string& email, const std::string& password) {
    // The choice is saved before the outcome is known, so after a refusal the e-mail is still
    // there for the failure toast and for prefilling the login screen.
    QLYFileManagerService::archiveLoginDescriptor(std::make_shared<QLYLoginDescriptor>(email, password));
    if (currentSessionHandle_) currentSessionHandle_->runSessionWithUserEmail(email, password);
}

void QLYQAModeHandler::loginToApplicationUsingAnonymousUser() {
    // The anonymous choice is saved like any other login, so a later round shows the saved login
    // toast for it instead of asking again.
    QLYFileManagerService::archiveLoginDescriptor(
        std::make_shared<QLYLoginDescriptor>(std::string(QLYAnonymousUserEmail), std::string()));
    attemptToLoginUsingDefaultCredentials();
}

// Despite its name this runs the anonymous user; the settings' default user is handled in
// attemptToLoginUsingDefaultCredentialsOrUsingUsersArray.
void QLYQAModeHandler::attemptToLoginUsingDefaultCredentials() {
    if (currentSessionHandle_) currentSessionHandle_->runSessionWithUserEmail(QLYAnonymousUserEmail, "");
}

// ---- Login failures

void QLYQAModeHandler::sessionHandleFailedToLogin(const base::Notification& notification) {
    std::optional<std::string> status, email;
    // Without a dictionary both values stay empty, and the method called below then returns
    // without showing anything.
    if (notification.userInfo().is_object()) {
        status = base::stringFor(notification.userInfo(), QLYSessionHandleLoginErrorKey);
        email = base::stringFor(notification.userInfo(), QLYSessionHandleLoginEmailKey);
    }
    currentSessionHandleFailedToLogin(status, email);
}

void QLYQAModeHandler::loginFailedWithError(const std::optional<std::string>& error) {
    // Without an identify answer no login ever follows: the tester would have nothing for the run.
    if (identifySettings_ && QLYLoginRetryDelay::isRetriedFailure(error)) {
        // next() also advances the delay, so it is called once for each failure, and the same
        // value serves the log and the timer.
        const double wait = identifyRetryDelay_.next();
        QLYLog("The identify found no service; it is sent again in %1.0f s", wait);
        // At most one retry is pending: any earlier timer is stopped before its successor is
        // scheduled.
        stopIdentifyRetry();
        identifyRetryTimer_ = base::Timer::scheduledWithWeakTarget(wait, false, sharedAs<QLYQAModeHandler>(),
                                                                   [](QLYQAModeHandler& h, base::Timer&) {
                                                                       // The pointer is cleared before sending. Were the
                                                                       // order reversed, a failure reported during
                                                                       // sendIdentify would schedule a new timer and this
                                                                       // reset would then drop it.
                                                                       h.identifyRetryTimer_.reset();
                                                                       h.sendIdentify();
                                                                   });
        // Shown for every attempt, the offline screen would replace what the tester types in it.
        if (std::exchange(identifyFailureShown_, true)) return;
    }
    // Reached by the round's first retried failure and by failures that are not retried. If three
    // retried failures follow each other, the first comes this far and the other two only schedule
    // the next attempt.
    currentSessionHandleFailedToLogin(error);
    // An empty list makes handleShowTestCyclesScreen choose the offline screen.
    if (settings_ && settings_->withRovik()) handleShowTestCyclesScreen({});
}

void QLYQAModeHandler::currentSessionHandleFailedToLogin(const std::optional<std::string>& status,
                                                         const std::optional<std::string>& refusedEmail) {
    // A failure without a status has nothing to show or log.
    if (!status) return;
    const std::string console = QLYHost::webConsoleUrl();
    if (*status == "APPLICATION_INACTIVE") {
        // Tag 0 marks a plain notice: tapping it opens no login screen and hiding it starts no
        // login. The same goes for the two notices below.
        showToast("Quillory: Your account is inactive. Consult " + console + " for more information.", 0);
    } else if (*status == "BAD_ENVIRONMENT") {
        showToast("Quillory: Your device has not been recognized. Consult " + console + " for more information.", 0);
    } else if (*status == "TOO_MANY_DEVICES") {
        showToast(
            "Quillory: Your account exceeded number of allowed devices. Consult " + console + " for more information.",
            0);
    } else if (*status == "BAD_CREDENTIALS") {
        // The e-mail reported with the refusal comes first, because the settings' default user is
        // not saved on login and the saved login could name somebody else. The saved one is the
        // fallback.
        std::optional<std::string> email = refusedEmail;
        if (!email)
            if (auto descriptor = QLYFileManagerService::unarchiveLoginDescriptor()) email = descriptor->userEmail();
        // This tag makes a tap open a login screen, but hiding the toast does not send the refused
        // login again.
        showToast(base::format("Quillory: Failed to login as %@.\nTap here to try again.", email),
                  loginErrorToastTag());
    } else {
        // Other statuses are only logged; the tester sees no toast for them.
        base::log(base::format("Quillory received login error: %@", *status));
    }
}

// ---- The login answer

void QLYQAModeHandler::didReceiveSessionDescriptor(const base::Notification& notification) {
    // The cast gives null for a sender that is not a session, and everything below allows for a
    // missing session or descriptor.
    auto session = std::dynamic_pointer_cast<QLYCurrentSession>(notification.object());
    auto descriptor = session ? session->sessionDescriptor() : nullptr;
    if (descriptor) {
        // The cycles are copied into a vector of base object pointers, the element type the file
        // service is given. They are saved even when the list is empty.
        std::vector<base::ObjectPtr> cycles(descriptor->testCycles().begin(), descriptor->testCycles().end());
        QLYFileManagerService::saveTestCycles(cycles);
        handleSessionDescriptor(descriptor);
    }
    std::optional<base::Value> filters = descriptor ? descriptor->conditionFilters() : std::nullopt;
    // Missing filters are passed on as well, so restrictions from an earlier answer do not linger
    // in the handler. The saved filters are overwritten only when new ones arrive.
    conditionHandler_->setConditionLogingRestrictions(filters);
    if (filters) QLYFileManagerService::saveConditionFilters(*filters);
    if (currentSessionHandle_)
        currentSessionHandle_->setMinimalLogLevel(descriptor ? descriptor->minimalLogLevel() : 0);
    // The session is started after the filters and the log level are set, so it begins under the
    // new limits. This happens even when the answer held no descriptor.
    if (session) session->startSessionHandle();
    didFinishParsingUpdateDescriptor();
}

void QLYQAModeHandler::handleSessionDescriptor(const std::shared_ptr<QLYSessionDescriptor>& descriptor) {
    if (!descriptor) return;
    // An empty list is kept out here, because handleShowTestCyclesScreen would take it as a
    // request for the offline screen.
    if (settings_ && settings_->withRovik() && !descriptor->testCycles().empty())
        handleShowTestCyclesScreen(descriptor->testCycles());
    auto update = descriptor->updateDescriptor();
    if (!update) return;
    const std::string version = settings_ ? settings_->fullApplicationVersion() : std::string();
    if (!update->updateLink()) {
        auto toast = showToast(
            base::format("Your version %@ is out of date. Please contact the development team to get a new version.",
                         version),
            0);
        // Without a link there is nothing to open, so the toast takes no touches. It can still be
        // changed here because showToast returns the same view it scheduled.
        toast->setUserInteractionEnabled(false);
        return;
    }
    // The link is stored before the alert is shown, since clickedButtonAtIndex reads it when the
    // tester answers.
    updateLink_ = update->updateLink();
    auto alert = std::make_shared<ui::AlertView>(
        std::string("Quillory"), base::format("Your version %@ is out of date. Please install the new one.", version),
        std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<QLYQAModeHandler>()), std::string("No, thanks"),
        std::vector<std::string>{std::string("Install")});
    alert->show();
    // The level is set after show(), and only if the alert's panel is in a window by then.
    if (auto window = alert->panel() ? alert->panel()->window() : nullptr) window->setWindowLevel(QLYAlertWindowLevel);
}

void QLYQAModeHandler::clickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    // Index 0 is the cancel button "No, thanks" and index 1 is "Install", following the order in
    // which the alert was given its titles.
    if (buttonIndex != 1 || !updateLink_) return;
    auto& application = ui::Application::shared();
    if (application.canOpenURL(*updateLink_)) application.openURL(*updateLink_);
}

// ---- Test cycles

void QLYQAModeHandler::handleShowTestCyclesScreen(const std::vector<std::shared_ptr<QLYTestCycle>>& testCycles) {
    auto self = std::static_pointer_cast<QLYTestCyclesViewControllerDelegate>(sharedAs<QLYQAModeHandler>());
    ui::ViewControllerPtr screen;
    // The list decides the screen: with cycles the tester picks one, without any the offline
    // screen is shown. Both report back to this handler.
    if (!testCycles.empty()) {
        auto list = std::make_shared<QLYTestCyclesViewController>(testCycles);
        list->testCyclesDelegate = self;
        screen = list;
    } else {
        auto offline = std::make_shared<QLYOfflineTestCycleViewController>();
        offline->setTestCyclesDelegate(self);
        screen = offline;
    }
    QLYWindowManager::showControllerWithJumpInAnimation(screen);
}

// The session and the report composer each keep the selected cycle, so both are set here to stay
// in step.
void QLYQAModeHandler::didSelectTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle) {
    if (currentSessionHandle_) currentSessionHandle_->setTestCycle(testCycle);
    issueComposer_->setSelectedTestCycle(testCycle);
}

// ---- Screens

namespace {

// The result is null when nothing is saved; the login screen and the users list are then made
// without a saved login.
std::shared_ptr<QLYLoginDescriptor> qaModeSavedLogin() {
    return QLYFileManagerService::loginDescriptorAvailable() ? QLYFileManagerService::unarchiveLoginDescriptor()
                                                             : nullptr;
}

}  // namespace

// The session's own settings win over the handler's, which serve until the session has some. With
// neither, the screens get an empty version.
std::string QLYQAModeHandler::applicationVersionForScreens() const {
    auto settings = currentSessionHandle_ ? currentSessionHandle_->settings() : nullptr;
    if (!settings) settings = settings_;
    return settings ? settings->fullApplicationVersion() : std::string();
}

void QLYQAModeHandler::showLoginScreen() {
    auto screen = std::make_shared<QLYLoginViewController>(applicationVersionForScreens(), qaModeSavedLogin());
    screen->setDelegate(std::static_pointer_cast<QLYLoginViewControllerDelegate>(sharedAs<QLYQAModeHandler>()));
    QLYWindowManager::showControllerWithJumpInAnimation(screen);
}

// The caller must pass a filled array; both callers check this first and show the credentials
// screen otherwise.
void QLYQAModeHandler::showLoginTableViewWithUsers(const base::Value& users) {
    auto screen = QLYUsersTableViewController::make(users, applicationVersionForScreens(), qaModeSavedLogin());
    screen->setDelegate(std::static_pointer_cast<QLYLoginViewControllerDelegate>(sharedAs<QLYQAModeHandler>()));
    QLYWindowManager::showControllerWithJumpInAnimation(screen);
}

std::shared_ptr<QLYToastView> QLYQAModeHandler::showToast(const std::string& text, int tag) {
    auto toast = QLYToastView::make();
    toast->setTag(tag);
    toast->setPromptText(text);
    // Tag and text are set before the toast is scheduled, because the tap and hide callbacks
    // recognise a toast by its tag alone.
    toastViewController_->scheduleToastForPresentation(toast);
    return toast;
}

void QLYQAModeHandler::didSelectToast(QLYToastViewController&, QLYToastView& toast) {
    if (toast.tag() != loginToastTag() && toast.tag() != loginErrorToastTag()) return;
    // The conditional produces a temporary optional, whose life the reference extends to the end
    // of the method. It is empty before the first login round.
    const auto& users = usersService_ ? usersService_->users() : std::nullopt;
    if (users && users->is_array() && !users->empty())
        showLoginTableViewWithUsers(*users);
    else
        showLoginScreen();
}

// Only the saved login toast starts a login when it hides. Doing so for the error toast would send
// the refused login again and again.
void QLYQAModeHandler::didHideToast(QLYToastViewController&, QLYToastView& toast) {
    if (toast.tag() == loginToastTag()) runSavedLogin();
}

// The saved login is read again now, not kept from when the toast was made, so a choice made in
// the meantime is the one used. Missing parts become empty strings.
void QLYQAModeHandler::runSavedLogin() {
    auto descriptor = QLYFileManagerService::unarchiveLoginDescriptor();
    if (!descriptor || !currentSessionHandle_) return;
    currentSessionHandle_->runSessionWithUserEmail(descriptor->userEmail().value_or(""),
                                                   descriptor->password().value_or(""));
}

void QLYQAModeHandler::doubleSlideGestureHandlerDidSlide(QLYDoubleSlideGestureHandler&) {
    handleShowReportProblemScreen();
}

// ---- The report-problem road

void QLYQAModeHandler::handleShowReportProblemScreen() {
    QLYLog("Show report problem handling!");
    // A second trigger while an SDK window is up is ignored, so a repeated shake does not open
    // another report over the first.
    if (QLYWindowManager::isWindowDisplayed() || !currentSessionHandle_) return;
    QLYLog("Showing log issue screen");
    std::shared_ptr<QLYSketchingScreenshotViewController> sketch;
    // When the composer takes no more screenshots, the report opens without a sketch screen.
    if (issueComposer_->canAddScreenshot()) {
        gfx::ImagePtr picture;
        if (settings_ && settings_->screenShotsFromDoruvez())
            picture = QLYTakeScreenshotUtil::lastScreenShotFromCameraRoll();
        // Taken when the camera roll is not wanted or gave nothing. It must come before the report
        // is shown, or the picture would hold the report screen instead of the application.
        if (!picture) picture = QLYTakeScreenshotUtil::takeScreenshot();
        sketch = std::make_shared<QLYSketchingScreenshotViewController>(picture, nullptr, issueComposer_);
    }
    auto report = QLYReportIssueViewController::reportIssueViewControllerWithIssueComposer(issueComposer_);
    report->setSketchController(sketch);
    // The vibration comes after the checks above, so it is felt only when a report really opens.
    vibrate();
    // From here the window's root controller is the screens' only owner.
    QLYWindowManager::showControllerWithFlashAnimation(report);
}

void QLYQAModeHandler::reportProblemTriggered(const base::Notification&) { handleShowReportProblemScreen(); }

void QLYQAModeHandler::vibrate() { sys::playSystemSound(sys::SystemSoundIDVibrate); }

// ---- The exception issue

void QLYQAModeHandler::didReceiveExceptionLogNotification(const base::Notification& notification) {
    auto holder = std::dynamic_pointer_cast<QLYExceptionHolder>(notification.object());
    // An object of another type carries no exception to report, so the notification is dropped.
    if (!holder) return;
    // The reference points into the holder, which the local shared pointer keeps alive until the
    // method ends.
    const base::Exception& exception = holder->exception();
    // Its own composer: a report under way keeps its screenshots.
    auto composer = std::make_shared<QLYIssueComposer>(QLYFileManagerService::quilloryTemp());
    composer->setMessage(base::format("Name: %@\nReason:%@", exception.name(), exception.reason()));
    composer->setDebugInfo(
        QLYDebugInfo::debugInfoWithStackTrace(exception.callStackReturnAddresses(), std::nullopt, 0, std::nullopt));
    composer->setIssueType(QLYIssueTypeCrash);
    composer->addScreenshot(
        QLYScreenshot::screenshotWithImage(QLYTakeScreenshotUtil::takeScreenshot(), nullptr, gfx::Rect()));
    // The finished issue is posted as a log object without any screen. The composer is local and
    // goes out of scope right after.
    QLYPostNotificationNow(QLYLogDataObjectNotification, composer->issue());
}

}  // namespace qly
