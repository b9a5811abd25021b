// The credentials login screen: the fields prefilled from the saved login, when Login is enabled,
// what Login, Anonymous Login and the return keys hand over, the field backgrounds, the layout in
// both orientations, and the version strip of the users list.

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Quillory/PreProduction/Login/QLYLoginViewController.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"
#include "tests/Quillory/PreProduction/Login/QLYLoginScreensTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qly;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// These tests run the login controller inside the SDK window of a headless host and act on it by
// taps and typed keys. The base fixture's show() moves the virtual clock on a second, so the
// jump-in is over before a test touches the screen. What a login hands over is read from the
// recording delegate's attempts, and shown() turns null once the window is gone or hidden. The
// layout tests at the end use a fixture of their own, because the device must be built in the
// right orientation.
class QLYLoginScreenTest : public qlylogintest::QLYScreenTest {
protected:
    std::shared_ptr<QLYLoginViewController> showLogin(std::shared_ptr<QLYLoginDescriptor> saved = nullptr) {
        auto screen = std::make_shared<QLYLoginViewController>("1.2 (34)", std::move(saved));
        screen->setDelegate(delegate);
        show(screen);
        return screen;
    }
    // The reference doesn't keep the view alive, so the caller must hold on to the screen while
    // using it.
    static QLYDefaultLoginContentView& content(QLYLoginViewController& screen) {
        auto view = std::dynamic_pointer_cast<QLYDefaultLoginView>(screen.view());
        EXPECT_TRUE(view);
        return *view->loginContentView();
    }
};

TEST_F(QLYLoginScreenTest, TheSavedLoginFillsTheFieldsAndLoginWaitsForBoth) {
    struct Case {
        const char* what;
        std::shared_ptr<QLYLoginDescriptor> saved;
        std::string email, password;
        bool loginEnabled;
    };
    // The third row is the telling one: the anonymous address fills the email field, but its empty
    // password keeps Login disabled, so one filled field isn't enough.
    const Case cases[] = {
        {"no saved login", nullptr, "", "", false},
        {"a saved login", std::make_shared<QLYLoginDescriptor>("ada@example.org", "secret"), "ada@example.org",
         "secret", true},
        {"the anonymous one", std::make_shared<QLYLoginDescriptor>(QLYAnonymousUserEmail, ""), QLYAnonymousUserEmail,
         "", false},
    };
    // Each row shows a fresh screen in place of the one before, without a window reset in between;
    // the trace puts the row's name into any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = showLogin(c.saved);
        auto* view = screen->loginView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->emailTextField()->text(), c.email);
        EXPECT_EQ(view->passTextField()->text(), c.password);
        EXPECT_TRUE(view->passTextField()->isSecureTextEntry());
        EXPECT_FALSE(view->emailTextField()->isSecureTextEntry());
        EXPECT_EQ(view->loginButton()->isEnabled(), c.loginEnabled);
        EXPECT_TRUE(view->anonymousLoginButton()->isEnabled());
        EXPECT_EQ(content(*screen).appVersionValueLabel()->text(), "1.2 (34)");
    }
}

TEST_F(QLYLoginScreenTest, TypingEnablesLoginWhichHandsOverTheTextsAsTypedAndClosesTheWindow) {
    auto screen = showLogin();
    auto* view = screen->loginView();
    // Typed text goes to the field that has the focus, so each field is tapped before typing.
    ASSERT_TRUE(host.tap(view->emailTextField()));
    ASSERT_TRUE(host.typeText(" "));
    EXPECT_FALSE(view->loginButton()->isEnabled());
    ASSERT_TRUE(host.tap(view->passTextField()));
    ASSERT_TRUE(host.typeText(" "));
    EXPECT_TRUE(view->loginButton()->isEnabled()) << "spaces are text: nothing is trimmed";
    // Deleting the only space empties the password again, which proves that the button follows
    // removals as well as insertions. It also leaves the field empty, so the next keys make
    // exactly "pw".
    ASSERT_TRUE(host.deleteBackward());
    EXPECT_FALSE(view->loginButton()->isEnabled());
    ASSERT_TRUE(host.typeText("pw"));

    auto login = view->loginButton();
    ASSERT_TRUE(host.tap(login));
    // The recorder puts quotes round both texts, which makes the single space of the email
    // visible.
    EXPECT_THAT(delegate->attempts, ElementsAre("' ' / 'pw'"));
    EXPECT_FALSE(host.application().firstResponder()) << "the keyboard closes";
    // shown() advances the clock by a second first, so the closing animation has ended when the
    // window is read. The delegate only records and never answers, so the closing can't depend on
    // a reply.
    EXPECT_FALSE(shown()) << "the window closes whatever the server will answer";
}

TEST_F(QLYLoginScreenTest, AnonymousLoginIsAlwaysThereAndTheWindowClosesWithoutADelegateToo) {
    auto screen = showLogin(std::make_shared<QLYLoginDescriptor>("ada@example.org", "secret"));
    // Both buttons are found by what they say, as tours and screen readers find them.
    EXPECT_EQ(screen->view()->viewWithAccessibilityLabel("Login"), screen->loginView()->loginButton());
    auto anonymous = screen->view()->viewWithAccessibilityLabel("Anonymous Login");
    ASSERT_EQ(anonymous, screen->loginView()->anonymousLoginButton());
    // Both fields hold a complete saved login here, yet the one recorded attempt is the anonymous
    // one.
    ASSERT_TRUE(host.tap(anonymous));
    EXPECT_THAT(delegate->attempts, ElementsAre("anonymous"));
    EXPECT_FALSE(shown());

    delegate.reset();
    // Built directly instead of through showLogin(), so that setDelegate() is never called. Both
    // saved texts are present, which makes Login enabled and the tap effective.
    auto orphan = std::make_shared<QLYLoginViewController>("1.2", std::make_shared<QLYLoginDescriptor>("a@b.c", "d"));
    show(orphan);
    ASSERT_TRUE(host.tap(orphan->loginView()->loginButton()));
    EXPECT_FALSE(shown());
}

TEST_F(QLYLoginScreenTest, ReturnMovesFromTheEmailToThePasswordWhichLogsInWhateverTheButtonSays) {
    auto screen = showLogin();
    auto* view = screen->loginView();
    ASSERT_TRUE(host.tap(view->emailTextField()));
    // The newline stands for the return key. In the email field it only moves the focus: no
    // attempt is recorded and the window stays.
    ASSERT_TRUE(host.typeText("ada\n"));
    EXPECT_THAT(delegate->attempts, IsEmpty());
    EXPECT_TRUE(view->passTextField()->isFirstResponder());
    ASSERT_TRUE(shown());

    // A second screen starts with an empty email again. Its Login button is therefore disabled,
    // and the return key in the password field is the only way the attempt below can come about.
    auto again = showLogin();
    auto password = again->loginView()->passTextField();
    ASSERT_TRUE(host.tap(password));
    ASSERT_TRUE(host.typeText("pw\n"));
    // Exactly one entry also shows that the first half of the test added nothing.
    EXPECT_THAT(delegate->attempts, ElementsAre("'' / 'pw'")) << "an empty address still logs in";
    EXPECT_FALSE(password->isFirstResponder());
    EXPECT_FALSE(shown());
}

TEST_F(QLYLoginScreenTest, AFieldIsWhiteWhileEditedAndAfterwardsOnlyWhileItHoldsText) {
    auto screen = showLogin();
    auto email = screen->loginView()->emailTextField();
    auto password = screen->loginView()->passTextField();
    ASSERT_TRUE(host.tap(email));
    // Checked before anything is typed, so the white comes from editing alone and not from text.
    EXPECT_EQ(email->backgroundColor(), gfx::Color::whiteColor());
    ASSERT_TRUE(host.typeText("ada"));
    ASSERT_TRUE(host.tap(password));
    EXPECT_EQ(email->backgroundColor(), gfx::Color::whiteColor()) << "it holds text";
    EXPECT_EQ(password->backgroundColor(), gfx::Color::whiteColor());
    // A touch on the card outside the fields closes the keyboard.
    auto& card = content(*screen);
    // The point is given in the card's coordinates and converted, since the host taps in screen
    // coordinates. It has to stay clear of every control: if the layout put one there, the tap
    // would reach that control instead of the bare card.
    ASSERT_TRUE(host.tap(card.convertPointToScreen({30, 40})));
    EXPECT_FALSE(password->isFirstResponder());
    // Nothing was typed into the password, so it loses its white when editing ends, unlike the
    // email above.
    EXPECT_EQ(password->backgroundColor(), gfx::Color::clearColor());
}

TEST_F(QLYLoginScreenTest, TheTextSitsInsideTheFieldFrame) {
    auto field = std::make_shared<QLYTextField>();
    gfx::Rect bounds{0, 0, 262, 34};
    // The text starts 5 points in and is 232 wide, which leaves 262 - 5 - 232 = 25 points free on
    // the right; the height is untouched.
    EXPECT_EQ(field->textRectForBounds(bounds), (gfx::Rect{5, 0, 232, 34}));
    // The same rectangle as at rest, so the text doesn't jump when editing begins.
    EXPECT_EQ(field->editingRectForBounds(bounds), (gfx::Rect{5, 0, 232, 34}));
}

TEST_F(QLYLoginScreenTest, AnEmptyVersionStripIs40HighAndKeepsABlankBeforeTheVersion) {
    auto strip = QLYLoginAppVersionView::make({0, 0, 320, 40});
    EXPECT_EQ(QLYLoginAppVersionView::returnSelfHeightForErrorText(*strip->errorLabel, 320), 40);
    strip->appVSText->setText("3.4 (340)");
    // The frames below depend on the new text's width, so the layout must run before they are
    // read.
    strip->layoutIfNeeded();
    EXPECT_GE(strip->appVSText->frame().minX() - strip->appVS->frame().maxX(), 3.0);
    // The left margin must equal the right one to within a point: if appVS starts at 100,
    // appVSText has to end between 219 and 221.
    EXPECT_NEAR(strip->appVS->frame().minX(), 320 - strip->appVSText->frame().maxX(), 1.0) << "centred";
    strip->errorLabel->setText("One line of error text that wraps at the width of a phone screen, twice or more.");
    EXPECT_GT(QLYLoginAppVersionView::returnSelfHeightForErrorText(*strip->errorLabel, 320), 40);
}

class QLYLoginLayoutTest : public qlylogintest::QLYScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter is true for landscape. The base class has already built the host when the body
    // runs, so the status bar can be turned to match the device.
    QLYLoginLayoutTest() : QLYScreenTest(testsupport::headlessDevice(sys::UserInterfaceIdiom::Phone, GetParam())) {
        turnStatusBar(GetParam());
    }
    // Runs before the base destructor, while the host and the window still exist.
    ~QLYLoginLayoutTest() override { turnStatusBar(false); }
};

TEST_P(QLYLoginLayoutTest, ButtonsStackUprightAndStandSideBySideSideways) {
    bool landscape = GetParam();
    auto screen = std::make_shared<QLYLoginViewController>("1.2 (34)", nullptr);
    show(screen);
    auto view = std::dynamic_pointer_cast<QLYDefaultLoginView>(screen->view());
    ASSERT_TRUE(view);
    auto& card = *view->loginContentView();
    double width = card.bounds().size.width;
    EXPECT_EQ(width, landscape ? 568 : 320);
    auto login = card.loginButton()->frame();
    auto anonymous = card.anonymousLoginButton()->frame();
    // The lower edge is cut to a whole point: a card 300.5 high would put it at 280, not 280.5.
    EXPECT_EQ(anonymous.maxY(), std::trunc(card.bounds().size.height - 20));
    if (!landscape) {
        EXPECT_EQ(login.size.width, 262);
        EXPECT_EQ(anonymous.size.width, 262);
        EXPECT_EQ(login.maxY() + 10, anonymous.minY()) << "Login directly above";
        EXPECT_EQ(login.minX(), anonymous.minX());
    } else {
        EXPECT_EQ(login.minX(), 20);
        EXPECT_EQ(anonymous.minX(), login.maxX() + 10);
        EXPECT_EQ(login.minY(), anonymous.minY());
        // The 50 is a margin of 20 on each side plus the gap of 10. At a width of 568 each button
        // is 259 wide: Login spans 20 to 279 and Anonymous Login 289 to 548, which leaves 20 on
        // the right.
        EXPECT_EQ(login.size.width, std::round((width - 50) / 2));
    }
    auto email = card.emailTextField()->frame();
    EXPECT_EQ(email.size, (gfx::Size{262, 34}));
    EXPECT_EQ(card.passTextField()->frame().minY(), email.maxY() + 8);
    auto caption = card.appVersionCaptionLabel()->frame();
    EXPECT_NEAR(caption.maxX() + 5, card.appVersionValueLabel()->frame().minX(), 1) << "the caption before the value";
    testsupport::expectControlsInside(*qly::QLYWindowManager::window(), *qly::QLYWindowManager::window(), "login");
}

// The lambda turns the parameter into the test's suffix, so a failure names its orientation.
INSTANTIATE_TEST_SUITE_P(Orientations, QLYLoginLayoutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Landscape" : "Portrait"; });

}  // namespace
