/*
 * Checks tours, the small scripts that act on an app as a user would, from text to visible effect.
 * `parseTour` turns the text into steps or names the faulty line, and `playTour` carries the steps
 * out on a headless host. The `HostTour` fixture launches the sample app for each test, and its
 * `play` joins parsing and playing. Within a test the app keeps its state from one `play` to the
 * next, so later checks build on earlier steps.
 */
#include "Platform/Host/Tour.h"

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"
#include "tests/Platform/Host/SampleApp.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using Kind = host::TourStep::Kind;

TEST(HostTourParse, ReadsEachKindOfStep) {
    std::string error;
    auto tour = host::parseTour(R"(# a comment, then a blank line

tap "Add"
  tap 160,300
long-press "Panel"
long-press 10,10 2.5
swipe "Panel" left
swipe 300,100 20,100
type "say \"hi\" \\ there"
shake
rotate landscape-left
wait 0.25
)",
                                &error);
    ASSERT_TRUE(tour) << error;
    ASSERT_EQ(tour->steps.size(), 10u);
    const auto& s = tour->steps;
    EXPECT_EQ(s[0].kind, Kind::Tap);
    EXPECT_EQ(s[0].label, "Add");
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].point, gfx::Point(160, 300));
    // A step aimed at a point has no label, which is how it can be told from one aimed at a view.
    EXPECT_FALSE(s[1].label);
    // The source text is kept without its indentation, ready to be quoted in an error message.
    EXPECT_EQ(s[1].source, "tap 160,300");
    // A long press without a duration lasts one second; the step after it gives its own, 2.5.
    EXPECT_EQ(s[2].seconds, 1.0);
    EXPECT_EQ(s[3].seconds, 2.5);
    EXPECT_EQ(s[4].direction, ui::SwipeGestureRecognizerDirectionLeft);
    EXPECT_EQ(s[5].to, gfx::Point(20, 100));
    // Inside quotes, a backslash makes the next quote or backslash an ordinary character, so the
    // stored text has the plain signs.
    EXPECT_EQ(s[6].text, "say \"hi\" \\ there");
    EXPECT_EQ(s[7].kind, Kind::Shake);
    EXPECT_EQ(s[8].orientation, sys::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(s[9].seconds, 0.25);
}

TEST(HostTourParse, NamesTheLineOfAWrongStep) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages are compared whole, wording included. The second row puts its mistake after a good
    // step to show that the line number moves with the text and that one bad step rejects the
    // whole tour.
    const Case cases[] = {
        {"tap", "line 1: tap needs a \"label\" or a point X,Y"},
        {"wait 1\ntap \"Add", "line 2: a quote is not closed"},
        {"tap 1,2 3,4", "line 1: tap takes one target"},
        {"fly \"Add\"", "line 1: unknown step: fly"},
        {"\"Add\"", "line 1: a step starts with its name, not with \"Add\""},
        {"swipe \"Panel\" sideways", "line 1: swipe at a view needs left, right, up or down, not sideways"},
        {"swipe 1,2 far", "line 1: bad end point: far"},
        {"long-press \"Panel\" -1", "line 1: bad duration: -1"},
        {"type hello", "line 1: type takes one \"text\""},
        {"shake hard", "line 1: shake takes nothing"},
        {"rotate sideways", "line 1: rotate needs portrait, upside-down, landscape-left or landscape-right"},
        {"wait soon", "line 1: wait needs a number of seconds"},
        {"background now", "line 1: background takes nothing"},
        {"expect Add", "line 1: expect takes one \"label\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(host::parseTour(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
    std::string error;
    // A file that cannot be read is reported through the same error string as a bad step, with the
    // path in it.
    EXPECT_FALSE(host::readTour("/nonexistent/tour.txt", &error));
    EXPECT_NE(error.find("cannot read the tour /nonexistent/tour.txt"), std::string::npos) << error;
}

class HostTour : public testsupport::TempHomeTest {
protected:
    // A launch that fails stops the test here, before its body uses `app->screen`, which exists
    // only after a launch.
    void SetUp() override { ASSERT_TRUE(host.launch(app)); }
    // Returns false both for a tour that cannot be parsed and for one that stops part way; `error`
    // tells which. A tour that does not parse plays none of its steps. `dir` is where the
    // snapshots go, and tests that want none leave it empty.
    bool play(const std::string& text, std::string* error, const std::string& dir = {}) {
        auto tour = host::parseTour(text, error);
        return tour && host::playTour(host, *tour, dir, error);
    }
    host::HeadlessHost host;
    std::shared_ptr<sample::SampleApp> app = std::make_shared<sample::SampleApp>();
};

TEST_F(HostTour, PlaysStepsByLabelAndByPointAndWritesASnapshotAfterEach) {
    std::string dir = home.pathFor("shots");
    std::string error;
    // The second tap hits the same button by position: "Add" starts at 20,240 and measures 130 x
    // 60, so its middle is 20 + 65 = 85 and 240 + 30 = 270. That makes two presses. Tapping "Name"
    // has to come before typing, because text goes to the view that has the focus.
    ASSERT_TRUE(play("tap \"Add\"\ntap 85,270\ntap \"Name\"\ntype \"Ada\"\nswipe \"Panel\" left\n", &error, dir))
        << error;
    auto& screen = *app->screen;
    EXPECT_EQ(screen.count, 2);
    EXPECT_EQ(screen.greeting->text(), "Hello, Ada");
    EXPECT_EQ(screen.status->text(), "Swiped left");

    auto names = base::FileManager::defaultManager()->contentsOfDirectoryAtPath(dir);
    ASSERT_TRUE(names);
    // A directory listing comes in no set order. The three-digit numbers make the order of the
    // names the order of the steps.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names,
              std::vector<std::string>({"001-tap.png", "002-tap.png", "003-tap.png", "004-type.png", "005-swipe.png"}));
    // The first shot already shows the counted panel (green) at scale 2.
    auto data = base::FileManager::defaultManager()->contentsAtPath(dir + "/001-tap.png");
    ASSERT_TRUE(data);
    auto image = gfx::Image::fromData(*data);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    // Pixel 20,60 is point 10,30. That is inside the panel, which starts at y 20, and left of the
    // counter, which starts at x 20, so no lettering can change the colour.
    EXPECT_TRUE(graphics_testing::pixelIs(image, 20, 60, sample::PanelCounted));

    // These plays go on with the same running app. Each must replace the status left by the one
    // before, so an event that got lost would show as the old text.
    ASSERT_TRUE(play("long-press \"Panel\" 1\n", &error)) << error;
    EXPECT_EQ(screen.status->text(), "Held");
    ASSERT_TRUE(play("shake\n", &error)) << error;
    EXPECT_EQ(screen.status->text(), "Shaken");
    ASSERT_TRUE(play("rotate landscape-left\nwait 0.5\n", &error)) << error;
    EXPECT_EQ(screen.status->text(), "Turned");
}

TEST_F(HostTour, SendsTheAppToTheBackgroundAndBackAndExpectsViewsOnScreen) {
    std::vector<std::string> seen;
    for (const char* name :
         {base::ApplicationDidEnterBackgroundNotification, base::ApplicationDidBecomeActiveNotification}) {
        // `name` is captured by value because the loop variable changes, and `seen` by reference
        // so that both observers fill one list. The screen is the observer, which is the key for
        // removing both of them at the end.
        base::NotificationCenter::defaultCenter().addObserver(
            app->screen, [&seen, name](const base::Notification&) { seen.push_back(name); }, name);
    }
    std::string error;
    ASSERT_TRUE(play("expect \"Counter\"\nbackground\nforeground\n", &error)) << error;
    // Comparing the whole list checks the order too, and that each notice arrived exactly once.
    EXPECT_EQ(seen, std::vector<std::string>({base::ApplicationDidEnterBackgroundNotification,
                                              base::ApplicationDidBecomeActiveNotification}));
    EXPECT_EQ(host.application().applicationState(), base::ApplicationState::Active);
    // The last line of a tour needs no newline. A failure while playing is reported as the line
    // number, the step as it was written and then the reason.
    EXPECT_FALSE(play("expect \"Send\"", &error));
    EXPECT_EQ(error, "line 1: expect \"Send\": no view with the accessibility label \"Send\" is on screen");
    // The observers write to `seen`, a local variable, so they have to go before it does.
    base::NotificationCenter::defaultCenter().removeObserver(app->screen.get());
}

TEST_F(HostTour, StopsAtAStepThatCannotBeDone) {
    struct Case {
        const char* tour;
        const char* message;
    };
    // The rows run against one app, so their effects add up. Only the first row presses "Add", and
    // it places a second press after the failing step. The point 900,900 lies outside the 320 x
    // 568 screen.
    const Case cases[] = {
        {"tap \"Add\"\ntap \"Send\"\ntap \"Add\"",
         "line 2: tap \"Send\": no view with the accessibility label \"Send\" is on screen"},
        {"type \"lost\"", "line 1: type \"lost\": nothing on screen takes text (no first responder)"},
        {"tap 900,900", "line 1: tap 900,900: nothing on screen at 900,900"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(play(c.tour, &error)) << c.tour;
        EXPECT_EQ(error, c.message);
    }
    // One press came before the missing label and one after it. A count of 2 would mean that the
    // tour had carried on past its error.
    EXPECT_EQ(app->screen->count, 1) << "the step after the missing label was not played";

    // A hidden view is not on screen, and a covered one cannot be reached.
    app->screen->add->setHidden(true);
    EXPECT_EQ(ui::Application::shared().viewWithAccessibilityLabel("Add"), nullptr);
    // Shown again so that the next failure can only come from the cover.
    app->screen->add->setHidden(false);
    // Spans y 230 to 310 across the full width, and so hides all of "Add", which reaches from 240
    // to 300. Being added last, it lies on top.
    auto cover = std::make_shared<ui::View>(gfx::Rect{0, 230, 320, 80});
    app->screen->view()->addSubview(cover);
    std::string error;
    EXPECT_FALSE(play("tap \"Add\"", &error));
    // The view is found but a touch would not reach it, so the reason differs from the one for a
    // label that is not on screen at all.
    EXPECT_EQ(error, "line 1: tap \"Add\": the view \"Add\" is covered or off screen");
}

}  // namespace
