/*
 * Checks the two ways in which a shake is noticed: from accelerometer samples and from the motion
 * events of a window. In the sampling tests a reading goes into the motion manager and a virtual
 * clock moves on by one interval; the handler's timer then compares the reading with the one
 * before and tells its delegate. In the gesture tests events are injected into the shared
 * application, where a hook opens the report screen unless the window is a QRNWindow. Device
 * profile and application are shared by the whole process, so the tests reset them.
 */
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/Services/Shake/QRNMotionManagerHandler.h"
#include "Norvella/Services/Shake/QRNShakeGestureHandler.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Norvella/Utility/QRNWindow.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qrn;

namespace {

struct ShakeCounter : QRNAccelerometerHandlerDelegate {
    void accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling&) override { ++shakes; }
    int shakes = 0;
};

// Does by hand what an injector would do: the properties are set first, because awakeFromInjection
// takes the motion manager from the holder. Without a holder an empty one is used, and the handler
// makes its own manager.
std::shared_ptr<QRNAccelerometerHandler> awakenedHandler(std::shared_ptr<QRNMotionManagerHandler> holder = nullptr) {
    auto handler = std::make_shared<QRNAccelerometerHandler>();
    handler->motionManagerHandler = holder ? holder : std::make_shared<QRNMotionManagerHandler>();
    handler->timerFactory = std::make_shared<QRNWeakTimerFactory>();
    handler->awakeFromInjection();
    return handler;
}

sys::AccelerometerDataPtr sample(double x, double y, double z) {
    return std::make_shared<sys::AccelerometerData>(x, y, z);
}

}  // namespace

// A sample counts as a shake when its change from the previous one is above the threshold on at
// least two axes. The size of the change matters, not its direction: from (1, -1, 0) to (-1.5,
// 1.5, 3) the changes are 2.5, 2.5 and 3, while a change of exactly 2.0 on three axes is not
// enough.
TEST(QRNAccelerometerHandler, ShakeTestNeedsTwoAxesStrictlyAboveTheThreshold) {
    struct Case {
        bool pad;
        sys::AccelerometerDataPtr previous, next;
        bool shaking;
    };
    const std::vector<Case> cases = {
        {false, sample(0, 0, 0), sample(2.1, 2.1, 0), true},
        {false, sample(0, 0, 0), sample(2.1, 0, 0), false},
        {false, sample(0, 0, 0), sample(2.0, 2.0, 2.0), false},
        {false, sample(1, -1, 0), sample(-1.5, 1.5, 3), true},
        {false, nullptr, sample(0, 2.5, 2.5), true},
        {false, sample(2.5, 2.5, 0), nullptr, true},
        {true, sample(0, 0, 0), sample(1.3, 1.3, 0), true},
        {true, sample(0, 0, 0), sample(1.29, 0, 1.29), false},
    };
    for (const auto& c : cases) {
        sys::DeviceProfile profile;
        profile.idiom = c.pad ? sys::UserInterfaceIdiom::Pad : sys::UserInterfaceIdiom::Phone;
        sys::setCurrentDeviceProfile(profile);
        auto handler = awakenedHandler();
        // The pad value is 1.3 as a float widened to double, so a change of 1.3 is just above it
        // and 1.29 is below.
        EXPECT_EQ(handler->threshold, c.pad ? 1.2999999523162842 : 2.0);
        handler->lastAcceleration = c.previous;
        EXPECT_EQ(handler->isShakingWithNewAccelerometerData(c.next), c.shaking)
            << "pad " << c.pad << " case " << (&c - cases.data());
    }
    // The last case leaves a pad profile, under which later tests would get the lower threshold.
    sys::resetCurrentDeviceProfile();
}

TEST(QRNAccelerometerHandler, UsesTheRegisteredMotionManagerOrItsOwn) {
    auto holder = std::make_shared<QRNMotionManagerHandler>();
    holder->registerMotionManager(std::make_shared<base::Object>());
    EXPECT_EQ(holder->motionManager(), nullptr);
    auto own = awakenedHandler(holder);
    ASSERT_TRUE(own->motionManager);

    auto registered = std::make_shared<sys::MotionManager>();
    holder->registerMotionManager(registered);
    holder->registerMotionManager(std::make_shared<base::Object>());
    EXPECT_EQ(holder->motionManager(), registered);
    EXPECT_EQ(awakenedHandler(holder)->motionManager, registered);
}

class QRNAccelerometerSampling : public ::testing::Test {
protected:
    // One sampling step with the given reading.
    void step(double x, double y, double z) {
        handler->motionManager->receiveAcceleration(x, y, z);
        clock.advance(QRNAccelerometerHandler::SamplingInterval);
    }

    base::VirtualClock clock;
    std::shared_ptr<ShakeCounter> counter = std::make_shared<ShakeCounter>();
    std::shared_ptr<QRNAccelerometerHandler> handler = awakenedHandler();
};

TEST_F(QRNAccelerometerSampling, ReportsALongShakeOnceAndAgainOnlyAfterACalmStep) {
    handler->setDelegate(counter);
    handler->turnOnAccelerometer();
    EXPECT_TRUE(handler->motionManager->isAccelerometerActive());

    // The first sample is not judged, although isShakingWithNewAccelerometerData would say yes to
    // it with no previous one.
    step(2.5, 2.5, -1);  // primes the previous sample only
    EXPECT_EQ(counter->shakes, 0);
    step(-2.5, -2.5, -1);
    EXPECT_EQ(counter->shakes, 1);
    EXPECT_TRUE(handler->hysteresisExcited);
    // The handler stays excited: each swing from -2.5 to 2.5 or back changes two axes by 5, so
    // there is no calm step and no new report.
    for (int i = 0; i < 4; ++i) step(i % 2 ? -2.5 : 2.5, i % 2 ? -2.5 : 2.5, -1);
    EXPECT_EQ(counter->shakes, 1);

    // A change of 0.1 ends the shake; the next one, from -2.4 to 2.5, is 4.9 and counts anew.
    step(-2.4, -2.4, -1);  // calm against its predecessor, though far from rest
    EXPECT_FALSE(handler->hysteresisExcited);
    step(2.5, 2.5, -1);
    EXPECT_EQ(counter->shakes, 2);
}

TEST_F(QRNAccelerometerSampling, GoesOnWithoutADelegateAndStopsWhenFreed) {
    handler->turnOnAccelerometer();
    step(0, 0, -1);
    step(2.5, 2.5, -1);  // no delegate: nothing told, yet the shake is seen
    EXPECT_TRUE(handler->hysteresisExcited);

    handler->setDelegate(counter);
    step(2.5, 2.5, -1);  // calm: no change from the previous sample
    // This step already brings the one report, since going back to 0 changes two axes by 2.5. The
    // step after it is the same shake going on.
    step(0, 0, -1);
    step(2.5, 2.5, -1);
    EXPECT_EQ(counter->shakes, 1);

    // Both are kept here so that they can be looked at after the handler is gone. Neither may keep
    // the handler alive, or reset() would not end the sampling.
    auto manager = handler->motionManager;
    auto timer = handler->accelerometerUpdatesTimer;
    handler.reset();
    EXPECT_FALSE(manager->isAccelerometerActive());
    EXPECT_FALSE(timer->isValid());
}

TEST_F(QRNAccelerometerSampling, TheHandlersOwnManagerHearsTheDeviceWhileSampling) {
    auto idle = std::make_shared<sys::MotionManager>();
    handler->setDelegate(counter);
    sys::MotionManager::deviceDidAccelerate(2.5, 2.5, -1);  // before sampling: not heard
    EXPECT_EQ(handler->motionManager->accelerometerData(), nullptr);

    handler->turnOnAccelerometer();
    for (double s : {2.5, -2.5}) {
        sys::MotionManager::deviceDidAccelerate(s, s, -1);
        clock.advance(QRNAccelerometerHandler::SamplingInterval);
    }
    EXPECT_EQ(counter->shakes, 1);
    EXPECT_EQ(idle->accelerometerData(), nullptr);

    auto manager = handler->motionManager;
    handler.reset();
    // The manager has stopped, so this reading passes it by and the last one, -2.5, remains.
    sys::MotionManager::deviceDidAccelerate(0, 0, -1);
    ASSERT_TRUE(manager->accelerometerData());
    EXPECT_EQ(manager->accelerometerData()->x, -2.5);
}

TEST_F(QRNAccelerometerSampling, ASecondTurnOnLeavesTheFirstTimerRunning) {
    handler->turnOnAccelerometer();
    // The handler's field holds the newest timer only, so the test keeps the first to check it and
    // to stop it at the end.
    auto first = handler->accelerometerUpdatesTimer;
    handler->turnOnAccelerometer();
    EXPECT_NE(handler->accelerometerUpdatesTimer, first);
    EXPECT_TRUE(first->isValid());
    first->invalidate();
}

namespace {

class SimulatorShakeHook : public QRNShakeGestureHandler {
public:
    bool simulator = true;
    int reports = 0;

protected:
    bool runsOnSimulator() const override { return simulator; }
    void showReportScreen() override { ++reports; }
};

// Has QRNWindow as its base, which is what tells an overlay from the app's own window; AppWindow
// differs from it only in that base. The count goes up before the event is passed on.
class MotionRecordingWindow : public QRNWindow {
public:
    using QRNWindow::QRNWindow;
    void motionEnded(ui::EventSubtype motion, const ui::Event* event) override {
        ++motions;
        QRNWindow::motionEnded(motion, event);
    }
    int motions = 0;
};

class AppWindow : public ui::Window {
public:
    using ui::Window::Window;
    void motionEnded(ui::EventSubtype motion, const ui::Event* event) override {
        ++motions;
        ui::Window::motionEnded(motion, event);
    }
    int motions = 0;
};

}  // namespace

class QRNShakeGesture : public ::testing::Test {
protected:
    void TearDown() override { ui::Application::shared().reset(); }
    template <typename W>
    std::shared_ptr<W> keyWindow() {
        auto window = std::make_shared<W>(gfx::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        return window;
    }
    // A shake is two events, but motionEnded is called for only one of them, so the windows count
    // it once.
    void shake() {
        ui::Application::shared().injectMotion(ui::EventSubtype::MotionShake, true);
        ui::Application::shared().injectMotion(ui::EventSubtype::MotionShake, false);
    }
};

TEST_F(QRNShakeGesture, ADeviceBuildInstallsNoHook) {
    auto handler = std::make_shared<SimulatorShakeHook>();
    handler->simulator = false;
    handler->turnOnShakeGestureToReportProblem();
    EXPECT_FALSE(handler->isHookInstalled());
    EXPECT_FALSE(ui::Responder::isMotionEndedHookInstalled());
}

TEST_F(QRNShakeGesture, AShakeInTheAppOpensTheReportScreenAndStillReachesTheWindow) {
    auto handler = std::make_shared<SimulatorShakeHook>();
    handler->turnOnShakeGestureToReportProblem();
    ASSERT_TRUE(handler->isHookInstalled());
    auto window = keyWindow<AppWindow>();
    shake();
    EXPECT_EQ(handler->reports, 1);
    EXPECT_EQ(window->motions, 1);
    // The hook must go with the handler, or it would outlive the object it reports to.
    handler.reset();
    EXPECT_FALSE(ui::Responder::isMotionEndedHookInstalled());
}

TEST_F(QRNShakeGesture, AShakeInAnOverlayWindowOnlyReachesTheWindow) {
    auto handler = std::make_shared<SimulatorShakeHook>();
    handler->turnOnShakeGestureToReportProblem();
    auto overlay = keyWindow<MotionRecordingWindow>();
    shake();
    EXPECT_EQ(handler->reports, 0);
    EXPECT_EQ(overlay->motions, 1);

    // Other motions never open it.
    handler->swizzleUIWindowMotionEnded(ui::Application::shared(), ui::EventSubtype::None, nullptr);
    EXPECT_EQ(handler->reports, 0);
}
