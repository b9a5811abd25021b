/*
 * Checks the application object through a host that runs without a display: launching and moving
 * between foreground and background, opening URLs, and the screen geometry for several devices. A
 * recording delegate writes its callbacks into a list, so their order can be compared as a whole.
 * The geometry tests build one host per device profile, set the orientation, then read screen
 * bounds, fixed coordinates, keyboard frame and snapshot size, which all depend on that profile.
 */
#include "Platform/UIKit/Application.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using ui::InterfaceOrientation;
using uikit_testing::UIKitTest;

// Appends a word for each callback, so one comparison checks both which calls came and in what
// order.
class Launching : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value& options) override {
        // Logs the "mode" option, or "plain" when the launch gave none, which shows whether the
        // options reached the delegate.
        log.push_back("launched " + options.value("mode", std::string("plain")));
        // The return value decides the launch: false refuses it, and no "active" follows.
        return agree;
    }
    void applicationDidBecomeActive(ui::Application&) override { log.push_back("active"); }
    void applicationWillResignActive(ui::Application&) override { log.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { log.push_back("foreground"); }
    std::vector<std::string> log;
    bool agree = true;
};

class UIApplication : public UIKitTest {};

TEST_F(UIApplication, LaunchTellsTheDelegateThenBecomesActive) {
    auto delegate = std::make_shared<Launching>();
    std::vector<std::string> notes;
    auto observer = std::make_shared<base::Object>();
    // The handler writes to the local list by reference, while the default centre is shared beyond
    // this test. The observer is therefore taken out again before the test ends.
    base::NotificationCenter::defaultCenter().addObserver(
        observer, [&](const base::Notification& n) { notes.push_back(n.name()); },
        base::ApplicationDidBecomeActiveNotification);
    base::Value options = base::Value::object();
    options["mode"] = "test";
    EXPECT_TRUE(host.launch(delegate, options));
    EXPECT_EQ(delegate->log, std::vector<std::string>({"launched test", "active"}));
    EXPECT_EQ(notes, std::vector<std::string>({base::ApplicationDidBecomeActiveNotification}));
    EXPECT_EQ(host.application().applicationState(), base::ApplicationState::Active);
    host.enterBackground();
    host.enterForeground();
    // Leaving goes through "resign" before "background", and coming back goes through "foreground"
    // before "active", so the inactive step lies on both ways. The list is never cleared, so the
    // launch entries still stand in front.
    EXPECT_EQ(delegate->log,
              std::vector<std::string>({"launched test", "active", "resign", "background", "foreground", "active"}));
    base::NotificationCenter::defaultCenter().removeObserver(observer.get());

    // A delegate that refuses the launch never becomes active.
    auto refusing = std::make_shared<Launching>();
    refusing->agree = false;
    // Launches on the application directly with no options, so the log reads "launched plain".
    EXPECT_FALSE(host.application().launch(refusing));
    EXPECT_EQ(refusing->log, std::vector<std::string>({"launched plain"}));
}

TEST_F(UIApplication, OpensOnlyURLsWithASchemeAndRecordsThem) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.test/page", true},
        {"itms-apps://store.test/app?id=1", true},
        {"mailto:someone@example.test", true},
        {"no scheme here", false},
        {"-rf /", false},
        {"://empty", false},
        {"1http://x", false},
        {"http://with space", false},
        {"http://new\nline", false},
    };
    std::vector<std::string> handed;
    // Stands in for the system's opener and keeps what it is given, so the test can tell that
    // refused URLs never get this far.
    host.application().setURLOpener([&](const std::string& url) {
        handed.push_back(url);
        return true;
    });
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(host.application().openURL(c.url), c.accepted) << c.url;
        // Asking must give the same answer as opening but leave no trace: both calls are made for
        // each case, yet the lists compared below hold an accepted URL once.
        EXPECT_EQ(host.application().canOpenURL(c.url), c.accepted) << c.url;
        if (c.accepted) expected.push_back(c.url);
    }
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(host.application().openedURLs(), expected);
    // Without an opener a request is still recorded, but nothing opens.
    host.application().setURLOpener(nullptr);
    // The URL itself is well formed, so the false result comes from the missing opener alone.
    EXPECT_FALSE(host.application().openURL("https://example.test/other"));
    EXPECT_EQ(host.application().openedURLs().back(), "https://example.test/other");
}

// One device with its expected geometry. The profile gives the size in portrait, whatever the
// orientation, while bounds are what the application sees.
struct ScreenCase {
    const char* name;
    sys::DeviceProfile profile;
    InterfaceOrientation orientation;
    gfx::Rect bounds;
    gfx::Rect keyboard;  // shown, in screen coordinates
    gfx::Rect topStrip;  // an 85-point strip along the interface's top, in fixed coordinates
};

// Width and height are those of the device held upright. They also make up the fixed bounds, which
// do not turn with the interface.
sys::DeviceProfile profile(double w, double h, double scale, const char* version, bool pad = false) {
    sys::DeviceProfile p;
    p.screenWidth = w;
    p.screenHeight = h;
    p.screenScale = scale;
    p.systemVersion = version;
    p.idiom = pad ? sys::UserInterfaceIdiom::Pad : sys::UserInterfaceIdiom::Phone;
    return p;
}

// Says yes both to becoming first responder and to taking text, so focusing it brings up the
// keyboard whose frame is checked.
class Field : public ui::View {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
};

// Does not use the common fixture, because each case needs a host made from its own device
// profile.
class UIScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(UIScreens, BoundsKeyboardAndFixedSpaceFollowDeviceVersionAndOrientation) {
    const ScreenCase& c = GetParam();
    host::HostOptions options;
    options.profile = c.profile;
    host::HeadlessHost host(options);
    // The orientation is set before any geometry is read and before the window is made, since the
    // window takes its size from the screen bounds.
    host.application().setStatusBarOrientation(c.orientation);
    auto screen = ui::Screen::mainScreen();
    EXPECT_EQ(screen->bounds(), c.bounds);
    EXPECT_EQ(screen->scale(), c.profile.screenScale);
    EXPECT_EQ(gfx::mainScreenScale(), c.profile.screenScale);
    EXPECT_EQ(screen->fixedBounds(), gfx::Rect(0, 0, c.profile.screenWidth, c.profile.screenHeight));
    bool landscape = ui::isLandscape(c.orientation);
    // The fixed size is portrait, so in landscape the interface is as wide as the device is high:
    // 480 for a 320 by 480 phone.
    double interfaceWidth = landscape ? c.profile.screenHeight : c.profile.screenWidth;
    // On that phone in LandscapeRight the strip {0, 0, 480, 85} becomes {235, 0, 85, 480}: the
    // interface's top lies along the device's right edge, and 320 - 85 = 235. The next check goes
    // the other way and must return the same strip.
    EXPECT_EQ(screen->convertRectToFixedCoordinateSpace({0, 0, interfaceWidth, 85}), c.topStrip);
    EXPECT_EQ(screen->convertRectFromFixedCoordinateSpace(c.topStrip), gfx::Rect(0, 0, interfaceWidth, 85));

    auto window = std::make_shared<ui::Window>(screen->bounds());
    window->setHidden(false);
    auto field = std::make_shared<Field>();
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(host.application().keyboardFrame(), c.keyboard);

    auto snapshot = host.snapshot();
    ASSERT_TRUE(snapshot);
    // Snapshots are in pixels, so the bounds are multiplied by the scale. The tall phone in
    // landscape on 8.0 gives 568 * 2 = 1136 by 320 * 2 = 640.
    EXPECT_EQ(snapshot->pixelWidth(), static_cast<int>(c.bounds.size.width * c.profile.screenScale));
    EXPECT_EQ(snapshot->pixelHeight(), static_cast<int>(c.bounds.size.height * c.profile.screenScale));
}

// Where bounds follow the interface, the keyboard's top is the screen height less the keyboard
// height: 568 - 216 = 352 on the tall phone, 1024 - 264 = 760 on the upright pad and 768 - 352 =
// 416 on the turned one. From 8.0 the bounds turn with the interface, while the strip stays in
// fixed coordinates, so on the turned pad it starts at 768 - 85 = 683.
INSTANTIATE_TEST_SUITE_P(UIDevices, UIScreens,
                         ::testing::Values(ScreenCase{"tall phone",
                                                      profile(320, 568, 2, "7.1"),
                                                      InterfaceOrientation::Portrait,
                                                      {0, 0, 320, 568},
                                                      {0, 352, 320, 216},
                                                      {0, 0, 320, 85}},
                                           // Before 8.0 the screen stays portrait; the keyboard lies along the
                                           // interface's bottom, the device's left edge.
                                           ScreenCase{"phone, landscape, 7",
                                                      profile(320, 480, 1, "7.1"),
                                                      InterfaceOrientation::LandscapeRight,
                                                      {0, 0, 320, 480},
                                                      {0, 0, 162, 480},
                                                      {235, 0, 85, 480}},
                                           ScreenCase{"tall phone, landscape, 8",
                                                      profile(320, 568, 2, "8.0"),
                                                      InterfaceOrientation::LandscapeLeft,
                                                      {0, 0, 568, 320},
                                                      {0, 158, 568, 162},
                                                      {0, 0, 85, 568}},
                                           ScreenCase{"pad",
                                                      profile(768, 1024, 1, "7.1", true),
                                                      InterfaceOrientation::Portrait,
                                                      {0, 0, 768, 1024},
                                                      {0, 760, 768, 264},
                                                      {0, 0, 768, 85}},
                                           ScreenCase{"pad, landscape, 8",
                                                      profile(768, 1024, 2, "8.1", true),
                                                      InterfaceOrientation::LandscapeRight,
                                                      {0, 0, 1024, 768},
                                                      {0, 416, 1024, 352},
                                                      {683, 0, 85, 1024}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 // GoogleTest does not accept spaces or commas in test names, so
                                 // "phone, landscape, 7" becomes "phonelandscape7". Names must
                                 // still differ once those are dropped. The cast is needed because
                                 // isalnum is undefined for negative char values.
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name.push_back(*p);
                             }
                             return name;
                         });

}  // namespace
