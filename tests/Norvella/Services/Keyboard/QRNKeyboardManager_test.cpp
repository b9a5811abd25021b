/*
 * Posts keyboard and rotation notifications at a keyboard manager and checks the height it passes
 * to the view it was enabled on. Showing asks the view to make space, hiding asks again with zero,
 * and a rotation repeats the last stored height as an update. The fixture gives the manager its
 * own notification center and a virtual clock, so a test decides what arrives and how far an
 * animation has run. Nothing is observed before a view is enabled or after the manager is
 * disabled. The last test uses the default center and a real first responder instead.
 */
#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qrn;

namespace {

// Taller than the widest keyboard frame used here, so the shrunken view keeps a positive height:
// 1200 - 1024 = 176.
constexpr double ViewHeight = 1200;

// Shrinks to stay above the keyboard and records what it was asked.
class SpaceView : public ui::View, public QRNKeyboardManaging {
public:
    SpaceView() : ui::View({0, 0, 320, ViewHeight}) {}
    void makeSpaceForKeyboardWithHeight(double height) override {
        made.push_back(height);
        // The model frame takes the new height at once. When the call comes from inside an
        // animation, the height on screen follows later.
        setFrame({0, 0, 320, ViewHeight - height});
    }
    void updateSpaceForKeyboardWithHeight(double height) override { updated.push_back(height); }
    // Reads the presentation state, not the model, so a test can see the height part-way through
    // an animation.
    double shownHeight() const { return layer()->presentationState().frame().size.height; }

    std::vector<double> made, updated;
};

// A view that takes text, so that the keyboard shows while it is first responder.
class TextInput : public ui::View {
public:
    using ui::View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
};

// Builds the user info of a keyboard notification: where the keyboard ends up, how long it takes
// and the curve it moves with.
base::Value keyboardInfo(gfx::Rect end, double duration = 0.25, int curve = ui::KeyboardAnimationCurve) {
    base::Value info = base::Value::object();
    info[ui::KeyboardFrameEndUserInfoKey] = ui::valueWithRect(end);
    info[ui::KeyboardAnimationDurationUserInfoKey] = duration;
    info[ui::KeyboardAnimationCurveUserInfoKey] = curve;
    return info;
}

class QRNKeyboardManagerTest : public ::testing::Test {
protected:
    // The application and the device profile are shared by the whole process, so a changed
    // orientation or system version would leak into the next test. The body runs before the
    // members are destroyed, so the saved profile can still be read here.
    ~QRNKeyboardManagerTest() override {
        ui::Application::shared().reset();
        sys::setCurrentDeviceProfile(profile);
    }

    void useSystemVersion(std::string text) {
        // Changes a copy of the current profile, which leaves the fields other than the version as
        // they were.
        auto changed = sys::currentDeviceProfile();
        changed.systemVersion = std::move(text);
        sys::setCurrentDeviceProfile(changed);
    }
    // Width and height of the default frame differ, so the recorded number tells which side the
    // manager took: 1024 or 352.
    void show(gfx::Rect end = {0, 216, 1024, 352}, double duration = 0.25, int curve = ui::KeyboardAnimationCurve) {
        center->post(ui::KeyboardWillShowNotification, nullptr, keyboardInfo(end, duration, curve));
    }
    void hide(double duration = 0.25, int curve = ui::KeyboardAnimationCurve) {
        // The end frame is still 352 high, just moved down to 568. The zero a test sees after
        // hiding therefore can't come from this frame.
        center->post(ui::KeyboardWillHideNotification, nullptr, keyboardInfo({0, 568, 1024, 352}, duration, curve));
    }
    // Carries no user info, so the height passed on after a rotation has to be the one the manager
    // stored.
    void rotate() { center->post(ui::DeviceOrientationDidChangeNotification); }

    // Read when the fixture is built, before a test body can change the profile.
    const sys::DeviceProfile profile = sys::currentDeviceProfile();
    // Declared before the manager and the view, so it is destroyed after them.
    base::VirtualClock clock;
    std::shared_ptr<base::NotificationCenter> center = std::make_shared<base::NotificationCenter>();
    std::shared_ptr<QRNKeyboardManager> manager = std::make_shared<QRNKeyboardManager>(center);
    std::shared_ptr<SpaceView> view = std::make_shared<SpaceView>();
};

}  // namespace

TEST_F(QRNKeyboardManagerTest, EnablingTwiceKeepsTheFirstViewAndObservesOnce) {
    EXPECT_FALSE(manager->isWorking());
    show();
    EXPECT_EQ(manager->keyboardHeight(), 0) << "nothing is observed before enabling";

    auto second = std::make_shared<SpaceView>();
    manager->enableOnView(view);
    manager->enableOnView(second);
    EXPECT_TRUE(manager->isWorking());
    EXPECT_EQ(manager->view(), view);
    show();
    rotate();
    // One entry means one observer. Had the second enabling registered again, this show would have
    // been recorded twice.
    EXPECT_EQ(view->made, std::vector<double>{352});
    EXPECT_EQ(view->updated, std::vector<double>{352});
    EXPECT_TRUE(second->made.empty());
}

TEST_F(QRNKeyboardManagerTest, DisableStopsEverythingAndEnablingAgainObservesOnce) {
    manager->disable();  // idle: nothing happens
    EXPECT_FALSE(manager->isWorking());

    manager->enableOnView(view);
    manager->disable();
    EXPECT_FALSE(manager->isWorking());
    // Disabling also gives up the view, which is why another view could be enabled afterwards.
    EXPECT_EQ(manager->view(), nullptr);
    show();
    hide();
    rotate();
    EXPECT_TRUE(view->made.empty());
    EXPECT_TRUE(view->updated.empty());
    EXPECT_EQ(manager->keyboardHeight(), 0);

    manager->enableOnView(view);
    show();
    // The single entry shows that the earlier disabling removed its observers, so they don't add
    // to the new ones.
    EXPECT_EQ(view->made, std::vector<double>{352});
}

TEST_F(QRNKeyboardManagerTest, FreeingTheManagerLetsTheViewGoAndStopsObserving) {
    manager->enableOnView(view);
    // Expires only if the fixture held the last strong reference, so an observer registration that
    // owned the manager would show up here.
    std::weak_ptr<QRNKeyboardManager> weakManager = manager;
    manager.reset();
    EXPECT_TRUE(weakManager.expired());
    EXPECT_EQ(view.use_count(), 1) << "the manager held the view, and let it go";
    show();
    rotate();
    EXPECT_TRUE(view->made.empty());
    EXPECT_TRUE(view->updated.empty());
}

TEST_F(QRNKeyboardManagerTest, LandscapeKeyboardBeforeEightTakesTheFrameWidth) {
    struct Case {
        const char* version;
        ui::InterfaceOrientation statusBar;
        double height;
    };
    using O = ui::InterfaceOrientation;
    // Before version 8 a landscape keyboard's height is the width of its frame, 1024; otherwise it
    // is the frame height, 352. As text "10.0" sorts before "8.0", which would wrongly give 1024.
    const std::vector<Case> cases = {
        {"7.1", O::LandscapeRight, 1024}, {"7.1", O::LandscapeLeft, 1024},     {"7.1.2", O::LandscapeLeft, 1024},
        {"7.1", O::Portrait, 352},        {"7.1", O::PortraitUpsideDown, 352}, {"8.0", O::LandscapeRight, 352},
        {"8.1", O::LandscapeLeft, 352},   {"10.0", O::LandscapeLeft, 352},  // compared as numbers, not as text
    };
    manager->enableOnView(view);
    for (const Case& c : cases) {
        useSystemVersion(c.version);
        ui::Application::shared().setStatusBarOrientation(c.statusBar);
        // The manager stays enabled on one view through the loop, so the entry of the case before
        // has to go first.
        view->made.clear();
        show({0, 216, 1024, 352});
        EXPECT_EQ(manager->keyboardHeight(), c.height) << c.version << " " << static_cast<int>(c.statusBar);
        EXPECT_EQ(view->made, std::vector<double>{c.height}) << c.version << " " << static_cast<int>(c.statusBar);
    }
}

TEST_F(QRNKeyboardManagerTest, HideMakesSpaceForNothingAndRotationsUseTheLastHeight) {
    manager->enableOnView(view);
    show();
    EXPECT_TRUE(manager->animationRunning());
    hide();
    // The clock hasn't moved since the show, so the flag follows the notifications and not the end
    // of an animation.
    EXPECT_FALSE(manager->animationRunning());
    EXPECT_EQ(manager->keyboardHeight(), 0);
    EXPECT_EQ(view->made, (std::vector<double>{352, 0}));
    rotate();
    // The rotation after hiding passes on 0, not the 352 of the keyboard that was there before.
    EXPECT_EQ(view->updated, std::vector<double>{0});
    // One second is well past the 0.25 of the animations, so the view has come to rest at its full
    // height.
    clock.advance(1);
    EXPECT_EQ(view->shownHeight(), ViewHeight);
}

TEST_F(QRNKeyboardManagerTest, AnimatesWithTheKeyboardsCurveFromWhereTheScreenIs) {
    // The curve number is shifted up 16 bits to become an animation option: 7 * 65536 = 458752.
    EXPECT_EQ(QRNKeyboardManager::animationOptionFromAnimationCurve(7), 458752u);
    manager->enableOnView(view);
    // With a linear curve the share of the way equals the share of the time, so the heights below
    // can be worked out by hand.
    const int linear = 3;
    show({0, 216, 320, 352}, 1.0, linear);
    EXPECT_EQ(view->frame().size.height, ViewHeight - 352) << "the model changes at once";
    clock.advance(0.25);
    // A quarter of the one second has passed, so a quarter of 352 is taken: 88.
    EXPECT_NEAR(view->shownHeight(), ViewHeight - 88, 1e-6);
    clock.advance(0.25);
    // Hidden half-way: the view goes back from where it is on screen, not from where it was heading.
    hide(1.0, linear);
    EXPECT_NEAR(view->shownHeight(), ViewHeight - 176, 1e-6);
    // Hiding began at 1200 - 176 = 1024 on screen. Half of its second later half of the 176 is
    // given back, which leaves 1200 - 88 = 1112.
    clock.advance(0.5);
    EXPECT_NEAR(view->shownHeight(), ViewHeight - 88, 1e-6);
    clock.advance(0.5);
    EXPECT_EQ(view->shownHeight(), ViewHeight);
}

TEST_F(QRNKeyboardManagerTest, TheAnimatedStepsCanBeCalledDirectly) {
    manager->enableOnView(view);
    manager->keyboardWillShowWithBounds({0, 0, 320, 216}, 0.25, 0);
    EXPECT_EQ(manager->keyboardHeight(), 216);
    EXPECT_FALSE(manager->animationRunning()) << "only the notification handlers change the flag";
    manager->keyboardWillHideWithDuration(0.25, 0);
    EXPECT_EQ(view->made, (std::vector<double>{216, 0}));

    auto idle = std::make_shared<QRNKeyboardManager>(center);
    idle->keyboardWillShowWithBounds({0, 0, 320, 216}, 0.25, 0);  // no view: only the height is kept
    EXPECT_EQ(idle->keyboardHeight(), 216);
}

// Runs the whole path: a text field becomes first responder, the keyboard notification goes out on
// the default center, and the manager asks the enclosing view for space.
TEST_F(QRNKeyboardManagerTest, FollowsTheKeyboardOfATextInputResponder) {
    auto& app = ui::Application::shared();
    auto defaultManager = std::make_shared<QRNKeyboardManager>();
    EXPECT_EQ(defaultManager->notificationCenter().get(), &base::NotificationCenter::defaultCenter());
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto field = std::make_shared<TextInput>(gfx::Rect{10, 10, 200, 30});
    view->addSubview(field);
    window->addSubview(view);
    // The fixture's own manager is not enabled, so the view hears from this one alone.
    defaultManager->enableOnView(view);

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(view->made, std::vector<double>{216});
    EXPECT_TRUE(defaultManager->animationRunning());
    field->resignFirstResponder();
    EXPECT_EQ(view->made, (std::vector<double>{216, 0}));

    // Turned to landscape on a 7.x system: the frame is in unrotated coordinates.
    app.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The third request: the landscape height is read from the width of the unrotated frame.
    EXPECT_EQ(view->made.back(), 162);

    auto device = ui::Device::currentDevice();
    // The orientation is changed between begin and end, the span in which the device posts its
    // orientation notifications.
    device->beginGeneratingDeviceOrientationNotifications();
    device->setOrientation(ui::DeviceOrientation::LandscapeLeft);
    device->endGeneratingDeviceOrientationNotifications();
    EXPECT_EQ(view->updated, std::vector<double>{162});

    // Disabled while the keyboard is still up, so giving up first responder adds no closing 0: the
    // list stays at 216, 0 and 162.
    defaultManager->disable();
    field->resignFirstResponder();
    EXPECT_EQ(view->made.size(), 3u);
}
