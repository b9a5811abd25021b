// The overlay window on the virtual clock: a screen shown with jump-in and flash on a phone and a
// pad, taken away with fade-out and move-out, the window hidden at the end and the screen freed;
// the pad's small window; the key-window hand-over of systems before 7.0.

#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNSmallWindowViewController.h"
#include "Norvella/UI/Presentation/QRNWindowAnimation.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"
#include "Norvella/Utility/Categories/UIView+ViewHierarchy.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qrn;

namespace {

// The two types add nothing to the base; they exist so that isRootViewControllerKindOfClass has
// one class to accept and one to refuse.
class DummyScreen : public QRNBaseViewController {};
class OtherScreen : public QRNBaseViewController {};

// Landscape swaps the sides, 1024 x 768 instead of 768 x 1024; what is not set here keeps the
// profile's defaults.
sys::DeviceProfile padProfile(bool landscape = false) {
    sys::DeviceProfile p;
    p.idiom = sys::UserInterfaceIdiom::Pad;
    p.screenWidth = landscape ? 1024 : 768;
    p.screenHeight = landscape ? 768 : 1024;
    return p;
}

// The order of the members matters. The clock comes first, so it exists before the manager is made
// and outlives it. The injector must stand before the manager, because the manager's initializer
// calls makeManager, which assigns to the injector.
class QRNWindowManagerTest : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so the clock can still play out for a
    // second whatever animation a test left running.
    ~QRNWindowManagerTest() override {
        manager->dismissWindowWithoutAnimation();
        clock.advance(1);
    }
    // The manager as the QA module builds it, with its factory.
    std::shared_ptr<QRNWindowManager> makeManager() {
        // Kept in the fixture rather than in a local, so the injector lives at least as long as
        // the manager it made.
        injector = di::createInjector(std::make_shared<QRNModuleQA>());
        return injector->getObject<QRNWindowManager>();
    }
    // Shows a screen that the manager then holds alone; answers it, watched.
    std::weak_ptr<DummyScreen> showScreenOnlyTheManagerHolds() {
        // The local pointer dies on return. From then on the caller's weak pointer expires as soon
        // as the window lets the screen go, which is how the tests see that it was freed.
        auto screen = std::make_shared<DummyScreen>();
        manager->showControllerWithJumpInAnimation(screen);
        return screen;
    }
    // Each layer animation of the layer under the key, its class and key path in one text.
    static std::string animationUnder(const ui::LayerPtr& layer, const std::string& key) {
        // The two known kinds are tried in turn; an animation that is neither is answered as
        // "group" without a further check.
        auto animation = layer->animationForKey(key);
        if (!animation) return "none";
        if (auto keyframes = std::dynamic_pointer_cast<ui::KeyframeAnimation>(animation))
            return "keyframes " + keyframes->keyPath();
        if (auto basic = std::dynamic_pointer_cast<ui::BasicAnimation>(animation)) return "basic " + basic->keyPath();
        return "group";
    }

    base::VirtualClock clock;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNWindowManager> manager = makeManager();
};

TEST_F(QRNWindowManagerTest, APhoneScreenJumpsInThenFlashesAndFadesOutFreeingTheScreen) {
    ASSERT_TRUE(manager);
    EXPECT_EQ(QRNWindowManager::injectionRequires().names(), std::vector<std::string>{"factory"});
    auto screen = std::make_shared<DummyScreen>();
    // Watched from the start, because the expiry check further down means something only once the
    // test has dropped its own pointer too.
    std::weak_ptr<DummyScreen> watched = screen;
    manager->showControllerWithJumpInAnimation(screen);
    auto window = manager->visibleWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(manager->isWindowDisplayed());
    EXPECT_TRUE(window->isNorvellaWindowVisible());
    EXPECT_EQ(window->windowLevel(), ui::WindowLevelAlert + 100);
    EXPECT_EQ(window->frame(), (gfx::Rect{0, 0, 320, 568}));
    EXPECT_EQ(window->rootViewController(), screen);
    EXPECT_TRUE(manager->isRootViewControllerKindOfClass<DummyScreen>());
    EXPECT_FALSE(manager->isRootViewControllerKindOfClass<OtherScreen>());
    EXPECT_EQ(animationUnder(screen->view()->layer(), QRNShowAnimationKey), "keyframes transform");
    // The keyframes reach a scale of 1.2 about 0.24 s in; the tolerance of 0.01 allows for the
    // moment not falling exactly on the key time. At 0.64 s in all the animation must have left
    // the layer.
    clock.advance(0.24);
    EXPECT_NEAR(screen->view()->layer()->presentationState().transform.affine().a, 1.2, 0.01)
        << "120 % at the key time";
    clock.advance(0.4);
    EXPECT_EQ(animationUnder(screen->view()->layer(), QRNShowAnimationKey), "none");

    // The report window: the same window type, so the same window with a new root and a flash.
    auto report = std::make_shared<OtherScreen>();
    manager->showControllerWithFlashAnimation(report);
    EXPECT_EQ(manager->visibleWindow(), window);
    EXPECT_EQ(window->rootViewController(), report);
    // The root was replaced above, so this was the last pointer to the first screen. A jump-in
    // animation or a callback that still held it would show up here.
    screen.reset();
    EXPECT_TRUE(watched.expired()) << "the window held the first screen alone";
    ASSERT_EQ(window->layer()->sublayers().size(), 2u) << "the flash layer lies over the screen";
    // Later sublayers are drawn above earlier ones, so the last one is the flash and the first
    // belongs to the screen.
    auto flash = window->layer()->sublayers().back();
    EXPECT_EQ(flash->frame(), window->layer()->bounds());
    // The flash holds full white at 0.1 s and is gone by 0.65 s. The presentation state is read
    // because it shows the colour on screen at this moment, not the layer's set value.
    clock.advance(0.1);
    EXPECT_EQ(flash->presentationState().backgroundColor, gfx::Color::whiteColor()) << "white before it fades";
    clock.advance(0.55);
    EXPECT_EQ(window->layer()->sublayers().size(), 1u) << "the flash removes its layer";

    std::weak_ptr<OtherScreen> watchedReport = report;
    // Dropped before the dismissal, so that during the fade the window alone keeps the report
    // screen alive, and its end can be seen in the weak pointer.
    report.reset();
    manager->dismissWindow();
    EXPECT_FALSE(manager->isWindowDisplayed()) << "forgotten at once";
    EXPECT_FALSE(window->isNorvellaWindowVisible());
    EXPECT_FALSE(window->isHidden()) << "still fading";
    EXPECT_FALSE(watchedReport.expired());
    // The fade-out lasts 0.2 s, so the window is looked at just before its end, at 0.19 s, and
    // just after it, at 0.21 s. Until then the root must stay, or the window would fade out empty.
    clock.advance(0.19);
    EXPECT_FALSE(window->isHidden());
    clock.advance(0.02);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), nullptr);
    EXPECT_TRUE(watchedReport.expired());
    // The fade's opacity must not stay on the layer, or the window would be invisible if it were
    // shown again.
    EXPECT_EQ(window->layer()->opacity(), 1);
    std::weak_ptr<QRNWindow> watchedWindow = window;
    // The manager forgot the window at the dismissal, so the test's pointer is the last one unless
    // the finished animation still holds the window.
    window.reset();
    EXPECT_TRUE(watchedWindow.expired()) << "the animation let the window go";
}

TEST_F(QRNWindowManagerTest, MoveOutSlidesTheWindowPastTheInterfacesBottomAndPutsItBack) {
    // The window's own axes do not turn with the interface, so its bottom edge lies on another
    // side in each orientation. Upright the slide adds the height, 568, to y and upside down it
    // subtracts it; in landscape the width, 320, is taken from or added to x.
    struct Case {
        ui::InterfaceOrientation orientation;
        gfx::Point offset;
    } cases[] = {{ui::InterfaceOrientation::Portrait, {0, 568}},
                 {ui::InterfaceOrientation::PortraitUpsideDown, {0, -568}},
                 {ui::InterfaceOrientation::LandscapeRight, {-320, 0}},
                 {ui::InterfaceOrientation::LandscapeLeft, {320, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        auto watched = showScreenOnlyTheManagerHolds();
        auto window = manager->visibleWindow();
        gfx::Point start = window->layer()->position();
        manager->dismissWindowWithMoveOut();
        EXPECT_FALSE(manager->isWindowDisplayed());
        // No time has passed since the dismissal, so this is the layer's set position: it takes
        // the end value at once, while the animation shows the way there.
        EXPECT_EQ(window->layer()->position(), (gfx::Point{start.x + c.offset.x, start.y + c.offset.y}));
        // By 0.31 s the slide is over. The position has to return to its start, as the layer would
        // otherwise stay a whole window's length away.
        clock.advance(0.31);
        EXPECT_TRUE(window->isHidden());
        EXPECT_EQ(window->layer()->position(), start);
        EXPECT_TRUE(watched.expired());
    }
    // The orientation belongs to the shared application, so without this line later tests would
    // start in LandscapeLeft, the last case.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST_F(QRNWindowManagerTest, DismissingWithoutAWindowDoesNothingAndAShowWhileFadingMakesASecondWindow) {
    // Each way of hiding has to accept that there is no window, as the fixture's destructor also
    // relies on this after a test that has already dismissed its own.
    manager->dismissWindow();
    manager->dismissWindowWithMoveOut();
    manager->dismissWindowWithoutAnimation();
    EXPECT_FALSE(manager->visibleWindow());

    manager->showControllerWithJumpInAnimation(std::make_shared<DummyScreen>());
    auto first = manager->visibleWindow();
    // The manager forgets the first window here although it is still fading, so the next show
    // cannot reuse it and has to make another.
    manager->dismissWindow();
    auto next = std::make_shared<OtherScreen>();
    manager->showControllerWithJumpInAnimation(next);
    auto second = manager->visibleWindow();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The first window's fade ends now. Its clean-up must touch that window alone and leave the
    // second one, shown in the meantime, with its screen.
    clock.advance(0.21);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(first->rootViewController(), nullptr);
    EXPECT_FALSE(second->isHidden());
    EXPECT_EQ(second->rootViewController(), next);

    // Shown again as root: no new presentation, but the jump-in starts again.
    clock.advance(1);
    manager->showControllerWithJumpInAnimation(next);
    EXPECT_EQ(second->rootViewController(), next);
    EXPECT_EQ(animationUnder(next->view()->layer(), QRNShowAnimationKey), "keyframes transform");

    // Without animation the window is forgotten but left as it is.
    manager->dismissWindowWithoutAnimation();
    // This way of dismissing ends only the manager's hold: the window stays visible and keeps its
    // root, unlike after the two animated ways.
    EXPECT_FALSE(manager->visibleWindow());
    EXPECT_FALSE(second->isHidden());
    EXPECT_EQ(second->rootViewController(), next);
    // The manager no longer knows this window, so the test has to hide it itself.
    second->setHidden(true);
}

TEST_F(QRNWindowManagerTest, AHideAnimationCutOffStillHidesTheWindowAndFreesTheScreen) {
    // Both animated ways end in the same clean-up, so they share one set of checks; the layer's
    // opacity and position are both compared, whichever of them the animation changed.
    for (bool moveOut : {false, true}) {
        SCOPED_TRACE(moveOut ? "move-out" : "fade-out");
        auto watched = showScreenOnlyTheManagerHolds();
        auto window = manager->visibleWindow();
        gfx::Point start = window->layer()->position();
        if (moveOut)
            manager->dismissWindowWithMoveOut();
        else
            manager->dismissWindow();
        // Taking the animation off the layer ends it before its time, so it never runs to its
        // natural end.
        window->layer()->removeAnimationForKey(QRNHideAnimationKey);
        // No time passes here; the clock only gets to run what is already due. The clean-up
        // therefore cannot come from the animation's duration running out.
        clock.advance(0);
        EXPECT_TRUE(window->isHidden());
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(window->layer()->opacity(), 1);
        EXPECT_EQ(window->layer()->position(), start);
    }
}

TEST_F(QRNWindowManagerTest, OnAPadScreensSitInTheSmallWindowAndTheReportWindowIsFullScreen) {
    // Set before anything is shown, since the kind of device decides which type of window the
    // manager makes.
    imagetest::DeviceScope pad([](sys::DeviceProfile& p) { p = padProfile(); });
    auto screen = std::make_shared<DummyScreen>();
    manager->showControllerWithJumpInAnimation(screen);
    auto window = manager->visibleWindow();
    ASSERT_TRUE(window);
    // On the pad the window's real root is the container, and the screen is its content.
    // qrnRootViewController and isRootViewControllerKindOfClass look through the container, so
    // callers get the same answers as on a phone.
    auto container = std::dynamic_pointer_cast<QRNSmallWindowViewController>(window->rootViewController());
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->windowManager) << "built by the injector";
    EXPECT_EQ(container->contentViewController(), screen);
    EXPECT_EQ(window->qrnRootViewController(), screen);
    EXPECT_TRUE(manager->isRootViewControllerKindOfClass<DummyScreen>());
    ui::layoutAllWindows();
    // The panel is centred: (768 - 320) / 2 = 224 across and (1024 - 480) / 2 = 272 down.
    EXPECT_EQ(screen->view()->frame(), (gfx::Rect{224, 272, 320, 480}));
    // Two animations share one key without clashing because they sit on different layers: the
    // container's view jumps in, while the window behind it changes its background colour.
    EXPECT_EQ(animationUnder(container->view()->layer(), QRNShowAnimationKey), "keyframes transform");
    EXPECT_EQ(animationUnder(window->layer(), QRNShowAnimationKey), "basic backgroundColor");
    clock.advance(0.7);

    // Another window type: the small window fades out and a full-screen one comes.
    auto report = std::make_shared<OtherScreen>();
    // A flash screen needs the full-screen type, so the small window cannot be given a new root as
    // the phone's window was.
    manager->showControllerWithFlashAnimation(report);
    auto full = manager->visibleWindow();
    EXPECT_NE(full, window);
    EXPECT_EQ(full->rootViewController(), report);
    EXPECT_EQ(full->frame(), (gfx::Rect{0, 0, 768, 1024}));
    clock.advance(0.21);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), nullptr);

    // And back: again a new window.
    manager->showControllerWithJumpInAnimation(screen);
    // The screen shown before can be used again, since the first small window let go of it when
    // its fade ended.
    EXPECT_NE(manager->visibleWindow(), full);
    clock.advance(1);
}

TEST_F(QRNWindowManagerTest, TheSmallWindowPanelFollowsTheScreenAndTheKeyboardInLandscapeOnly) {
    // A panel is centred and rounded to whole points: in 1024 x 768 it lies at (1024 - 320) / 2 =
    // 352 and (768 - 480) / 2 = 144, and in 321 x 481 the half point 0.5 becomes 1. The keyboard
    // lifts the landscape panel by 150, from 144 to -6, and leaves the portrait one where it is.
    struct Case {
        double width, height;
        bool keyboard;
        gfx::Rect panel;
    } cases[] = {{768, 1024, false, {224, 272, 320, 480}},
                 {768, 1024, true, {224, 272, 320, 480}},
                 {1024, 768, false, {352, 144, 320, 480}},
                 {1024, 768, true, {352, -6, 320, 480}},
                 {321, 481, false, {1, 1, 320, 480}}};
    // The test posts on a center of its own, bound in the module below, so that its notifications
    // reach the small window under test.
    auto center = std::make_shared<base::NotificationCenter>();
    class Module : public di::Module {
    public:
        explicit Module(std::shared_ptr<base::NotificationCenter> c) : center(std::move(c)) {}
        void configure() override { bindToClass<base::NotificationCenter>(center); }
        std::shared_ptr<base::NotificationCenter> center;
    };
    auto smallInjector = di::createInjector(std::make_shared<Module>(center));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto container = smallInjector->getObject<QRNSmallWindowViewController>();
        ASSERT_TRUE(container);
        // If the injector had supplied another center, the posts below would reach nobody and the
        // keyboard cases would fail for the wrong reason.
        EXPECT_EQ(container->notificationCenter(), center);
        auto content = std::make_shared<DummyScreen>();
        // Larger than the panel on purpose, to show that the container sets the size and does not
        // take it from the screen.
        content->setView(std::make_shared<ui::View>(gfx::Rect{0, 0, 700, 900}));
        container->setContentViewController(content);
        auto view = container->smallWindowView();
        ASSERT_TRUE(view);
        // The view is in no window, so its frame plays the part of the screen. Nothing else in a
        // case tells landscape from portrait.
        view->setFrame({0, 0, c.width, c.height});
        EXPECT_EQ(content->parentViewController(), container);
        if (c.keyboard) {
            // The notification carries a duration and a curve but no keyboard frame, so the lift
            // of 150 cannot depend on the keyboard's height.
            center->post(
                ui::KeyboardWillShowNotification, nullptr,
                {{ui::KeyboardAnimationDurationUserInfoKey, 0.25}, {ui::KeyboardAnimationCurveUserInfoKey, 7}});
        }
        view->layoutIfNeeded();
        // Longer than the 0.25 s named in the notification, so the panel has come to rest before
        // its frame is compared.
        clock.advance(0.3);
        EXPECT_EQ(content->view()->frame(), c.panel) << "a larger screen still gets 320 x 480";
        if (c.keyboard) {
            center->post(
                ui::KeyboardWillHideNotification, nullptr,
                {{ui::KeyboardAnimationDurationUserInfoKey, 0.25}, {ui::KeyboardAnimationCurveUserInfoKey, 7}});
            clock.advance(0.3);
            EXPECT_FALSE(view->keyboardVisible());
        }
    }
}

TEST_F(QRNWindowManagerTest, TheFrameBelongsToTheContentViewAndANewContentIsStyledTheSame) {
    auto view = std::make_shared<QRNSmallWindowView>(gfx::Rect{0, 0, 768, 1024});
    auto first = std::make_shared<ui::View>();
    view->setMainView(first);
    EXPECT_EQ(view->layer()->borderWidth(), 0) << "not the container's own layer";
    auto second = std::make_shared<ui::View>();
    view->setMainView(second);
    // The first view is checked as well, although it has been replaced: the style is put on the
    // content's own layer when it is set and is not taken off afterwards.
    for (const auto& content : {first, second}) {
        EXPECT_EQ(content->layer()->borderWidth(), 1);
        EXPECT_EQ(content->layer()->borderColor(), qrn_colorWithRgb(0xC8C7CC));
        EXPECT_EQ(content->layer()->shadowOpacity(), 0.5);
        EXPECT_EQ(content->layer()->shadowRadius(), 3);
        EXPECT_EQ(content->layer()->shadowOffset(), (gfx::Size{3, 3}));
    }
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), view);
}

TEST(QRNWindowHierarchy, AllSubViewsIsTheViewThenEachSubtreeInOrder) {
    auto root = std::make_shared<ui::View>();
    auto a = std::make_shared<ui::View>(), a1 = std::make_shared<ui::View>(), b = std::make_shared<ui::View>();
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    // The walk goes down before it goes across: a1 comes before b because the subtree of a is
    // finished first.
    EXPECT_EQ(allSubViews(root), (std::vector<ui::ViewPtr>{root, a, a1, b}));
}

TEST(QRNWindowHierarchy, ShowingAScreenClosesTheHostsKeyboard) {
    base::VirtualClock clock;
    auto host = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 10, 200, 30});
    host->addSubview(field);
    host->makeKeyAndVisible();
    // The field must really have the focus first, otherwise the checks after the overlay is shown
    // would pass without anything having been closed.
    ASSERT_TRUE(field->becomeFirstResponder());
    auto overlay = std::make_shared<QRNWindow>(gfx::Rect{0, 0, 320, 568});
    // The window is asked directly, without a manager, so closing the keyboard is shown to be the
    // window's own work, and it reaches a field in another window.
    overlay->qrn_presentViewController(std::make_shared<DummyScreen>());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Application::shared().isKeyboardVisible());
    overlay->setRootViewController(nullptr);
    overlay->setHidden(true);
    host->setHidden(true);
}

// Before 7.0 the overlay takes key status while a screen is up and hands it back.
class QRNKeyWindowTest : public ::testing::Test {
protected:
    // The members are made before this body runs, so the manager is built under the default
    // profile. It still makes the older kind of window later, which means it reads the system
    // version when it shows a screen and not when it is created.
    QRNKeyWindowTest() {
        auto profile = sys::currentDeviceProfile();
        profile.systemVersion = "6.1";
        sys::setCurrentDeviceProfile(profile);
        ui::Application::shared().reset();
    }
    // The window is dismissed while the old version is still current. The profile is put back
    // before the application is reset, so the application starts again under the default profile.
    ~QRNKeyWindowTest() override {
        manager->dismissWindowWithoutAnimation();
        clock.advance(1);
        sys::resetCurrentDeviceProfile();
        ui::Application::shared().reset();
    }
    base::VirtualClock clock;
    // Made directly and not by an injector, so nothing is injected into it; the shows in these
    // tests work without that.
    std::shared_ptr<QRNWindowManager> manager = std::make_shared<QRNWindowManager>();
};

TEST_F(QRNKeyWindowTest, TheOverlayTakesKeyStatusAndGivesItBackToTheHost) {
    auto host = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    host->makeKeyAndVisible();
    manager->showControllerWithJumpInAnimation(std::make_shared<DummyScreen>());
    auto overlay = std::dynamic_pointer_cast<QRNKeyWindow>(manager->visibleWindow());
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isKeyWindow());
    // The window that was key before the show is remembered, as it is the one to get key status
    // back.
    EXPECT_EQ(overlay->lastKeyWindow(), host);
    // While the overlay is up, a lower window that asks for key status loses it again at once.
    host->makeKeyWindow();
    EXPECT_TRUE(overlay->isKeyWindow()) << "taken back from a lower window";
    manager->dismissWindow();
    // The hand-over is checked before the clock moves: the host is key as soon as the dismissal
    // starts, not when the fade ends.
    EXPECT_TRUE(host->isKeyWindow());
    clock.advance(0.3);
    host->setHidden(true);
}

TEST_F(QRNKeyWindowTest, WithTheRememberedWindowGoneTheTopmostUsableWindowBecomesKey) {
    auto usable = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    // Visible but never made key, so if it is key at the end, the overlay's search must have
    // picked it.
    usable->setHidden(false);
    // Each of these windows has one reason of its own to be refused: zero width, full
    // transparency, a frame starting at x = 400 beyond the 320 wide screen, or being an overlay
    // itself.
    struct Unusable {
        const char* why;
        ui::WindowPtr window;
    } unusable[] = {{"no width", std::make_shared<ui::Window>(gfx::Rect{0, 0, 0, 568})},
                    {"transparent", std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568})},
                    {"off screen", std::make_shared<ui::Window>(gfx::Rect{400, 0, 320, 568})},
                    {"overlay", std::make_shared<QRNWindow>(gfx::Rect{0, 0, 320, 568})}};
    unusable[1].window->setAlpha(0);
    for (auto& u : unusable) {
        // Shown before it is judged, so that being hidden cannot be the reason for the refusal.
        u.window->setHidden(false);
        EXPECT_FALSE(QRNKeyWindow::isWindowCorrect(u.window)) << u.why;
    }
    EXPECT_TRUE(QRNKeyWindow::isWindowCorrect(usable));
    auto closed = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    // This window is key when the overlay comes, so it is the one remembered. Hiding it before the
    // dismissal makes it unfit to get key status back and forces the search for another.
    closed->makeKeyAndVisible();
    manager->showControllerWithJumpInAnimation(std::make_shared<DummyScreen>());
    closed->setHidden(true);
    manager->dismissWindow();
    EXPECT_TRUE(usable->isKeyWindow());
    clock.advance(0.3);
    for (auto& u : unusable) u.window->setHidden(true);
    usable->setHidden(true);
}

TEST_F(QRNKeyWindowTest, BeforeSixTheOrientationMaskIsNone) {
    auto host = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    host->makeKeyAndVisible();
    // The mask of the key window is asked for under 6.1 first, which shows that the zero below
    // comes from the version and not from a missing host.
    EXPECT_NE(manager->supportedInterfaceOrientationMaskForKeyWindow(), 0u);
    auto profile = sys::currentDeviceProfile();
    profile.systemVersion = "5.1";
    // The manager and the host stay the same, so the version must be read again at each call for
    // the answer to change.
    sys::setCurrentDeviceProfile(profile);
    EXPECT_EQ(manager->supportedInterfaceOrientationMaskForKeyWindow(), 0u);
    host->setHidden(true);
}

}  // namespace
