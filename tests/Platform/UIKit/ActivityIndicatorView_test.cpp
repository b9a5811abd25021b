// Activity indicators: sizes and colours by style, hiding while stopped, and the bright spoke
// turning only as the clock moves.
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using gfx::Color;
using ui::ActivityIndicatorView;
using ui::ActivityIndicatorViewStyle;
using uikit_testing::UIKitTest;

// The tests follow the turning in two ways: through the pixels drawn while the spinner is in the
// window, and through its step counter while it is outside.
class UIActivityIndicators : public UIKitTest {
protected:
    UIActivityIndicators() { window = makeWindow(); }

    // The spoke drawn darkest (on the white window), read from the pixels half-way along each spoke.
    int darkestSpoke(const std::shared_ptr<ActivityIndicatorView>& spinner) {
        auto image = host.snapshot();
        gfx::Rect f = spinner->frame();
        // The spokes run from 0.25 to 0.48 of the width out from the centre, so the middle lies at
        // 0.365, about 13.5 points for a width of 37. If the drawn spokes change length, these
        // factors have to follow.
        double radius = f.size.width * (0.25 + 0.48) / 2;
        int darkest = -1;
        // The start value lies above the sum of three colour components, so the first spoke is
        // taken at once. The comparison below is strict, so equal spokes leave the lowest index.
        double least = 10;
        for (int spoke = 0; spoke < ActivityIndicatorView::SpokeCount; ++spoke) {
            // Spoke 0 points straight up and the numbers run clockwise: y grows downwards, hence
            // the minus before the cosine, and a quarter turn lands to the right of the centre.
            double angle = spoke * 2 * std::numbers::pi / ActivityIndicatorView::SpokeCount;
            int x = static_cast<int>(std::floor(f.midX() + radius * std::sin(angle)));
            int y = static_cast<int>(std::floor(f.midY() - radius * std::cos(angle)));
            Color c = image->colorAt(x, y);
            double light = c.red + c.green + c.blue;
            if (light < least) {
                least = light;
                darkest = spoke;
            }
        }
        return darkest;
    }

    ui::WindowPtr window;
};

TEST_F(UIActivityIndicators, StylesGiveSizeAndColour) {
    struct Case {
        ActivityIndicatorViewStyle style;
        gfx::Size size;
        Color color;
    };
    const Case cases[] = {
        {ActivityIndicatorViewStyle::WhiteLarge, {37, 37}, Color::whiteColor()},
        {ActivityIndicatorViewStyle::White, {20, 20}, Color::whiteColor()},
        {ActivityIndicatorViewStyle::Gray, {20, 20}, Color::grayColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto spinner = std::make_shared<ActivityIndicatorView>(c.style);
        EXPECT_EQ(spinner->frame(), gfx::Rect(gfx::Point{}, c.size));
        EXPECT_EQ(spinner->sizeThatFits({200, 200}), c.size);
        EXPECT_EQ(spinner->color(), c.color);
        spinner->setColor(Color::redColor());
        EXPECT_EQ(spinner->color(), Color::redColor());
        // Clearing the colour brings back the one belonging to the style, not the red set just
        // before.
        spinner->setColor(std::nullopt);
        EXPECT_EQ(spinner->color(), c.color);
    }

    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
    // The centre is set before the style so that the resize has something to keep: growing from 20
    // to 37 moves the origin from 90 to 81.5 on both axes.
    spinner->setCenter({100, 100});
    spinner->setActivityIndicatorViewStyle(ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame().size, gfx::Size(37, 37));
    EXPECT_EQ(spinner->center(), gfx::Point(100, 100));
}

TEST_F(UIActivityIndicators, HiddenWhileStoppedUnlessToldOtherwise) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->hidesWhenStopped());
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    // Starts are not counted: after two of them a single stop ends the animation.
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    // The setting acts at once on a stopped spinner, in both directions, without waiting for the
    // next start or stop.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden()) << "a stopped spinner shows once it no longer hides";
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
    spinner->setHidesWhenStopped(true);
    EXPECT_TRUE(spinner->isHidden());
}

TEST_F(UIActivityIndicators, TurnsOnlyAsTheClockMovesWhileAnimatingInAWindow) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    // The style's own white would vanish against the white window and leave no darkest spoke to
    // find.
    spinner->setColor(Color::grayColor());
    spinner->setFrame({100, 100, 37, 37});
    spinner->startAnimating();
    advance(1);
    EXPECT_EQ(spinner->currentStep(), 0) << "not turning outside a window";

    window->addSubview(spinner);
    EXPECT_EQ(darkestSpoke(spinner), 0);
    advance(0);
    EXPECT_EQ(darkestSpoke(spinner), 0) << "no time, no turn";
    // The extra 0.2 keeps the total clear of a step boundary, where rounding could decide the
    // result: 1.2 intervals give step 1, and two more make 3.2 and step 3.
    advance(ActivityIndicatorView::StepInterval * 1.2);
    EXPECT_EQ(darkestSpoke(spinner), 1);
    advance(ActivityIndicatorView::StepInterval * 2);
    EXPECT_EQ(darkestSpoke(spinner), 3);
    advance(1.0);
    EXPECT_EQ(darkestSpoke(spinner), 3) << "one turn a second";
    // The answer is dropped on purpose. This clears a request left by earlier steps, so the one
    // checked below can only come from the next step.
    ui::takeDisplayRequest();
    advance(ActivityIndicatorView::StepInterval);
    EXPECT_TRUE(ui::takeDisplayRequest()) << "each step asks the host to redraw";

    // A spinner that hid on stopping would leave no pixels for the check that the spokes stay put.
    spinner->setHidesWhenStopped(false);
    spinner->stopAnimating();
    ui::takeDisplayRequest();
    advance(1.0 / 3);
    EXPECT_FALSE(ui::takeDisplayRequest());
    EXPECT_EQ(darkestSpoke(spinner), 4) << "stopped spokes stay put";
    // Starting again carries on from step 4 and does not go back to 0, so one more interval gives
    // 5.
    spinner->startAnimating();
    advance(ActivityIndicatorView::StepInterval * 1.2);
    EXPECT_EQ(darkestSpoke(spinner), 5);

    spinner->removeFromSuperview();
    // A third of a second would be a third of a turn if it still ran, so the unchanged step shows
    // that leaving the window halts it although it was never stopped.
    advance(1.0 / 3);
    EXPECT_EQ(spinner->currentStep(), 5);
}

}  // namespace
