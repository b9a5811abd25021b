// The QA UI handlers' login and test-cycle screens with fakes around them: what each screen is
// given (the stored login, the reset service on the endpoint provider, the delegates), where the
// testing service's choices go, and the market handler that shows nothing and only keeps what it
// is given.

#include "Norvella/Model/Session/QRNEndpointProviding.h"
#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNResetPasscodeService.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/Services/Session/QRNOldSession.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNBaseCredentialsView.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewController.h"
#include "Norvella/UI/Presentation/ErrorPopup/QRNScreenshotAnimation.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNQuickLoginViewController.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueView.h"
#include "Norvella/UI/Reporting/ScreenshotPreview/QRNScreenShotFullScreenViewController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/TextView.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/Presentation/LoginScreensTestSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qrn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The UI connection as the handlers see it: the choices of the test-cycle screens and the attempts
// of the login screens.
class UIHandlerScreensDelegate : public base::Object,
                                 public QRNUIHandlingDelegate,
                                 public QRNLoginViewControllerDelegate {
public:
    // Keeps only the name. A null cycle and a cycle without a name both leave "(null)", so such a
    // call still shows up as an entry and can't be mistaken for no call.
    void testCycleSelected(const std::shared_ptr<QRNTestCycle>& testCycle) override {
        selected.push_back(testCycle && testCycle->name ? *testCycle->name : std::string("(null)"));
    }
    // The attempts go nowhere: the tests only check that a screen holds this object as its login
    // delegate, so nothing has to be recorded here.
    void attemptToLoginWithEmail(const base::ObjectPtr&, const std::optional<std::string>&,
                                 const std::optional<std::string>&) override {}
    void credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(const base::ObjectPtr&) override {}
    // Names in the order the choices came in. The object lives as long as the test, so a test that
    // loops over cases has to clear this itself.
    std::vector<std::string> selected;
};

// Only the test-cycle half: the login screens then have no one to hand an attempt to.
class UIHandlerScreensCycleOnlyDelegate : public base::Object, public QRNUIHandlingDelegate {};

// Gives the same path for every name. The tests compare the provider by identity and never look at
// the path.
class UIHandlerScreensEndpoints : public QRNEndpointProviding {
public:
    std::optional<std::string> endpointForName(const std::string&) const override {
        return std::string("/device/reset");
    }
};

// Handler is the class the injector gives out for QRNUIHandling, so one module serves both the
// plain handler and the testing-service one.
template <typename Handler>
class UIHandlerScreensModule : public logintest::LoginScreensModule {
public:
    using LoginScreensModule::LoginScreensModule;
    void configure() override {
        LoginScreensModule::configure();
        bindClassToProtocol<Handler, QRNUIHandling>();
        // The test-cycle choices are checked on both composers of an injected handler, so both are
        // registered next to it.
        registerSingleton<QRNBugIssueComposer>();
        registerSingleton<QRNFeedbackIssueComposer>();
    }
};

class QRNUIHandlerScreensTest : public logintest::LoginScreensTest {
protected:
    // Puts a fresh module in use, asks it for the handler by protocol and gives it the fixture's
    // delegate. Each call brings a new window manager with an empty call list, which is why the
    // looping tests can expect the same short list on every pass. The settings are the same object
    // throughout.
    template <typename Handler = QRNRovikUIHandler>
    std::shared_ptr<Handler> build() {
        use(std::make_shared<UIHandlerScreensModule<Handler>>(settings));
        auto handler = std::dynamic_pointer_cast<Handler>(injector->getObject<QRNUIHandling>());
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // function that returns one. Callers may therefore get null after a failure.
        EXPECT_TRUE(handler);
        if (handler) handler->setDelegate(delegate);
        return handler;
    }
    // Belongs to the module now in use. Ask again after another build() rather than keeping the
    // reference.
    std::vector<std::string>& windowCalls() { return module->windowManager->calls; }
    // The window's root screen as a T, or null when there is no root or it is of another class.
    // The tests therefore use it both to fetch a screen and to check its kind.
    template <typename T>
    std::shared_ptr<T> shown() const {
        return std::dynamic_pointer_cast<T>(module->windowManager->root());
    }
    // The order matters: the choice test picks row 1 and expects "Regression".
    static std::vector<std::shared_ptr<QRNTestCycle>> cycles() {
        return {std::make_shared<QRNTestCycle>(std::string("Smoke"), base::Value(31)),
                std::make_shared<QRNTestCycle>(std::string("Regression"), base::Value(32))};
    }

    // Owned here for the whole test, since the login screens hold their delegate weakly and would
    // otherwise find it gone.
    std::shared_ptr<UIHandlerScreensDelegate> delegate = std::make_shared<UIHandlerScreensDelegate>();
};

TEST_F(QRNUIHandlerScreensTest, TheLoginScreensGetTheStoredLoginTheResetServiceAndTheLoginDelegate) {
    // The empty pass comes first, then the stored one. Each pass builds its own handler, so the
    // second can't show leftovers of the first one's screens.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a login stored" : "nothing stored");
        auto handler = build<QRNUIHandler>();
        ASSERT_TRUE(handler && handler->fileManagerService);
        if (stored) {
            ASSERT_TRUE(archiveLoginDescriptor(*handler->fileManagerService,
                                               std::make_shared<QRNLoginDescriptor>("kept@example.org", "secret")));
        } else {
            // Clears the store explicitly, so that the empty pass doesn't depend on what the
            // storage held before.
            removeLoginDescriptor(*handler->fileManagerService);
        }
        auto endpoints = std::make_shared<UIHandlerScreensEndpoints>();
        // Set before the login screen is asked for, because the form's reset service is expected
        // to carry this very provider.
        handler->setEndpointProvider(endpoints);

        handler->showLoginScreen();
        auto form = shown<QRNCredentialsLoginViewController>();
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->windowManager) << "made by the object factory";
        // The handler was given the object as a QRNUIHandlingDelegate, while the form wants the
        // login interface. The same object has both, so the cast pointer must be equal.
        EXPECT_EQ(form->delegate.lock(), std::dynamic_pointer_cast<QRNLoginViewControllerDelegate>(delegate));
        ASSERT_TRUE(form->resetPasscodeService);
        EXPECT_EQ(form->resetPasscodeService->endpointProvider(), endpoints);
        // With no stored login the fields are empty strings; with one, both the address and the
        // password are filled in.
        EXPECT_EQ(form->loginView()->loginTextField()->text(), stored ? "kept@example.org" : "");
        EXPECT_EQ(form->loginView()->passwordTextField()->text(), stored ? "secret" : "");

        const std::vector<std::shared_ptr<QRNUserDataModel>> users = {
            std::make_shared<QRNUserDataModel>(base::Value{{"name", "Ann Tester"}, {"email", "ann@example.org"}})};
        handler->showLoginTableViewWithUsers(users);
        auto list = shown<QRNQuickLoginViewController>();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->windowManager);
        EXPECT_EQ(list->delegate.lock(), std::dynamic_pointer_cast<QRNLoginViewControllerDelegate>(delegate));
        ASSERT_EQ(list->users().size(), 1u);
        EXPECT_EQ(list->users()[0]->userEmail, "ann@example.org");
        // The quick list gets a null descriptor when nothing is stored. This is an ASSERT because
        // the next check dereferences the descriptor in the stored pass.
        ASSERT_EQ(list->loginDescriptor != nullptr, stored);
        if (stored) {
            EXPECT_EQ(list->loginDescriptor->userEmail(), "kept@example.org");
        }

        // Neither asks whether a window is up: the list took the form's place.
        EXPECT_THAT(windowCalls(),
                    ElementsAre("jump in QRNCredentialsLoginViewController", "jump in QRNQuickLoginViewController"));
    }
}

// The delegate given here has no login interface, so casting it to one yields null, and the form
// must work with an empty delegate.
TEST_F(QRNUIHandlerScreensTest, ADelegateThatTakesNoLoginsLeavesTheScreensWithoutOne) {
    auto handler = build<QRNUIHandler>();
    auto cyclesOnly = std::make_shared<UIHandlerScreensCycleOnlyDelegate>();
    // Replaces the fixture's delegate that build() has set. The local pointer keeps the new one
    // alive, so an empty form delegate can't be explained by the object having died.
    handler->setDelegate(cyclesOnly);
    handler->showLoginScreen();
    auto form = shown<QRNCredentialsLoginViewController>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->delegate.lock());
    // Both fields are filled, so the tap on the button carries a complete login and not an empty
    // one.
    form->loginView()->loginTextField()->setText("tester@example.org");
    form->loginView()->passwordTextField()->setText("secret");
    form->loginView()->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(shown<QRNCredentialsLoginViewController>(), form) << "the tap goes nowhere and nothing breaks";
}

TEST_F(QRNUIHandlerScreensTest, OnlyTheTestingServiceHandlerShowsTestCyclesAndNeverAnEmptyList) {
    // The plain handler takes both requests and leaves the window alone, even though the list it
    // is given has two cycles.
    auto plain = build<QRNUIHandler>();
    plain->showTestCyclesScreen(cycles());
    plain->showOfflineTestCycleScreen();
    EXPECT_THAT(windowCalls(), IsEmpty());

    auto rovik = build<QRNRovikUIHandler>();
    // An empty list opens no window for the testing-service handler either, so the first entry in
    // the call list below comes from the login screen.
    rovik->showTestCyclesScreen({});
    EXPECT_THAT(windowCalls(), IsEmpty());
    rovik->showLoginScreen();
    rovik->showTestCyclesScreen(cycles());
    EXPECT_THAT(windowCalls(),
                ElementsAre("jump in QRNCredentialsLoginViewController", "jump in QRNTestCyclesViewController"))
        << "the list goes over a screen already shown";
    auto list = shown<QRNTestCyclesViewController>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->windowManager);
    EXPECT_EQ(list->testCycles.size(), 2u);
    // The handler makes itself the delegate of the list, and of the offline screen below. A choice
    // thus passes through it first, which lets it update the composers and close the window before
    // or after telling its own delegate.
    EXPECT_EQ(list->testCyclesDelegate, std::dynamic_pointer_cast<QRNTestCyclesViewControllerDelegate>(rovik));

    rovik->showOfflineTestCycleScreen();
    auto offline = shown<QRNOfflineTestCycleViewController>();
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->windowManager);
    EXPECT_EQ(offline->delegate.lock(), std::dynamic_pointer_cast<QRNOfflineTestCycleViewControllerDelegate>(rovik));
}

TEST_F(QRNUIHandlerScreensTest, ATestCycleChoiceReachesTheDelegateAndOnlyAListedOneTheReportWindow) {
    // The three ways a test-cycle screen can end. A pick from the list reaches the delegate and
    // both composers, a typed cycle reaches only the delegate, and a cancel reaches neither.
    enum How { FromTheList, TypedOffline, OfflineCancelled };
    struct Case {
        const char* label;
        How how;
        std::vector<std::string> selected;
        const char* composersName;  // the report window's cycle afterwards
        // The last call on the window manager: a choice leaves with "move out", a cancel with
        // "dismiss".
        const char* closing;
    } cases[] = {
        {"picked from the list", FromTheList, {"Regression"}, "Regression", "move out"},
        {"typed offline", TypedOffline, {"Typed"}, "Earlier", "move out"},
        {"offline cancelled", OfflineCancelled, {}, "Earlier", "dismiss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The delegate outlives the pass, so without this the names of the earlier cases would be
        // compared too.
        delegate->selected.clear();
        auto handler = build<QRNRovikUIHandler>();
        ASSERT_TRUE(handler->bugComposer && handler->feedbackComposer);
        // Both composers start with a cycle of their own. That way "left as it was" reads as
        // "Earlier" and differs from a composer that was emptied.
        auto earlier = std::make_shared<QRNTestCycle>(std::string("Earlier"), base::Value(1));
        handler->bugComposer->setSelectedTestCycle(earlier);
        handler->feedbackComposer->setSelectedTestCycle(earlier);
        if (c.how == FromTheList) {
            handler->showTestCyclesScreen(cycles());
            auto list = shown<QRNTestCyclesViewController>();
            ASSERT_TRUE(list);
            // Row 1 of section 0 is the second of the two cycles, "Regression".
            list->didSelectRowAtIndexPath(*list->contentView()->tableView(), ui::IndexPath::forRow(1, 0));
        } else {
            handler->showOfflineTestCycleScreen();
            auto offline = shown<QRNOfflineTestCycleViewController>();
            ASSERT_TRUE(offline);
            if (c.how == TypedOffline) {
                // Calls the handler's callback directly in place of typing into the screen, so
                // this case covers what the handler does with the cycle and not how the screen
                // reads its fields.
                handler->offlineTestCycleViewControllerDidSelectTestCycle(
                    *offline, std::make_shared<QRNTestCycle>(std::string("Typed"), base::Value(7)));
            } else {
                offline->didTapCancelButton();
            }
        }
        EXPECT_EQ(delegate->selected, c.selected);
        ASSERT_TRUE(handler->bugComposer->selectedTestCycle());
        EXPECT_EQ(handler->bugComposer->selectedTestCycle()->name, c.composersName);
        ASSERT_TRUE(handler->feedbackComposer->selectedTestCycle());
        EXPECT_EQ(handler->feedbackComposer->selectedTestCycle()->name, c.composersName);
        // One call to show the screen and one to close it. A second closing call would make it
        // three.
        ASSERT_EQ(windowCalls().size(), 2u);
        EXPECT_EQ(windowCalls().back(), c.closing);
        EXPECT_FALSE(module->windowManager->isWindowDisplayed());
    }
}

TEST_F(QRNUIHandlerScreensTest, AReportKindThatIsOffShowsNothingAndWritesOneLineForIt) {
    auto handler = build<QRNUIHandler>();
    // Swapped in after the injector has filled the handler, so only the feedback kind is off.
    handler->feedbackComposer = std::make_shared<QRNDisabledIssueComposer>();
    // The environment belongs to the whole process, so the former value is kept and put back
    // below. The optional tells a variable that was unset from one that was set, and each is
    // restored its own way.
    const auto previous = base::environmentVariable("QRN_DEBUG");
    base::setEnvironmentVariable("QRN_DEBUG", "YES");
    // Capturing starts just before the request and ends with GetCapturedStderr(), so the text
    // holds only what the request wrote.
    testing::internal::CaptureStderr();
    handler->showReportFeedbackScreen();
    const std::string written = testing::internal::GetCapturedStderr();
    if (previous)
        base::setEnvironmentVariable("QRN_DEBUG", *previous);
    else
        base::unsetEnvironmentVariable("QRN_DEBUG");
    // The whole text is compared, so an additional line or a missing line break fails too.
    EXPECT_EQ(written,
              "[QRN]Show report feedback handling!\n"
              "[QRN]The report kind is switched off; nothing is shown\n");
    EXPECT_THAT(windowCalls(), IsEmpty());
    EXPECT_FALSE(handler->feedbackComposer->isActive());
}

// Uses no fixture: this handler is made directly, without injector, module or window manager.
TEST(QRNHeadlessUIHandler, ShowsNothingAndKeepsWhatItIsGiven) {
    auto handler = std::make_shared<QRNHeadlessUIHandler>();
    auto delegate = std::make_shared<UIHandlerScreensDelegate>();
    auto message = std::make_shared<QRNWelcomeMessage>();
    auto endpoints = std::make_shared<UIHandlerScreensEndpoints>();
    handler->setDelegate(delegate);
    handler->setWelcomeMessage(message);
    handler->setEndpointProvider(endpoints);
    EXPECT_EQ(handler->delegate(), delegate);
    EXPECT_EQ(handler->welcomeMessage(), message);
    EXPECT_EQ(handler->endpointProvider(), endpoints);

    // Counted before and compared after, so windows left by other tests don't matter.
    const size_t windows = ui::Application::shared().windows().size();
    handler->showLoginScreen();
    handler->showLoginTableViewWithUsers({std::make_shared<QRNUserDataModel>(base::Value{{"email", "a@example.org"}})});
    // A list with a cycle in it, since another handler shows nothing for an empty one and that
    // would prove little here.
    handler->showTestCyclesScreen({std::make_shared<QRNTestCycle>(std::string("Smoke"), base::Value(1))});
    handler->showOfflineTestCycleScreen();
    handler->showTutorialIfNecessary();
    handler->showReportProblemScreen();
    handler->showReportFeedbackScreen();
    handler->showReportBugScreen();
    EXPECT_EQ(ui::Application::shared().windows().size(), windows);
    EXPECT_TRUE(delegate->selected.empty());

    // This was the only owning pointer, so a handler that held the delegate strongly would still
    // return it on the next line.
    delegate.reset();
    EXPECT_FALSE(handler->delegate()) << "the delegate is held weakly";
}

}  // namespace
