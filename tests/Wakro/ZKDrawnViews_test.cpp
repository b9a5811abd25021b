// The drawn views at each screen height: the backdrop's band, drop and unpainted hole, the
// play/stop view's ring and button, the snooze panel's buttons, and nothing for an unknown height.

#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Wakro/ZKBackgroundView.h"
#include "Wakro/ZKPlayStopView.h"
#include "Wakro/ZKSnoozeView.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"
#include "tests/Wakro/WakroScreenTesting.h"

namespace {

using graphics_testing::pixelIs;

// The parameter is the screen height, handed to the host before a view is made, because the views
// choose their measures by the screen they find.
class DrawnViews : public wakro_testing::WakroScreenTest, public ::testing::WithParamInterface<double> {
protected:
    DrawnViews() : WakroScreenTest(GetParam()) {}
    // The view alone in a black window filling the screen.
    gfx::ImagePtr render(const ui::ViewPtr& view) {
        auto bounds = ui::Screen::mainScreen()->bounds();
        // The window is kept in a member so that it outlives this call. Black behind the view lets
        // a probe tell an unpainted pixel from a painted one.
        window = std::make_shared<ui::Window>(bounds);
        window->setBackgroundColor(gfx::Color::blackColor());
        window->addSubview(view);
        window->setHidden(false);
        // Advancing by nothing moves no time; it only lets the host handle what is due before the
        // picture is taken.
        host.advance(0);
        return host.snapshot();
    }
    ui::WindowPtr window;
};

// Heights to sample down one column: inside the band, above it, in the hole, and on the white drop
// just over the hole. The column x is the middle of the screen, 160 of 320 or 384 of 768.
struct Probes {
    double band, above, hole, ringTop;
    double x;
};

Probes probesFor(double height) {
    if (height == 480) return {350, 300, 430, 375, 160};
    if (height == 568) return {440, 390, 518, 463, 160};
    // Any height but 480 and 568 gets the pad's numbers, so a new height in the suite needs its
    // own line here.
    return {800, 720, 939, 856, 384};
}

TEST_P(DrawnViews, TheBackdropPaintsTheBandAndARingAroundTheHole) {
    auto p = probesFor(GetParam());
    auto backdrop = std::make_shared<zk::ZKBackgroundView>(ui::Screen::mainScreen()->bounds());
    auto image = render(backdrop);
    EXPECT_EQ(backdrop->screenHeight(), static_cast<int>(GetParam()));
    // The band is translucent, so what is compared is its blend over the black window: a grey of
    // 0.35, give or take 0.03.
    EXPECT_TRUE(pixelIs(image, p.x, p.band, gfx::Color::withWhite(0.35), 0.03)) << "the translucent band";
    // The same grey near the left edge shows that the band spans the width and not just the
    // middle.
    EXPECT_TRUE(pixelIs(image, 5, p.band, gfx::Color::withWhite(0.35), 0.03));
    EXPECT_TRUE(pixelIs(image, p.x, p.above, gfx::Color::blackColor()));
    EXPECT_TRUE(pixelIs(image, p.x, p.hole, gfx::Color::blackColor())) << "the hole stays unpainted";
    EXPECT_TRUE(pixelIs(image, p.x, p.ringTop, gfx::Color::whiteColor())) << "the drop around it";
    EXPECT_TRUE(logLines.empty());
}

TEST_P(DrawnViews, ThePlayStopViewIsARingAroundItsButton) {
    bool pad = GetParam() == 1024;
    gfx::Rect frame = pad ? gfx::Rect(0, 0, 90, 135) : gfx::Rect(0, 0, 60, 90);
    auto view = zk::ZKPlayStopView::make(frame);
    auto button = view->playStopButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->tag(), 5);
    // The button leaves an equal margin at the left, right and bottom: 4 points on a phone (60 - 4
    // - 52 and 90 - 34 - 52), 6 on a pad (90 - 6 - 78 and 135 - 51 - 78).
    EXPECT_EQ(button->frame(), pad ? gfx::Rect(6, 51, 78, 78) : gfx::Rect(4, 34, 52, 52));
    EXPECT_EQ(button->currentTitle(), zk::PlayGlyph);
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), pad ? 42 : 21);
    button->setTitle(std::nullopt, ui::ControlStateNormal);  // the probes look at the drop alone
    auto image = render(view);
    // The middle of the button's frame: 4 + 26 and 34 + 26 on a phone, 6 + 39 and 51 + 39 on a
    // pad. The glyph would be drawn here, which is why the title is cleared first.
    double cx = pad ? 45 : 30, cy = pad ? 90 : 60;
    EXPECT_TRUE(pixelIs(image, cx, cy, gfx::Color::blackColor())) << "the hole";
    EXPECT_TRUE(pixelIs(image, cx, pad ? 20 : 12, gfx::Color::whiteColor())) << "the drop's top";
    // These rows lie in the strip under the button, between 86 and 90 on a phone and between 129
    // and 135 on a pad.
    EXPECT_TRUE(pixelIs(image, cx, pad ? 132 : 88, gfx::Color::whiteColor())) << "the ring below the hole";
    EXPECT_TRUE(pixelIs(image, 2, 3, gfx::Color::blackColor())) << "outside the drop";
}

TEST_P(DrawnViews, TheSnoozePanelHasFourRoundButtonsTaggedWithTheirSeconds) {
    bool pad = GetParam() == 1024;
    gfx::Rect frame = pad                 ? gfx::Rect(0, 300, 768, 724)
                      : GetParam() == 568 ? gfx::Rect(0, 160, 320, 408)
                                          : gfx::Rect(0, 140, 320, 340);
    auto panel = zk::ZKSnoozeView::make(frame);
    EXPECT_EQ(panel->ipad(), pad);
    const char* titles[] = {"+5", "+10", "+15", "+30"};
    // The tag carries the snooze length in seconds, title times 60: "+5" is 300 and "+30" is 1800.
    // Titles and tags must stay in the same order as the panel's buttons.
    long tags[] = {300, 600, 900, 1800};
    for (int i = 0; i < 4; ++i) {
        auto button = panel->buttons()[i];
        ASSERT_TRUE(button);
        EXPECT_EQ(button->currentTitle(), titles[i]);
        EXPECT_EQ(button->tag(), tags[i]);
        // A radius of half the width is what makes the button round.
        EXPECT_EQ(button->layer()->cornerRadius(), button->frame().size.width / 2);
    }
    double h = frame.size.height;
    // The origin keeps one distance from the right and bottom edges: 140 on both phones (320 -
    // 180, 408 - 268, 340 - 200) and 280 on the pad.
    EXPECT_EQ(panel->snooze30Button()->frame().origin,
              pad ? gfx::Point(768 - 280, h - 280) : gfx::Point(180, GetParam() == 568 ? 268 : 200));
    EXPECT_EQ(panel->minutesLabel()->center(), gfx::Point(frame.size.width / 2, h / 2));
    EXPECT_EQ(panel->minutesLabel()->text(), "minutes");
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, DrawnViews, ::testing::Values(480.0, 568.0, 1024.0));

// 600 is neither a phone height nor the pad's, so each view meets a height it has no measures for.
class UnknownHeight : public wakro_testing::WakroScreenTest {
protected:
    UnknownHeight() : WakroScreenTest(600) {}
};

TEST_F(UnknownHeight, NothingIsDrawnOrBuiltAndTheHeightIsLogged) {
    auto panel = zk::ZKSnoozeView::make({0, 0, 320, 400});
    EXPECT_TRUE(panel->subviews().empty());
    auto playStop = zk::ZKPlayStopView::make({0, 0, 60, 90});
    EXPECT_FALSE(playStop->playStopButton());
    auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    window->setBackgroundColor(gfx::Color::blackColor());
    auto backdrop = std::make_shared<zk::ZKBackgroundView>(window->bounds());
    window->addSubview(backdrop);
    window->setHidden(false);
    host.advance(0);
    auto image = host.snapshot();
    EXPECT_TRUE(pixelIs(image, 160, 440, gfx::Color::blackColor()));
    EXPECT_EQ(backdrop->screenHeight(), 600);
    // Panel, play/stop view and backdrop each have reason to log the message. The count is a lower
    // bound, since a view may report the height more than once.
    EXPECT_GE(std::count(logLines.begin(), logLines.end(), zk::InvalidScreenHeightMessage), 3);
}

}  // namespace
