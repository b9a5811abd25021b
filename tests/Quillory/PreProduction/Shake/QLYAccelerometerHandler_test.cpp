// Shake detection between the shared accelerometer and the app's delegate: the threshold per
// device, the two-axis rule, one notification per shake with a calm pair in between, every reading
// passed on, and the hook that wraps each delegate (also none) without taking it over.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/Services/MotionManager.h"
#include "Quillory/PreProduction/Shake/QLYAccelerometerHandler.h"
#include "Quillory/Shared/Services/QLYNotifications.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace qly;

// Feeds acceleration readings to shake handlers and counts the notifications that come out. Some
// tests hand readings straight to a handler to pin down its thresholds; others install the setter
// hook and send readings through the shared accelerometer, to see that the app's own delegate
// still gets them. The recording delegate keeps what it receives, and the fixture notes how many
// readings it had when a shake was posted, which gives the order of the two. Hook, delegate,
// association and device profile are process-wide, so TearDown puts them back.
struct ShakeAppDelegate : ui::AccelerometerDelegate {
    bool implementsDidAccelerate() const override { return true; }
    void didAccelerate(ui::Accelerometer&, const ui::AccelerationPtr& reading) override { readings.push_back(reading); }
    std::vector<ui::AccelerationPtr> readings;
};

class QLYShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback captures the fixture, so it must be removed before the fixture goes; the
        // owner object serves as the key for that.
        base::NotificationCenter::defaultCenter().addObserver(
            owner,
            [this](const base::Notification& n) {
                ++shakes;
                EXPECT_EQ(n.object(), nullptr);
                // Tests that feed a handler directly have no app delegate, so there is nothing to
                // count there.
                if (app) readingsAtLastShake = app->readings.size();
            },
            QLYShakeEventOccured);
    }
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(owner.get());
        // The hook goes first, so that clearing the delegate below cannot wrap the null in a new
        // handler.
        ui::Accelerometer::setDelegateSetterHook({});
        accelerometer->setAssociatedObject(QLYAccelerometerDelegateAssociationKey, nullptr);
        accelerometer->setDelegateDirectly(nullptr);
        sys::resetCurrentDeviceProfile();
    }
    // Goes past the accelerometer and its hook: the handler gets the readings in the given order,
    // and each is compared with the one before it.
    void feed(QLYAccelerometerHandler& handler, const std::vector<std::array<double, 3>>& readings) {
        for (const auto& r : readings)
            handler.didAccelerate(*accelerometer, std::make_shared<ui::Acceleration>(r[0], r[1], r[2], 0));
    }

    std::shared_ptr<base::Object> owner = std::make_shared<base::Object>();
    const std::shared_ptr<ui::Accelerometer>& accelerometer = ui::Accelerometer::sharedAccelerometer();
    std::shared_ptr<ShakeAppDelegate> app;
    int shakes = 0;
    size_t readingsAtLastShake = 0;
};

TEST_F(QLYShakeTest, AShakeNeedsTwoAxesBeyondTheDevicesThreshold) {
    struct Case {
        const char* what;
        bool pad;
        std::array<double, 3> from, to;
        int shakes;
    };
    // What counts is the change on an axis since the previous reading, not the reading itself. For
    // x and z, z goes from -1 to 1.5, a change of 2.5, which together with 2.5 on x makes two axes
    // beyond 2. A change equal to the threshold is not beyond it.
    const Case cases[] = {
        {"2.1 g on two axes, phone", false, {0, 0, -1}, {2.1, -2.1, -1}, 1},
        {"1.5 g on two axes, phone", false, {0, 0, -1}, {1.5, 1.5, -1}, 0},
        {"1.5 g on two axes, pad", true, {0, 0, -1}, {1.5, 1.5, -1}, 1},
        {"x and z, phone", false, {0, 0, -1}, {2.5, 0, 1.5}, 1},
        {"one axis only", false, {0, 0, -1}, {9, 0, -1}, 0},
        {"exactly the threshold", false, {0, 0, 0}, {2, 2, 2}, 0},
        {"exactly the threshold, pad", true, {0, 0, 0}, {1, 1, 0}, 0},
    };
    for (const auto& c : cases) {
        sys::DeviceProfile profile;
        if (c.pad) profile.idiom = sys::UserInterfaceIdiom::Pad;
        sys::setCurrentDeviceProfile(profile);
        // A new handler for each case has no previous reading left over from the case before, and
        // it is made after the profile is set.
        auto handler = std::make_shared<QLYAccelerometerHandler>();
        EXPECT_EQ(handler->threshold(), c.pad ? 1u : 2u) << c.what;
        shakes = 0;
        feed(*handler, {c.from});
        EXPECT_EQ(shakes, 0) << c.what << ": the first reading only becomes the previous one";
        feed(*handler, {c.to});
        EXPECT_EQ(shakes, c.shakes) << c.what;
    }
}

TEST_F(QLYShakeTest, ALongShakePostsOnceAndASecondNeedsACalmPairBetween) {
    auto handler = std::make_shared<QLYAccelerometerHandler>();
    // The first step changes x and y by 2.5, the next two by 5. All three are beyond the threshold
    // of 2, yet one notification is posted because the handler stays excited.
    feed(*handler, {{0, 0, -1}, {2.5, 2.5, -1}, {-2.5, -2.5, -1}, {2.5, 2.5, -1}});
    EXPECT_EQ(shakes, 1);
    EXPECT_TRUE(handler->isExcited());
    // Still moving on two axes by more than 0.2: no calm yet.
    feed(*handler, {{2.2, 2.8, -1}});
    EXPECT_TRUE(handler->isExcited());
    // Only one axis moves by more than 0.2: calm.
    feed(*handler, {{1.0, 2.9, -1}});
    EXPECT_FALSE(handler->isExcited());
    // Calm again, the changes of 3 and 4.9 count as a new shake.
    feed(*handler, {{-2.0, -2.0, -1}});
    EXPECT_EQ(shakes, 2);
}

TEST_F(QLYShakeTest, TheCalmThresholdIsTheSinglePrecisionTwoTenths) {
    auto handler = std::make_shared<QLYAccelerometerHandler>();
    feed(*handler, {{0, 0, 0}, {3, 3, 0}});
    ASSERT_TRUE(handler->isExcited());
    // 0.2 in double precision lies below the single-precision 0.2: not more than it, so calm.
    feed(*handler, {{3.2, 3.2, 0}});
    EXPECT_FALSE(handler->isExcited());
}

TEST_F(QLYShakeTest, TheHookWrapsEveryDelegateAndPassesEachReadingOnAfterTheTest) {
    auto earlier = std::make_shared<ShakeAppDelegate>();
    accelerometer->setDelegate(earlier);
    QLYAccelerometerHandler::swizzleAccelerometerSetDelegateMethod();
    QLYAccelerometerHandler::swizzleAccelerometerSetDelegateMethod();  // a second install changes nothing

    auto first = std::dynamic_pointer_cast<QLYAccelerometerHandler>(accelerometer->delegate());
    ASSERT_TRUE(first) << "the delegate already in place is wrapped at once";
    // Had the second install wrapped again, this would be another handler instead of the app's
    // delegate.
    EXPECT_EQ(first->delegate(), earlier);
    EXPECT_EQ(accelerometer->associatedObject(QLYAccelerometerDelegateAssociationKey), first);

    app = std::make_shared<ShakeAppDelegate>();
    accelerometer->setDelegate(app);
    auto handler = std::dynamic_pointer_cast<QLYAccelerometerHandler>(accelerometer->delegate());
    ASSERT_TRUE(handler);
    EXPECT_NE(handler, first) << "a new assignment makes a new handler";
    EXPECT_EQ(handler->delegate(), app);
    EXPECT_EQ(accelerometer->associatedObject(QLYAccelerometerDelegateAssociationKey), handler);
    // The fixture holds the one reference, so neither the accelerometer nor the handler keeps the
    // app's delegate alive.
    EXPECT_EQ(app.use_count(), 1) << "the app's delegate is not retained";

    // The first reading becomes the previous one, the second changes x and y by 2.5 and posts, and
    // the third changes nothing. At the notification the app had therefore received one reading.
    accelerometer->deliverAcceleration(0, 0, -1);
    accelerometer->deliverAcceleration(2.5, 2.5, -1);
    accelerometer->deliverAcceleration(2.5, 2.5, -1);
    EXPECT_EQ(shakes, 1);
    EXPECT_EQ(readingsAtLastShake, 1u) << "the shaking reading reaches the app after the notification";
    ASSERT_EQ(app->readings.size(), 3u) << "every reading, the shaking one too";
    EXPECT_EQ(app->readings[1]->x, 2.5);

    accelerometer->setDelegate(nullptr);
    auto alone = std::dynamic_pointer_cast<QLYAccelerometerHandler>(accelerometer->delegate());
    ASSERT_TRUE(alone) << "an app without a delegate still has shakes detected";
    EXPECT_EQ(alone->delegate(), nullptr);
    // The new handler knows no earlier reading, so it needs this one at rest before the next can
    // count as a shake.
    accelerometer->deliverAcceleration(0, 0, -1);
    accelerometer->deliverAcceleration(-2.5, 2.5, -1);
    EXPECT_EQ(shakes, 2);
}

TEST_F(QLYShakeTest, TheDevicesShakeReachesTheHandlerThroughTheAccelerometersSampling) {
    host::HeadlessHost host;
    QLYAccelerometerHandler::swizzleAccelerometerSetDelegateMethod();
    app = std::make_shared<ShakeAppDelegate>();
    accelerometer->setDelegate(app);
    // Lets the accelerometer sample at rest first, so that the shake has earlier readings to
    // differ from.
    host.advance(0.2);
    host.shake();
    host.advance(0.3);
    EXPECT_EQ(shakes, 1);
    EXPECT_GE(app->readings.size(), 7u) << "one reading per tenth of a second";
}

}  // namespace
