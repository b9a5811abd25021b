// The SDK window on the virtual clock: jump-in and flash on a phone and a pad, fade-out and
// move-out hiding the window and freeing the screen while the window itself stays, the pad's card
// and its keyboard shift, and the key-window checker.

#include "Quillory/PreProduction/Views/QLYBaseViewController.h"
#include "Quillory/PreProduction/Windows/QLYWindowAnimation.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/TextField.h"
#include "tests/Quillory/PreProduction/QLYUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qly;

namespace {

// Drives the window manager's static calls and checks the one window it keeps: its root
// controller, level, animations, key status and visibility. A show call creates or reuses the
// window according to the wanted type, installs the screen as root and starts an animation; a
// dismiss call starts the closing animation, and its end hides the window and releases the root.
// The manager's state outlasts a single call, so tests that loop close or reset it between passes.
// Times are checked just before and just after an animation should end.
class QLYPlainScreen : public QLYBaseViewController {};

// Describes the animation stored under a key as text, so a failed comparison shows both its kind
// and its key path. A missing animation reads "none", and one that is neither keyframes nor basic
// reads "group".
std::string qlyAnimationUnder(const ui::LayerPtr& layer, const std::string& key) {
    auto animation = layer->animationForKey(key);
    if (!animation) return "none";
    if (auto keyframes = std::dynamic_pointer_cast<ui::KeyframeAnimation>(animation))
        return "keyframes " + keyframes->keyPath();
    if (auto basic = std::dynamic_pointer_cast<ui::BasicAnimation>(animation)) return "basic " + basic->keyPath();
    return "group";
}

class QLYWindowManagerTest : public qlytest::QLYScreenTest {};

TEST_F(QLYWindowManagerTest, APhoneScreenJumpsInFlashesAndFadesOutWhileTheWindowStays) {
    EXPECT_FALSE(QLYWindowManager::isWindowDisplayed());
    auto screen = std::make_shared<QLYPlainScreen>();
    // A weak pointer sees when the screen is destroyed without keeping it alive, which is how the
    // test proves who still owns it.
    std::weak_ptr<QLYPlainScreen> watched = screen;
    QLYWindowManager::showControllerWithJumpInAnimation(screen);
    auto window = QLYWindowManager::window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->className(), "QLYWindow");
    EXPECT_EQ(QLYWindowManager::windowType(), QLYWindowTypeFullScreen);
    EXPECT_TRUE(QLYWindowManager::isWindowDisplayed());
    EXPECT_EQ(window->windowLevel(), ui::WindowLevelAlert + 100);
    EXPECT_EQ(window->frame(), (gfx::Rect{0, 0, 320, 568}));
    EXPECT_EQ(window->rootViewController(), screen);
    EXPECT_EQ(qlyAnimationUnder(screen->view()->layer(), QLYShowAnimationKey), "keyframes transform");
    clock.advance(0.24);
    // The jump overshoots: the horizontal scale is about 1.2 at 0.24 s, and by 0.64 s the
    // animation is gone.
    EXPECT_NEAR(screen->view()->layer()->presentationState().transform.affine().a, 1.2, 0.01);
    clock.advance(0.4);
    EXPECT_EQ(qlyAnimationUnder(screen->view()->layer(), QLYShowAnimationKey), "none");

    // The report screen: same type, so the same window with a new root behind a white flash.
    auto report = std::make_shared<QLYPlainScreen>();
    QLYWindowManager::showControllerWithFlashAnimation(report);
    EXPECT_EQ(QLYWindowManager::window(), window);
    EXPECT_EQ(window->rootViewController(), report);
    // The test gives up its own reference first. Had the window or an unfinished animation still
    // held the old screen, the weak pointer would not expire.
    screen.reset();
    EXPECT_TRUE(watched.expired()) << "the window held the first screen alone";
    // The flash must be the last sublayer to lie above the new screen, and must fill the window's
    // bounds to cover it.
    auto flash = window->layer()->sublayers().back();
    EXPECT_EQ(flash->frame(), window->layer()->bounds());
    clock.advance(0.25);
    EXPECT_EQ(flash->presentationState().backgroundColor, gfx::Color::whiteColor()) << "white until 0.3 s";
    clock.advance(0.5);
    EXPECT_EQ(window->layer()->sublayers().back(), flash) << "still fading at 0.75 s";
    clock.advance(0.1);
    EXPECT_EQ(window->layer()->sublayers().back(), report->view()->layer()) << "the flash layer is gone after 0.8 s";

    std::weak_ptr<QLYPlainScreen> watchedReport = report;
    // Released before closing, so that the expiry checked further down depends on the window
    // alone.
    report.reset();
    QLYWindowManager::dismissWindow();
    // The fade takes 0.2 s: at 0.19 s the window still counts as displayed, at 0.21 s it is hidden
    // and its root is gone.
    clock.advance(0.19);
    EXPECT_TRUE(QLYWindowManager::isWindowDisplayed()) << "fading counts as displayed";
    clock.advance(0.02);
    EXPECT_FALSE(QLYWindowManager::isWindowDisplayed());
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), nullptr);
    EXPECT_TRUE(watchedReport.expired());
    // The fade brought the opacity down, so it has to be restored when the window hides, or the
    // reused window would come up invisible.
    EXPECT_EQ(window->layer()->opacity(), 1);
    EXPECT_EQ(QLYWindowManager::window(), window) << "closing never destroys the window";

    auto next = std::make_shared<QLYPlainScreen>();
    QLYWindowManager::showControllerWithJumpInAnimation(next);
    EXPECT_EQ(QLYWindowManager::window(), window);
    EXPECT_FALSE(window->isHidden());
}

TEST_F(QLYWindowManagerTest, ShowingTheSameScreenKeepsItAndADifferentOneStartsNoSecondChecker) {
    auto screen = std::make_shared<QLYPlainScreen>();
    QLYWindowManager::showControllerWithJumpInAnimation(screen);
    auto window = QLYWindowManager::window();
    auto checker = window->isKeyWindowChecker();
    ASSERT_TRUE(checker);
    // Lets the first jump-in run out, so the animation found after the second call must be a new
    // one.
    clock.advance(1);
    QLYWindowManager::showControllerWithJumpInAnimation(screen);
    EXPECT_EQ(window->rootViewController(), screen);
    EXPECT_EQ(qlyAnimationUnder(screen->view()->layer(), QLYShowAnimationKey), "keyframes transform")
        << "the show animation runs again";
    auto other = std::make_shared<QLYPlainScreen>();
    QLYWindowManager::showControllerWithJumpInAnimation(other);
    EXPECT_EQ(window->rootViewController(), other);
    // The same checker object has to survive a change of screen. A second one would run beside the
    // first and do the key-window check twice.
    EXPECT_EQ(window->isKeyWindowChecker(), checker);
}

TEST_F(QLYWindowManagerTest, AScreenShownWhileTheWindowClosesStaysUp) {
    for (bool moveOut : {false, true}) {
        SCOPED_TRACE(moveOut ? "move-out" : "fade-out");
        QLYWindowManager::showControllerWithJumpInAnimation(std::make_shared<QLYPlainScreen>());
        auto window = QLYWindowManager::window();
        gfx::Point start = window->layer()->position();
        if (moveOut)
            QLYWindowManager::dismissWindowWithMoveOut();
        else
            QLYWindowManager::dismissWindow();
        // Both closing animations are still running at 0.1 s, so the new screen arrives before
        // their completion has hidden the window.
        clock.advance(0.1);
        auto next = std::make_shared<QLYPlainScreen>();
        QLYWindowManager::showControllerWithJumpInAnimation(next);
        // Waits well past the time the interrupted close would have ended. Its completion must not
        // hide the window or clear the new root.
        clock.advance(1);
        EXPECT_FALSE(window->isHidden());
        EXPECT_EQ(window->rootViewController(), next);
        // An interrupted fade could leave the window transparent and an interrupted move could
        // leave it off the screen, so opacity and position are both compared with their values
        // before the close.
        EXPECT_EQ(window->layer()->opacity(), 1);
        EXPECT_EQ(window->layer()->position(), start);
        // Closes the window fully, so the move-out pass does not begin with this pass's screen
        // still up.
        QLYWindowManager::dismissWindow();
        clock.advance(1);
    }
}

TEST_F(QLYWindowManagerTest, MoveOutSlidesTheWindowAwayAndPutsItBackHidden) {
    auto screen = std::make_shared<QLYPlainScreen>();
    std::weak_ptr<QLYPlainScreen> watched = screen;
    QLYWindowManager::showControllerWithJumpInAnimation(screen);
    screen.reset();
    auto window = QLYWindowManager::window();
    gfx::Point start = window->layer()->position();
    QLYWindowManager::dismissWindowWithMoveOut();
    // The layer's own position jumps to the end of the slide at once, one window height of 568
    // further down, while the animation supplies the movement that is seen.
    EXPECT_EQ(window->layer()->position(), (gfx::Point{start.x, start.y + 568}));
    EXPECT_EQ(qlyAnimationUnder(window->layer(), QLYHideAnimationKey), "basic position");
    // Just past the end of the slide the window is hidden and back at its starting position, ready
    // to be shown again without being moved.
    clock.advance(0.31);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->layer()->position(), start);
    EXPECT_TRUE(watched.expired());
}

TEST_F(QLYWindowManagerTest, ClosingWithoutAWindowOrAnUnknownTypeDoesNothing) {
    QLYWindowManager::dismissWindow();
    QLYWindowManager::dismissWindowWithMoveOut();
    EXPECT_FALSE(QLYWindowManager::window());
    // An unknown type must be turned down before a window is created, so the manager still has
    // none and reports nothing displayed.
    QLYWindowManager::showWindowType(7, std::make_shared<QLYPlainScreen>());
    EXPECT_FALSE(QLYWindowManager::window());
    EXPECT_FALSE(QLYWindowManager::isWindowDisplayed());
}

TEST_F(QLYWindowManagerTest, TheFadeInOfTheIssueMenuWindowRaisesItsOpacity) {
    // This window is built without the manager, because the animation is started on it directly.
    // It begins visible with an opacity of 0, so that the rise can be measured.
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    window->setHidden(false);
    window->layer()->setOpacity(0);
    startWindowAnimation<QLYFadeInWindowAnimation>(window);
    EXPECT_EQ(window->layer()->opacity(), 1);
    EXPECT_EQ(qlyAnimationUnder(window->layer(), QLYShowAnimationKey), "basic opacity");
    clock.advance(0.1);
    // Half way at 0.1 s matches a fade of 0.2 s; at 0.25 s the animation has been removed although
    // the opacity stays 1.
    EXPECT_NEAR(window->layer()->presentationState().opacity, 0.5, 0.05);
    clock.advance(0.15);
    EXPECT_EQ(qlyAnimationUnder(window->layer(), QLYShowAnimationKey), "none");
    // The manager does not know this window, so the test hides it itself.
    window->setHidden(true);
}

class QLYPadWindowManagerTest : public qlytest::QLYScreenTest {
protected:
    // Constructed after the base fixture and destroyed before it, so the pad profile is in force
    // for the whole test body.
    imagetest::DeviceScope pad{[](sys::DeviceProfile& p) { p = qlytest::padProfile(); }};
};

TEST_F(QLYPadWindowManagerTest, JumpInScreensAreACentredCardAndTheReportScreenRebuildsAFullWindow) {
    auto login = std::make_shared<QLYPlainScreen>();
    QLYWindowManager::showControllerWithJumpInAnimation(login);
    // The cast tells the pad's small window from the full one; it gives null for another class,
    // and the assertion stops the test before the card is used.
    auto card = std::dynamic_pointer_cast<QLYSmallWindow_iPad>(QLYWindowManager::window());
    ASSERT_TRUE(card);
    EXPECT_EQ(QLYWindowManager::windowType(), QLYWindowTypeSmalliPad);
    card->layoutIfNeeded();
    // A 320 by 480 card centred on the 768 by 1024 screen: (768 - 320) / 2 = 224 and (1024 - 480)
    // / 2 = 272.
    EXPECT_EQ(login->view()->frame(), (gfx::Rect{224, 272, 320, 480}));
    auto layer = login->view()->layer();
    EXPECT_EQ(layer->cornerRadius(), 2.0);
    EXPECT_EQ(layer->shadowOpacity(), 0.5);
    EXPECT_EQ(layer->shadowRadius(), 3.0);
    EXPECT_EQ(qlyAnimationUnder(layer, QLYShowAnimationKey), "keyframes transform");
    // Two animations run under the same key on different layers: the card jumps in while the
    // background behind it changes colour.
    EXPECT_EQ(qlyAnimationUnder(card->layer(), QLYShowAnimationKey), "basic backgroundColor");

    auto report = std::make_shared<QLYPlainScreen>();
    QLYWindowManager::showControllerWithFlashAnimation(report);
    auto full = QLYWindowManager::window();
    // The report needs the full-screen type, so the small window cannot be reused as it is on a
    // phone, where both screens share one type.
    EXPECT_NE(full, card);
    EXPECT_EQ(full->className(), "QLYWindow");
    EXPECT_EQ(full->frame(), (gfx::Rect{0, 0, 768, 1024}));
    EXPECT_FALSE(card->isHidden()) << "the card fades out meanwhile";
    // The replaced window closes by itself after its 0.2 s fade and lets go of the login screen,
    // without touching the new window's root.
    clock.advance(0.21);
    EXPECT_TRUE(card->isHidden());
    EXPECT_EQ(card->rootViewController(), nullptr);
    EXPECT_EQ(full->rootViewController(), report);
}

TEST_F(QLYPadWindowManagerTest, InLandscapeTheCardMovesAsideForTheKeyboardAndBack) {
    struct Case {
        ui::InterfaceOrientation orientation;
        double shift;
    } cases[] = {{ui::InterfaceOrientation::LandscapeLeft, -150},
                 {ui::InterfaceOrientation::LandscapeRight, 150},
                 {ui::InterfaceOrientation::Portrait, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        auto screen = std::make_shared<QLYPlainScreen>();
        QLYWindowManager::showControllerWithJumpInAnimation(screen);
        auto card = std::dynamic_pointer_cast<QLYSmallWindow_iPad>(QLYWindowManager::window());
        ASSERT_TRUE(card);
        card->setNeedsLayout();
        card->layoutIfNeeded();
        double x = screen->view()->center().x;
        // The centre is 768 / 2 = 384 in all three orientations, so the window keeps portrait
        // coordinates. In landscape the keyboard's shift is therefore seen along x.
        EXPECT_EQ(x, 384);
        base::Value info = base::Value::object();
        info[ui::KeyboardAnimationDurationUserInfoKey] = 0.25;
        info[ui::KeyboardAnimationCurveUserInfoKey] = 7;
        base::NotificationCenter::defaultCenter().post(ui::KeyboardWillShowNotification, nullptr, info);
        EXPECT_TRUE(card->keyboardVisible());
        clock.advance(0.3);
        // From 384 the card goes to 234 in LandscapeLeft and to 534 in LandscapeRight; in Portrait
        // it stays where it is.
        EXPECT_EQ(screen->view()->center().x, x + c.shift);
        // Layout centres the card again, so it has to add the keyboard's offset each time or the
        // card would slide back under the keyboard.
        card->setNeedsLayout();
        card->layoutIfNeeded();
        EXPECT_EQ(screen->view()->center().x, x + c.shift) << "a layout pass keeps the offset";
        base::NotificationCenter::defaultCenter().post(ui::KeyboardWillHideNotification, nullptr, info);
        clock.advance(0.3);
        EXPECT_FALSE(card->keyboardVisible());
        EXPECT_EQ(screen->view()->center().x, x);
        // Clears the manager's state, so the next orientation is not tested on a card laid out for
        // this one.
        QLYWindowManager::reset();
    }
}

class QLYKeyWindowTest : public qlytest::QLYScreenTest {};

TEST_F(QLYKeyWindowTest, TheSDKWindowTakesKeyStatusBackWithinATenthAndHandsItBackOnClosing) {
    auto host = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 10, 200, 30});
    host->addSubview(field);
    host->makeKeyAndVisible();
    // Counts the requests to take the focus. One is expected each time the SDK window becomes key,
    // and none while it stays key.
    int posts = 0;
    auto observer = base::NotificationCenter::defaultCenter().addObserver(
        QLYWindowMakeFirstResponderNotification, nullptr, nullptr, [&posts](const base::Notification&) { ++posts; });

    QLYWindowManager::showControllerWithJumpInAnimation(std::make_shared<QLYPlainScreen>());
    auto window = QLYWindowManager::window();
    EXPECT_TRUE(window->isKeyWindow());
    // The window remembers who was key before it, as it needs that to hand the status back on
    // closing.
    EXPECT_EQ(window->lastKeyWindow(), host);
    EXPECT_EQ(posts, 1);

    // The host takes key status back and opens its keyboard, as an app might do while the SDK
    // screen is up.
    host->makeKeyWindow();
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(host->isKeyWindow());
    clock.advance(0.1);
    EXPECT_TRUE(window->isKeyWindow()) << "taken back by the checker";
    EXPECT_FALSE(field->isFirstResponder()) << "the host's keyboard is dismissed";
    EXPECT_EQ(posts, 2);
    clock.advance(0.5);
    EXPECT_EQ(posts, 2) << "nothing while the window stays key";

    QLYWindowManager::dismissWindow();
    // Checked with no clock advance after the dismissal: key status goes back as closing begins,
    // not when the fade ends.
    EXPECT_TRUE(host->isKeyWindow());
    EXPECT_FALSE(window->isKeyWindowChecker());
    EXPECT_FALSE(window->lastKeyWindow());
    // Long enough for many checks. A checker still running would take key status from the host
    // again and raise the count.
    clock.advance(1);
    EXPECT_TRUE(host->isKeyWindow());
    EXPECT_EQ(posts, 2);
    // The observer's block refers to the local counter, and the shared centre outlives this test,
    // so it has to be removed before the counter goes.
    base::NotificationCenter::defaultCenter().removeObserver(observer.get());
    host->setHidden(true);
}

// A field that never gives the focus up.
class QLYStubbornField : public ui::TextField {
public:
    using ui::TextField::TextField;
    // Answers false and keeps the focus, so a caller that repeats until nothing holds the focus
    // would never finish without a limit.
    bool resignFirstResponder() override {
        ++resigns;
        return false;
    }
    int resigns = 0;
};

TEST_F(QLYKeyWindowTest, KeyboardPassesEndEvenWhenAViewRefusesToResign) {
    auto host = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    auto field = std::make_shared<QLYStubbornField>(gfx::Rect{10, 10, 200, 30});
    host->addSubview(field);
    host->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    auto window = std::make_shared<QLYWindow>(gfx::Rect{0, 0, 320, 568});
    window->hideKeyboardOnMainWindow();
    EXPECT_TRUE(field->isFirstResponder());
    // The window tries exactly MaximumKeyboardPasses times and then gives up, leaving the field
    // focused.
    EXPECT_EQ(field->resigns, QLYWindow::MaximumKeyboardPasses);
    host->setHidden(true);
}

TEST_F(QLYKeyWindowTest, BeforeSixTheWindowOnlyDismissesTheHostsKeyboard) {
    // The older system version must be in place before the window is shown, because that is when
    // the choice to start a checker is made.
    imagetest::DeviceScope old([](sys::DeviceProfile& p) { p.systemVersion = "5.1"; });
    auto host = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 10, 200, 30});
    host->addSubview(field);
    host->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    QLYWindowManager::showControllerWithJumpInAnimation(std::make_shared<QLYPlainScreen>());
    auto window = QLYWindowManager::window();
    EXPECT_FALSE(window->isKeyWindowChecker());
    EXPECT_FALSE(field->isFirstResponder());
    // Here the window does not compete for key status: the host stays key and merely loses its
    // keyboard.
    EXPECT_TRUE(host->isKeyWindow());
    QLYWindowManager::reset();
    host->setHidden(true);
}

}  // namespace
