// The QA-mode handler against the local QA service: the login road from the identify answer to
// the session's login, the logins the screens hand over, what the login answer changes, the
// failures, the update prompt, test cycles, every report trigger and the exception issue.

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/Application.h"
#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/PreProduction/IssueMenu/QLYDoubleSlideGestureHandler.h"
#include "Quillory/PreProduction/Login/QLYLoginViewController.h"
#include "Quillory/PreProduction/QAMode/QLYQAModeHandler.h"
#include "Quillory/PreProduction/TestCycles/QLYTestCyclesViewController.h"
#include "Quillory/PreProduction/Toasts/QLYToastView.h"
#include "Quillory/PreProduction/Toasts/QLYToastViewController.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViewController.h"
#include "Quillory/PreProduction/Report/QLYReportIssueViewController.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotViewController.h"
#include "Quillory/PreProduction/Shake/QLYAccelerometerHandler.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/QLYScreenshot.h"
#include "Quillory/Shared/Model/Session/QLYCurrentSession.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Wiring/QLYModeManager.h"
#include "tests/Quillory/PreProduction/QAMode/QLYQAModeTestSupport.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Services/CameraRoll.h"
#include "Platform/Services/SystemSound.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Wiring/QLYLogger.h"
#include "tests/Quillory/PreProduction/Utility/QLYCameraRollTestSupport.h"
#include "tests/Quillory/Shared/Utility/QLYDebugLogCapture.h"
#include "tests/support/RecordLogReading.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace qly;
using namespace qlyqamodetest;
using base::Value;

// Counts the vibrations the handler plays.
class QLYCountingSounds : public sys::SystemSoundProvider {
public:
    // Other sounds are ignored. The cases use the count as proof that a trigger reached the report
    // road, since that road vibrates once per accepted trigger.
    void playSystemSound(sys::SystemSoundID sound) override {
        if (sound == sys::SystemSoundIDVibrate) ++vibrations;
    }
    int vibrations = 0;
};

// Settings whose login needs no screen, so that the SDK window stays free for the report.
std::shared_ptr<QLYSettings> screenlessSettings() {
    auto settings = qaSettings();
    // With a default user the login goes out at once, without the users list or the credentials
    // screen. Either screen would occupy the SDK window, and report triggers are ignored while
    // that window shows.
    settings->setDefaultUser(std::string("lead@example.com"));
    return settings;
}

// Builds the header value that HTTP Basic authentication expects, to compare with what the service
// received. For "a" and "b" it encodes "a:b" and gives "Basic YTpi"; with an empty password the
// colon still stays.
std::string basicAuthorization(const std::string& email, const std::string& password) {
    return "Basic " + base::base64Encode(email + ":" + password);
}

class QLYQAModeHandlerTest : public QAModeTest {
protected:
    // The counter is installed before a case can make a handler, so no vibration is missed.
    QLYQAModeHandlerTest() { sys::setSystemSoundProvider(sounds); }
    ~QLYQAModeHandlerTest() override {
        // The manager lets go of the handler before the window and the sound provider are reset.
        // The fixture's own handler and session references last a little longer, until the members
        // are destroyed after this body.
        manager->setModeHandler(nullptr);
        QLYWindowManager::reset();
        sys::setSystemSoundProvider(nullptr);
        // The shake hook is process-wide: it goes with the case.
        const auto& accelerometer = ui::Accelerometer::sharedAccelerometer();
        ui::Accelerometer::setDelegateSetterHook({});
        accelerometer->setAssociatedObject(QLYAccelerometerDelegateAssociationKey, nullptr);
        accelerometer->setDelegateDirectly(nullptr);
    }

    // The mode manager's start: the handler made, started and asked to log in.
    void startWith(const std::shared_ptr<QLYSettings>& settings) {
        // May be called again within a case: the new session's handler and session then replace
        // the ones held here. A failed ASSERT leaves only this helper, not the case that called
        // it.
        manager->startSessionWithSettings(settings);
        handler = std::dynamic_pointer_cast<QLYQAModeHandler>(manager->modeHandler());
        ASSERT_TRUE(handler);
        session = handler->currentSessionHandle();
        ASSERT_TRUE(session);
    }
    bool waitForIdentifyAnswer() {
        // The request count comes from the service and the users from the handler, so both
        // together mean that the answer was received and processed, not just that the question was
        // sent. The count must be exactly one, so this suits cases with a single identify.
        return waitFor([&] { return requestsTo(Endpoint::Identify) == 1 && handler->usersService()->users(); });
    }
    bool waitForLogins(size_t count) {
        // Counts all logins since the service started, so a second login is awaited with 2, not 1.
        // At least, rather than exactly, because several may arrive between two polls.
        return waitFor([&] { return requestsTo(Endpoint::Login) >= count; });
    }
    std::optional<std::string> lastLoginAuthorization() const {
        auto logins = qa.requests(Endpoint::Login);
        // The newest request is last. With no login yet the result is empty, which compares
        // unequal to any expected header.
        return logins.empty() ? std::nullopt : logins.back().header("Authorization");
    }

    // The records of the session's log file, oldest first.
    base::Value loggedRecords() const {
        // The file holds its records without enclosing brackets, so they are added here to parse
        // the whole as one JSON array, after the unused tail is cut off. A missing file becomes
        // "[]", and text that does not parse also gives an empty array, so callers wait for
        // records instead of reading once.
        auto bytes = base::FileManager::defaultManager()->contentsAtPath(session->fileManager()->logFile()->filePath());
        auto records = base::parseJSON("[" + testsupport::withoutUnusedLogTail(bytes.value_or("")) + "]");
        return records ? *records : Value::array();
    }
    std::vector<Value> loggedIssues() const {
        std::vector<Value> issues;
        for (const auto& record : loggedRecords())
            if (record.is_object() && base::stringFor(record, "group") == "ISSUE") issues.push_back(record);
        return issues;
    }

    static std::shared_ptr<QLYReportIssueViewController> shownReport() {
        auto window = QLYWindowManager::window();
        // A hidden window counts as no report, even if its root controller is still a report. A
        // window showing some other screen gives null through the cast.
        if (!window || window->isHidden()) return nullptr;
        return std::dynamic_pointer_cast<QLYReportIssueViewController>(window->rootViewController());
    }

    template <typename Screen>
    static std::shared_ptr<Screen> shownScreen() {
        auto window = QLYWindowManager::window();
        if (!window || window->isHidden()) return nullptr;
        auto root = window->rootViewController();
        // The root is tried first, then its direct children; deeper descendants are not searched.
        // Null means that the window is absent or hidden, or shows another screen.
        if (auto screen = std::dynamic_pointer_cast<Screen>(root)) return screen;
        // On a pad the screen sits in the card window's container.
        for (const auto& child : root ? root->childViewControllers() : std::vector<ui::ViewControllerPtr>{})
            if (auto screen = std::dynamic_pointer_cast<Screen>(child)) return screen;
        return nullptr;
    }

    // The text of the toast on screen, or of the next one waiting.
    std::optional<std::string> toastText() const {
        auto toasts = handler->toastViewController();
        // The visible toast wins over the queue, so a case can wait for a toast's text before it
        // has appeared. Cases that check the tag or tap the toast advance the clock first and take
        // visibleToast itself.
        auto toast = toasts->visibleToast()
                         ? toasts->visibleToast()
                         : (toasts->toastsToPresent().empty() ? nullptr : toasts->toastsToPresent().front());
        return toast ? toast->promptLabel()->text() : std::nullopt;
    }
    static void saveLogin(const std::string& email, const std::string& password) {
        // Called before startWith, so that the handler finds the saved login when it starts. The
        // ASSERT is allowed here because the helper returns void.
        ASSERT_TRUE(
            QLYFileManagerService::archiveLoginDescriptor(std::make_shared<QLYLoginDescriptor>(email, password)));
    }

    std::shared_ptr<QLYCountingSounds> sounds = std::make_shared<QLYCountingSounds>();
    std::shared_ptr<QLYModeManager> manager = std::make_shared<QLYModeManager>();
    // Null until startWith fills it; the session below likewise.
    std::shared_ptr<QLYQAModeHandler> handler;
    std::shared_ptr<QLYCurrentSession> session;
};

TEST_F(QLYQAModeHandlerTest, ADefaultUserLogsInAtOnceWithAnEmptyPasswordAndNothingSaved) {
    // The service offers a user to choose, yet the default user must win: the login goes out
    // without a list being shown.
    qa.setUsers(Value::array({{{"name", "Ann Tester"}, {"email", "ann@example.com"}}}));
    auto settings = qaSettings();
    settings->setDefaultUser(std::string("lead@example.com"));
    startWith(settings);
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(lastLoginAuthorization(), basicAuthorization("lead@example.com", ""));
    // Checked both through the service and directly on disk, so a leftover file that the service
    // does not report would still fail the case.
    EXPECT_FALSE(QLYFileManagerService::loginDescriptorAvailable());
    EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(QLYFileManagerService::loginDescriptorPath()));
}

TEST_F(QLYQAModeHandlerTest, LoginsHandedOverByTheScreensAreSavedThenSent) {
    startWith(qaSettings());
    // Called directly, as a login screen would through its delegate, so the case depends on no
    // screen.
    handler->loginToApplicationWithUserEmail("ann@example.com", "s3cret");
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(lastLoginAuthorization(), basicAuthorization("ann@example.com", "s3cret"));
    auto saved = QLYFileManagerService::unarchiveLoginDescriptor();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->userEmail(), "ann@example.com");
    EXPECT_EQ(saved->password(), "s3cret");

    handler->loginToApplicationUsingAnonymousUser();
    // The total is now two: the named login above and this anonymous one.
    ASSERT_TRUE(waitForLogins(2));
    EXPECT_EQ(lastLoginAuthorization(), basicAuthorization(QLYAnonymousUserEmail, ""));
    saved = QLYFileManagerService::unarchiveLoginDescriptor();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->userEmail(), QLYAnonymousUserEmail);
    EXPECT_EQ(saved->password(), "");
}

TEST_F(QLYQAModeHandlerTest, TheLoginAnswerStoresItsFiltersAndCyclesSetsTheLevelAndStartsPushing) {
    // One filter is on and one off, so the comparison below also catches values that were lost or
    // turned to a default.
    Value filters = {{"power", true}, {"networking", false}};
    qa.setDescriptor({{"status", "OK"},
                      {"bootstrap", {{"configuration", {{"logging_level", "WARNING"}, {"condition_filter", filters}}}}},
                      {"rv_test_cycles", Value::array({{{"name", "Sprint 4"}, {"id", 41}}})}});
    auto settings = qaSettings();
    settings->setDefaultUser(std::string("lead@example.com"));
    startWith(settings);
    // The raised threshold shows that the login answer has been handled, so it is the thing to
    // wait for; the level, filters and cycles are read only afterwards.
    ASSERT_TRUE(waitFor([&] { return session->logsWeightTreshold() == QLYCurrentSession::WeightThreshold; }));
    // The answer gives the level as the text "WARNING"; the session keeps it as a number.
    EXPECT_EQ(session->minimalLogLevel(), static_cast<std::uint32_t>(QLYLogLevelWarning));
    EXPECT_EQ(QLYFileManagerService::conditionFilters(), filters);
    auto cycles = QLYFileManagerService::testCycles();
    ASSERT_TRUE(cycles);
    ASSERT_EQ(cycles->size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<QLYTestCycle>(cycles->front())->name(), "Sprint 4");
}

TEST_F(QLYQAModeHandlerTest, AStatusOutsideTheTableIsOnlyLogged) {
    startWith(qaSettings());
    // Capturing begins after the start, so that lines from the start itself do not disturb the
    // exact count below.
    qlytest::LogLines console;
    handler->currentSessionHandleFailedToLogin(std::string("MAINTENANCE"));
    handler->currentSessionHandleFailedToLogin(std::nullopt);
    auto lines = console.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("Quillory received login error: MAINTENANCE") != std::string::npos;
                            }),
              1);
    // Two calls, one line: the unknown status is logged and the absent one leaves no trace.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(QLYQAModeHandlerTest, TheUpdatePromptsInstallButtonOpensTheLinkWhenTheAppCan) {
    qa.setDescriptor({{"status", "OK"}, {"bootstrap", {{"update", {{"link", "https://builds.example/app"}}}}}});
    auto settings = qaSettings();
    settings->setDefaultUser(std::string("lead@example.com"));
    startWith(settings);
    auto& application = ui::Application::shared();
    // The alert appears only after the login answer has travelled back, so its button is polled
    // for by label.
    ASSERT_TRUE(waitFor([&] { return application.viewWithAccessibilityLabel("Install") != nullptr; }));
    EXPECT_EQ(handler->updateLink(), "https://builds.example/app");
    EXPECT_TRUE(application.viewWithAccessibilityLabel("No, thanks"));

    std::vector<std::string> opened;
    // The opener records the address and returns true, standing in for an app that can open it.
    // Nothing leaves the test.
    application.setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_TRUE(host.tap(application.viewWithAccessibilityLabel("Install")));
    host.advance(0.5);
    EXPECT_EQ(opened, std::vector<std::string>{"https://builds.example/app"});

    // "No, thanks", and an app that cannot open the link, open nothing.
    auto alert =
        std::make_shared<ui::AlertView>(std::string("Quillory"), std::nullopt, std::weak_ptr<ui::AlertViewDelegate>{},
                                        std::string("No, thanks"), std::vector<std::string>{"Install"});
    // Index 0 is the cancel button and 1 is "Install". The alert is passed only as an argument and
    // has no delegate of its own, so these direct calls are the whole effect.
    handler->clickedButtonAtIndex(*alert, 0);
    application.setURLOpener(nullptr);
    handler->clickedButtonAtIndex(*alert, 1);
    // Still the single entry from the tap above: neither call added one.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(QLYQAModeHandlerTest, AChosenTestCycleGoesToTheSessionAndTheReportComposer) {
    startWith(qaSettings());
    auto cycle = QLYTestCycle::testCycleWithName(std::string("Sprint 5"), Value(51));
    handler->didSelectTestCycle(cycle);
    ASSERT_TRUE(session->testCycle());
    EXPECT_EQ(session->testCycle()->name(), "Sprint 5");
    // Compares pointers: the composer must hold the very cycle that was chosen, so that a report
    // opened later carries it.
    EXPECT_EQ(handler->issueComposer()->selectedTestCycle(), cycle);
}

TEST_F(QLYQAModeHandlerTest, AnExceptionLoggedOnAnotherThreadBecomesOneCrashIssueWithAScreenshot) {
    startWith(qaSettings());
    // Kept from before the exception, so that the end of the case can tell whether the handler
    // swapped or filled it.
    auto reportComposer = handler->issueComposer();
    std::atomic<bool> done = false;
    std::thread logger([&] {
        // Posting is synchronous, so done becomes true only after the handler has finished with
        // the exception, its screenshot included.
        QLYPostNotificationNow(QLYExceptionLogNotification,
                               std::make_shared<QLYExceptionHolder>(base::Exception("Boom", "Bad state")));
        done = true;
    });
    // The capture the thread waits for runs on the main thread.
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    // Joined only once done is set. Joining earlier would block the main thread that has to take
    // the screenshot, and the two threads would wait for each other.
    logger.join();
    ASSERT_TRUE(waitFor([&] { return !loggedIssues().empty(); }));
    auto issues = loggedIssues();
    // Exactly one: the exception must not be reported a second time.
    ASSERT_EQ(issues.size(), 1u);
    const Value& data = issues[0]["data"];
    EXPECT_EQ(data["type"], "CRASH");
    // The name and the reason stand on separate lines, and only "Name:" is followed by a space.
    EXPECT_EQ(data["message"], "Name: Boom\nReason:Bad state");
    EXPECT_EQ(data["num_attachments"], 1) << data;
    EXPECT_TRUE(data.contains("debug_info")) << data;
    // The report road's composer is not the one used.
    EXPECT_EQ(handler->issueComposer(), reportComposer);
    EXPECT_TRUE(reportComposer->attachments().empty());
}

TEST_F(QLYQAModeHandlerTest, EveryReportTriggerReachesTheReportRoadUnlessAWindowShows) {
    // Before start there is no session: a trigger does nothing.
    auto early = QLYQAModeHandler::make();
    early->handleShowReportProblemScreen();
    EXPECT_EQ(sounds->vibrations, 0);
    // Released before the real start, so that the counts below come from the started handler
    // alone.
    early.reset();

    startWith(screenlessSettings());
    // Three ways in, one expected outcome: a single vibration, a full-screen report and a
    // screenshot ready for sketching.
    struct Trigger {
        const char* name;
        std::function<void()> fire;
    } triggers[] = {
        {"the facade's showReportScreen", [] { QLYLogger::showReportScreen(); }},
        {"the report notification",
         [] { base::NotificationCenter::defaultCenter().post(QLYShowQuilloryReportProblemScreenNotification); }},
        {"a shake",
         [&] {
             host.advance(0.2);
             host.shake();
             host.advance(0.3);
         }},
    };
    for (const auto& trigger : triggers) {
        // Taken anew in each round, so the check is for exactly one more vibration and a trigger
        // handled twice would fail.
        const int before = sounds->vibrations;
        trigger.fire();
        host.advance(0);
        EXPECT_EQ(sounds->vibrations, before + 1) << trigger.name;
        auto report = shownReport();
        ASSERT_TRUE(report) << trigger.name;
        EXPECT_EQ(QLYWindowManager::windowType(), QLYWindowTypeFullScreen) << trigger.name;
        EXPECT_TRUE(report->sketchController()) << trigger.name;
        // Closes the report before the next round; otherwise the next trigger would be ignored, as
        // the end of this case shows.
        QLYWindowManager::reset();
    }

    // While the SDK window shows anything, a trigger is ignored.
    QLYWindowManager::showControllerWithJumpInAnimation(std::make_shared<ui::ViewController>());
    ASSERT_TRUE(QLYWindowManager::isWindowDisplayed());
    const int before = sounds->vibrations;
    QLYLogger::showReportScreen();
    EXPECT_EQ(sounds->vibrations, before);
}

TEST_F(QLYQAModeHandlerTest, LoginFailuresShowTheirAccountToasts) {
    startWith(qaSettings());
    const std::string console = QLYHost::webConsoleUrl();
    // The tag tells which toast answers a tap. The three account failures carry 0, and only the
    // refused credentials carry the login error tag that leads back to the screens.
    struct Case {
        const char* status;
        std::string text;
        int tag;
    } cases[] = {
        {"APPLICATION_INACTIVE", "Quillory: Your account is inactive. Consult " + console + " for more information.",
         0},
        {"BAD_ENVIRONMENT",
         "Quillory: Your device has not been recognized. Consult " + console + " for more information.", 0},
        {"TOO_MANY_DEVICES",
         "Quillory: Your account exceeded number of allowed devices. Consult " + console + " for more information.", 0},
        // Without a saved login the address is missing.
        {"BAD_CREDENTIALS", "Quillory: Failed to login as (null).\nTap here to try again.",
         QLYQAModeHandler::loginErrorToastTag()},
    };
    for (const auto& c : cases) {
        handler->currentSessionHandleFailedToLogin(std::string(c.status));
        host.advance(0.1);
        auto toast = handler->toastViewController()->visibleToast();
        ASSERT_TRUE(toast) << c.status;
        EXPECT_EQ(toast->promptLabel()->text(), c.text) << c.status;
        EXPECT_EQ(toast->tag(), c.tag) << c.status;
        // Waits past the display time and the hiding, so the queue is idle and the next round sees
        // its own toast rather than the one before.
        host.advance(QLYToastViewController::DisplayTime + 1.5);
        EXPECT_FALSE(handler->toastViewController()->isBusy()) << c.status;
    }
    EXPECT_NE(QLYQAModeHandler::loginToastTag(), QLYQAModeHandler::loginErrorToastTag());
}

TEST_F(QLYQAModeHandlerTest, ASavedLoginWaitsForItsToastAndRunsWhenTheToastHidesByItself) {
    saveLogin("ann@example.com", "s3cret");
    startWith(qaSettings());
    ASSERT_TRUE(waitForIdentifyAnswer());
    host.advance(0.1);
    EXPECT_EQ(toastText(), "Logging in to Quillory as ann@example.com.\nTap here to change user.");
    EXPECT_EQ(handler->toastViewController()->visibleToast()->tag(), QLYQAModeHandler::loginToastTag());
    // While the toast stands the user may still change the account, so no login may have been sent
    // yet.
    EXPECT_EQ(requestsTo(Endpoint::Login), 0u);

    // Nobody taps: the toast runs out by itself, and that is what sends the saved login.
    host.advance(QLYToastViewController::DisplayTime + 1.5);
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(lastLoginAuthorization(), basicAuthorization("ann@example.com", "s3cret"));
}

TEST_F(QLYQAModeHandlerTest, ARefusedSavedLoginsToastNamesTheRefusedAddress) {
    saveLogin("ann@example.com", "stale");
    // Queued before the start, so that the first login to arrive is the one refused.
    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("BAD_CREDENTIALS"));
    startWith(qaSettings());
    ASSERT_TRUE(waitForIdentifyAnswer());
    host.advance(QLYToastViewController::DisplayTime + 2);  // the saved-login toast hides; its login runs
    // A refusal removes the saved login from disk. The toast checked below still names the
    // address, so the handler has to take it before the removal; otherwise the text would say
    // (null), as it does when nothing was saved.
    ASSERT_TRUE(waitFor([&] { return !QLYFileManagerService::loginDescriptorAvailable(); }));
    host.advance(0.6);
    auto toast = handler->toastViewController()->visibleToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->tag(), QLYQAModeHandler::loginErrorToastTag());
    EXPECT_EQ(toast->promptLabel()->text(), "Quillory: Failed to login as ann@example.com.\nTap here to try again.");
}

TEST_F(QLYQAModeHandlerTest, AnUpdateWithoutALinkShowsAToastThatTakesNoTaps) {
    // The update has a changelog but no link, so there is nothing to open: a toast takes the place
    // of the alert.
    qa.setDescriptor({{"status", "OK"}, {"bootstrap", {{"update", {{"changelog", "Fixes"}}}}}});
    auto settings = qaSettings();
    settings->setDefaultUser(std::string("lead@example.com"));
    startWith(settings);
    ASSERT_TRUE(waitFor([&] { return toastText().has_value(); }));
    host.advance(0.1);
    EXPECT_EQ(toastText(),
              "Your version 2.1 (210) is out of date. Please contact the development team to get a new version.");
    auto toast = handler->toastViewController()->visibleToast();
    ASSERT_TRUE(toast);
    // A tap could lead nowhere without a link, so the toast lets touches through.
    EXPECT_FALSE(toast->isUserInteractionEnabled());
    EXPECT_FALSE(handler->updateLink());
    EXPECT_FALSE(ui::Application::shared().viewWithAccessibilityLabel("Install"));
}

TEST_F(QLYQAModeHandlerTest, TheDoubleSlideHandlerExistsOnlyWhenAskedForAndLeadsToTheReportRoad) {
    startWith(qaSettings());
    // The setting is off in this first session; the second startWith below brings a new handler
    // with it on.
    EXPECT_FALSE(handler->panGestureHandler());

    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    // The window has to be key before the session starts, because the handler puts its recognizer
    // on the window it finds then.
    window->makeKeyAndVisible();
    auto settings = qaSettings();
    settings->setReportOnDoubleSlideEnabled(true);
    startWith(settings);
    ASSERT_TRUE(handler->panGestureHandler());
    EXPECT_EQ(handler->panGestureHandler()->currentView(), window);
    EXPECT_EQ(handler->panGestureHandler()->panGestureRecognizer()->view(), window);
    // Skips the touches and reports the slide directly; the vibration shows that it reached the
    // same road as the other triggers.
    handler->doubleSlideGestureHandlerDidSlide(*handler->panGestureHandler());
    EXPECT_EQ(sounds->vibrations, 1);
}

TEST_F(QLYQAModeHandlerTest, AFullComposerStillOpensTheReportButWithoutASketch) {
    startWith(screenlessSettings());
    auto composer = handler->issueComposer();
    // With a limit of one, the single small picture added next fills the composer.
    composer->setMaxNumberOfScreenshots(1);
    composer->addScreenshot(QLYScreenshot::screenshotWithImage(gfx::Image::make(4, 4), nullptr, gfx::Rect()));
    ASSERT_FALSE(composer->canAddScreenshot());
    handler->handleShowReportProblemScreen();
    auto report = shownReport();
    ASSERT_TRUE(report);
    // No room for another screenshot means nothing to sketch on, but the report itself must still
    // open, with the filled composer.
    EXPECT_FALSE(report->sketchController());
    EXPECT_EQ(report->issueComposer(), composer);
}

TEST_F(QLYQAModeHandlerTest, GalleryScreenshotsComeFromTheNewestSavedPhotoOrFallBackToTheLiveScreen) {
    auto settings = screenlessSettings();
    settings->setScreenShotsFromDoruvez(true);
    startWith(settings);
    auto roll = std::make_shared<qlycameraroll::ListedCameraRoll>();
    roll->photos = std::vector<sys::SavedPhoto>{{"/saved.png", 2, false}};
    // The photo is 30 pixels wide and the live screen 320, so the width alone tells which source
    // the picture came from.
    roll->data = {{"/saved.png", qlycameraroll::bluePhotoPNG(30)}};
    // Installed after the start and still used, so the handler has to look for the photo when the
    // trigger comes, not when the session begins.
    sys::setCameraRollProvider(roll);

    struct Case {
        const char* what;
        bool photo;
        int width;
    } cases[] = {{"a saved photo", true, 30}, {"an empty library: the live screen", false, 320}};
    for (const auto& c : cases) {
        // The second round empties the library. The trigger must then fall back to the live screen
        // instead of opening without a picture.
        if (!c.photo) roll->photos = std::vector<sys::SavedPhoto>{};
        handler->handleShowReportProblemScreen();
        auto report = shownReport();
        ASSERT_TRUE(report && report->sketchController()) << c.what;
        auto picture = report->sketchController()->screenshot();
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->pixelWidth(), c.width) << c.what;
        QLYWindowManager::reset();
    }
    // The provider belongs to the process, so it is removed before the next case.
    sys::setCameraRollProvider(nullptr);
}

TEST_F(QLYQAModeHandlerTest, TheIdentifyAnswerChoosesTheUsersListOrTheCredentialsScreen) {
    struct Case {
        const char* what;
        Value users;
        bool list;
    } cases[] = {
        {"two users",
         Value::array({{{"name", "Ada Tester"}, {"email", "ada@example.com"}},
                       {{"name", "Bo Tester"}, {"email", "bo@example.com"}}}),
         true},
        {"an empty list", Value::array(), false},
        {"no list", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qa.setUsers(c.users);
        // The service counts across all rounds, so each round waits for one more identify than it
        // began with.
        const size_t identifies = requestsTo(Endpoint::Identify);
        startWith(qaSettings());
        ASSERT_TRUE(waitFor(
            [&] { return requestsTo(Endpoint::Identify) > identifies && QLYWindowManager::isWindowDisplayed(); }));
        auto users = shownScreen<QLYUsersTableViewController>();
        auto credentials = shownScreen<QLYLoginViewController>();
        EXPECT_EQ(static_cast<bool>(users), c.list);
        EXPECT_EQ(static_cast<bool>(credentials), !c.list);
        auto delegate = users ? users->delegate() : credentials ? credentials->delegate() : nullptr;
        // The handler has several bases, so its address as a delegate can differ from its own; the
        // cast makes the two pointers comparable.
        EXPECT_EQ(delegate.get(), static_cast<QLYLoginViewControllerDelegate*>(handler.get()));
        if (users) EXPECT_EQ(users->usersArray().size(), 2u);
        if (credentials) EXPECT_EQ(credentials->applicationVersion(), "2.1 (210)");
        // Without this the next round would find the window displayed at once and check the old
        // screen.
        QLYWindowManager::reset();
    }
}

TEST_F(QLYQAModeHandlerTest, TappingTheSavedLoginToastOpensTheUsersListAndNoLoginFollows) {
    saveLogin("ann@example.com", "s3cret");
    startWith(qaSettings());
    ASSERT_TRUE(waitForIdentifyAnswer());
    host.advance(0.6);
    auto toast = handler->toastViewController()->visibleToast();
    ASSERT_TRUE(toast);
    ASSERT_TRUE(host.tap(toast));
    // Longer than the toast would have stood by itself, so a login started by its hiding would
    // have had time to show.
    host.advance(QLYToastViewController::DisplayTime + 1.5);
    auto users = shownScreen<QLYUsersTableViewController>();
    ASSERT_TRUE(users);
    ASSERT_TRUE(users->loginDescriptor());
    // The list receives the saved login, so it can offer the earlier user.
    EXPECT_EQ(users->loginDescriptor()->userEmail(), "ann@example.com");
    host.advance(1);
    EXPECT_EQ(requestsTo(Endpoint::Login), 0u);
}

TEST_F(QLYQAModeHandlerTest, ABadCredentialsToastTappedStartsTheScreensAgain) {
    // With no users list the identify answer leads to the credentials screen, the one expected
    // again at the end.
    qa.setUsers(nullptr);
    auto settings = qaSettings();
    startWith(settings);
    ASSERT_TRUE(waitFor([&] { return QLYWindowManager::isWindowDisplayed(); }));
    handler->loginToApplicationWithUserEmail("ann@example.com", "wrong");
    // Closes the first login screen, so the one found at the end can only come from the tap.
    QLYWindowManager::reset();
    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("BAD_CREDENTIALS"));
    ASSERT_TRUE(waitFor([&] { return toastText().has_value(); }));
    host.advance(0.6);
    auto toast = handler->toastViewController()->visibleToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->tag(), QLYQAModeHandler::loginErrorToastTag());
    ASSERT_TRUE(host.tap(toast));
    host.advance(1);
    EXPECT_TRUE(shownScreen<QLYLoginViewController>());
}

TEST_F(QLYQAModeHandlerTest, AnIdentifyThatFindsNoServiceIsSentAgainAndTheLoginFollowsOnceItAnswers) {
    // First no service listens at the address, then it fails with a 500 page, then it answers.
    std::string closedAddress;
    {
        // A service is started just to get an address and ends with this block, so nothing listens
        // there afterwards.
        peers::LocalQAService gone;
        closedAddress = gone.serverURL();
    }
    QLYHost::setHostUrl(closedAddress);
    // Queued on the working service, so the first attempt, which goes to the closed address, does
    // not use it up; the second attempt meets it.
    qa.enqueue(Endpoint::Identify, peers::LocalQAService::serverErrorPage());
    startWith(screenlessSettings());
    ASSERT_TRUE(waitFor([&] { return handler->identifyRetryTimer() != nullptr; }));
    // The first failure schedules the retry 60 seconds ahead by the virtual clock, and the next
    // one 120.
    EXPECT_DOUBLE_EQ(handler->identifyRetryTimer()->fireDate() - base::Clock::now(), 60.0);
    EXPECT_EQ(requestsTo(Endpoint::Identify), 0u);

    // The address changes between attempts, so the retry has to read it when it sends, not reuse
    // the first one.
    QLYHost::setHostUrl(qa.serverURL());
    host.advance(60.0);
    ASSERT_TRUE(waitFor([&] { return requestsTo(Endpoint::Identify) == 1 && handler->identifyRetryTimer(); }));
    EXPECT_DOUBLE_EQ(handler->identifyRetryTimer()->fireDate() - base::Clock::now(), 120.0);
    EXPECT_EQ(requestsTo(Endpoint::Login), 0u);

    host.advance(120.0);
    ASSERT_TRUE(waitForLogins(1));
    // Two of the three attempts reached this service: the one answered with the error page and the
    // one that succeeded.
    EXPECT_EQ(requestsTo(Endpoint::Identify), 2u);
    EXPECT_EQ(lastLoginAuthorization(), basicAuthorization("lead@example.com", ""));
    EXPECT_FALSE(handler->identifyRetryTimer());
}

TEST_F(QLYQAModeHandlerTest, TheTestingServiceShowsTheCycleListWithTheUpdateAlertOrTheOfflineScreenAfterAFailure) {
    auto settings = qaSettings();
    settings->setWithRovik(true);
    settings->setDefaultUser(std::string("lead@example.com"));
    // The answer carries both an update and two cycles, so the alert and the list have to appear
    // together without one replacing the other.
    qa.setDescriptor(
        {{"status", "OK"},
         {"bootstrap", {{"update", {{"link", "https://builds.example/app"}}}}},
         {"rv_test_cycles", Value::array({{{"name", "Sprint 4"}, {"id", 41}}, {{"name", "Sprint 5"}, {"id", 51}}})}});
    startWith(settings);
    auto& application = ui::Application::shared();
    ASSERT_TRUE(waitFor([&] { return application.viewWithAccessibilityLabel("Install") != nullptr; }));
    auto list = shownScreen<QLYTestCyclesViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->testCycles().size(), 2u);
    // The alert is the top window, over the list, and takes the taps where the two overlap.
    host.advance(1);
    std::vector<ui::WindowPtr> shown;
    for (const auto& window : application.windows())
        if (!window->isHidden()) shown.push_back(window);
    auto install = application.viewWithAccessibilityLabel("Install");
    ASSERT_TRUE(install && install->window());
    ASSERT_FALSE(shown.empty());
    // The last visible window is the front one. The level is compared as well, so that the alert
    // stays above the SDK window by more than the order in which they were shown.
    EXPECT_EQ(shown.back(), install->window());
    EXPECT_GT(install->window()->windowLevel(), QLYWindowManager::window()->windowLevel());
    std::vector<std::string> opened;
    application.setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_TRUE(host.tap(install));
    host.advance(0.5);
    EXPECT_EQ(opened, std::vector<std::string>{"https://builds.example/app"});
    application.setURLOpener(nullptr);
    EXPECT_EQ(list->testCyclesDelegate.get(), static_cast<QLYTestCyclesViewControllerDelegate*>(handler.get()));
    // Clears the list, so the screen found next must have been opened by the failure.
    QLYWindowManager::reset();

    // A failed identify: its status is handled, then the cycle is typed in offline.
    handler->loginFailedWithError(std::string("APPLICATION_INACTIVE"));
    auto offline = shownScreen<QLYOfflineTestCycleViewController>();
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->testCyclesDelegate().get(), static_cast<QLYTestCyclesViewControllerDelegate*>(handler.get()));
    host.advance(0.6);
    ASSERT_TRUE(toastText());
    EXPECT_NE(toastText()->find("Your account is inactive"), std::string::npos);
}

}  // namespace
