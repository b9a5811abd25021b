/*
 * Checks how the keyboard's height, animation duration and curve are read from a notification's
 * user info. Two tests feed handmade dictionaries, and the last takes the one the platform posts,
 * so the keys and value types are proved against the real sender. A missing entry reads as 0
 * throughout. Only the height depends on the system version and the orientation.
 */
#include "Norvella/Utility/Categories/NSDictionary+QRNAdditions.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/TextView.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

#include <optional>

using categories_testing::SystemVersionScope;
using namespace qrn;
using ui::InterfaceOrientation;

namespace {

// Duration and curve are taken as base::Value so that a test can pass whole or fractional numbers;
// the frame is boxed with the platform's own helper.
base::Value keyboardInfo(gfx::Rect end, base::Value duration, base::Value curve) {
    base::Value info = base::Value::object();
    info[ui::KeyboardFrameEndUserInfoKey] = ui::valueWithRect(end);
    info[ui::KeyboardAnimationDurationUserInfoKey] = duration;
    info[ui::KeyboardAnimationCurveUserInfoKey] = curve;
    return info;
}

TEST(QRNKeyboardUserInfo, HeightIsTheEndFramesWidthInLandscapeBeforeEight) {
    struct Case {
        const char* version;
        InterfaceOrientation orientation;
        double height;
    };
    // Width and height differ, so the result tells which was read. Before 8 the frame is in
    // portrait screen coordinates, so a keyboard in landscape has its height in the width: 1024 on
    // 7.1, 352 on 8.0.
    const base::Value info = keyboardInfo({0, 0, 1024, 352}, 0.25, 7);
    for (const Case& c : {
             Case{"7.1", InterfaceOrientation::LandscapeLeft, 1024},
             Case{"7.1", InterfaceOrientation::LandscapeRight, 1024},
             Case{"7.1", InterfaceOrientation::Portrait, 352},
             Case{"7.1.2", InterfaceOrientation::PortraitUpsideDown, 352},
             Case{"8.0", InterfaceOrientation::LandscapeLeft, 352},
             Case{"10.3", InterfaceOrientation::LandscapeRight, 352},  // compared as numbers, not text
             Case{"7.10", InterfaceOrientation::LandscapeRight, 1024},
         }) {
        SystemVersionScope scope(c.version);
        EXPECT_EQ(qrn_keyboardHeightForOrientation(info, c.orientation), c.height)
            << c.version << " orientation " << static_cast<int>(c.orientation);
    }
    EXPECT_EQ(qrn_keyboardHeightForOrientation(base::Value::object(), InterfaceOrientation::Portrait), 0);
}

TEST(QRNKeyboardUserInfo, DurationInSinglePrecisionAndCurveAsAnimationOptions) {
    struct Case {
        base::Value duration;
        base::Value curve;
        double seconds;
        unsigned options;
    };
    // The curve moves up 16 bits to become an option: 7 * 65536 = 458752. The duration passes
    // through a float, so 0.1 comes back as the slightly larger 0.1f and an exact comparison with
    // 0.1 would fail; 0.25 survives unchanged.
    for (const Case& c : {
             Case{0.25, 7, 0.25, 458752}, Case{0.1, 3, static_cast<double>(0.1f), ui::ViewAnimationOptionCurveLinear},
             Case{1, 7.0, 1.0, 458752},  // numbers of either kind
         }) {
        base::Value info = keyboardInfo({}, c.duration, c.curve);
        EXPECT_EQ(qrn_keyboardAnimationDuration(info), c.seconds) << c.duration;
        EXPECT_EQ(qrn_keyboardAnimation(info), c.options) << c.curve;
    }
    EXPECT_EQ(qrn_keyboardAnimationDuration(base::Value::object()), 0);
    EXPECT_EQ(qrn_keyboardAnimation(base::Value::object()), 0u);
}

// The values read from the notification the platform posts when a text view starts editing.
TEST(QRNKeyboardUserInfo, ReadsThePlatformsOwnKeyboardNotification) {
    // The application is shared between tests, so it is reset here and again at the end to keep
    // windows and focus from leaking either way.
    ui::Application::shared().reset();
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    window->setHidden(false);
    auto textView = std::make_shared<ui::TextView>(gfx::Rect{0, 0, 100, 100});
    window->addSubview(textView);

    std::optional<base::Value> seen;
    auto observer = std::make_shared<base::Object>();
    auto& center = base::NotificationCenter::defaultCenter();
    // Registered before the text view gets focus, because the notification is posted during
    // becomeFirstResponder and would otherwise be missed.
    center.addObserver(
        observer, [&seen](const base::Notification& n) { seen = n.userInfo(); }, ui::KeyboardWillShowNotification);
    ASSERT_TRUE(textView->becomeFirstResponder());
    // Removed before focus is given up, so `seen` keeps the values of the showing keyboard. The
    // block also refers to that local variable and must not stay registered.
    center.removeObserver(observer.get());
    textView->resignFirstResponder();

    ASSERT_TRUE(seen);
    EXPECT_EQ(qrn_keyboardAnimationDuration(*seen), ui::KeyboardAnimationDuration);
    EXPECT_EQ(qrn_keyboardAnimation(*seen), 458752u);
    auto end = ui::rectFromValue((*seen)[ui::KeyboardFrameEndUserInfoKey]);
    ASSERT_TRUE(end);
    EXPECT_GT(end->size.height, 0);
    EXPECT_EQ(qrn_keyboardHeightForOrientation(*seen, InterfaceOrientation::Portrait), end->size.height);
    ui::Application::shared().reset();
}

}  // namespace
