/*
 * Checks a message bubble that is put into a view, fades in, stays for its duration, fades out and
 * removes itself. The tests show it in a view inside a window, move the time on by chosen steps,
 * and read its superview, its frame or the drawn pixels. A view holds one toast at a time, so a
 * new one takes the place of the old. Input that cannot be shown gives an empty result and one log
 * line.
 */
#include "Platform/Components/Toast/Toast.h"

#include "tests/Platform/Components/ComponentTesting.h"

#include <cmath>
#include <limits>

namespace {

class Toasts : public component_testing::ComponentTest {
protected:
    Toasts() {
        window = makeWindow();
        // The numbers in the tests come from this size: the centre is at (160, 284) and the bottom
        // edge at 568.
        host_view = makeView({0, 0, 320, 568});
        window->addSubview(host_view);
    }
    ui::WindowPtr window;
    ui::ViewPtr host_view;
};

TEST_F(Toasts, FadesInStaysForItsDurationFadesOutAndGoes) {
    auto toast = toast::showToast(host_view, "Description must have at least 10 chars.", 3, toast::Position::Top);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->superview(), host_view);
    // Reads the opacity as it is at this moment of the animation, which the layer's own final
    // value would not tell.
    auto shown = [&] { return toast->layer()->presentationState().opacity; };
    EXPECT_EQ(shown(), 0);
    advance(toast::FadeDuration / 2);
    EXPECT_GT(shown(), 0);
    EXPECT_LT(shown(), 1);
    advance(toast::FadeDuration / 2);
    EXPECT_EQ(shown(), 1);
    // The three seconds count from the end of the fade-in, so after 2.95 of them the toast is
    // still at full opacity.
    advance(3 - 0.05);
    EXPECT_EQ(toast->superview(), host_view) << "still shown just before its time is up";
    EXPECT_EQ(shown(), 1);
    advance(0.05 + toast::FadeDuration / 2);
    EXPECT_LT(shown(), 1) << "fading out";
    // The time ends half a fade past the end of the fade-out, when the toast has to be gone.
    advance(toast::FadeDuration);
    EXPECT_FALSE(toast->superview());
    EXPECT_FALSE(toast::toastInView(host_view));
}

TEST_F(Toasts, SitsAtTheAskedPlaceCentredInTheView) {
    struct Case {
        toast::Position position;
        // -1 marks an edge that is not checked, because its place depends on the height of the
        // text.
        double expectedMinY, expectedMaxY;
    } cases[] = {
        {toast::Position::Top, toast::EdgeMargin, -1},
        {toast::Position::Bottom, -1, 568 - toast::EdgeMargin},
        {toast::Position::Center, -1, -1},
    };
    for (const auto& c : cases) {
        // The toast of the previous case is still up here, so the loop also relies on a new one
        // replacing it.
        auto toast = toast::showToast(host_view, "Saved", 2, c.position);
        ASSERT_TRUE(toast);
        gfx::Rect f = toast->frame();
        EXPECT_NEAR(f.midX(), 160, 0.5);
        if (c.expectedMinY >= 0) {
            EXPECT_EQ(f.minY(), c.expectedMinY);
        }
        if (c.expectedMaxY >= 0) {
            EXPECT_EQ(f.maxY(), c.expectedMaxY);
        }
        if (c.position == toast::Position::Center) {
            EXPECT_NEAR(f.midY(), 284, 0.5);
        }
        EXPECT_LT(f.width(), 320 - 2 * toast::EdgeMargin) << "a short message makes a small bubble";
    }
    // A long message wraps within the margins instead of running off the view.
    auto toast = toast::showToast(host_view, std::string(40, 'x') + " " + std::string(40, 'y') + " end", 2);
    ASSERT_TRUE(toast);
    EXPECT_GE(toast->frame().minX(), toast::EdgeMargin);
    EXPECT_LE(toast->frame().maxX(), 320 - toast::EdgeMargin);
    EXPECT_GT(toast->frame().height(), 40);
}

TEST_F(Toasts, WrappedLinesShareTheWordsEvenly) {
    // As wide as the description box on a phone, where "chars." was left on a line of its own.
    auto narrow = makeView({0, 0, 276, 490});
    window->addSubview(narrow);
    const std::string message = "Description must have at least 10 chars.";
    auto toast = toast::showToast(narrow, message, 3, toast::Position::Center);
    ASSERT_TRUE(toast);
    // The label's frame is read below, so the layout has to be done first.
    toast->layoutIfNeeded();
    // Bounds far larger than the text leave it unrestricted, so the message can be measured on one
    // line in the label's own font.
    auto style = toast->messageLabel()->textStyleForBounds({0, 0, 1e6, 1e6});
    const gfx::Size oneLine = gfx::sizeOfText(message, style.font);
    const gfx::Rect text = toast->messageLabel()->frame();
    EXPECT_NEAR(text.height(), 2 * oneLine.height, 2) << "two lines";
    // Filling the first line before breaking would put 33 of the 40 characters on it, about 0.8 of
    // the full width. An even split stays near 0.5.
    EXPECT_LT(text.width(), oneLine.width * 0.6) << "each line holds about half the words";
    EXPECT_GE(toast->frame().minX(), toast::EdgeMargin);
}

TEST_F(Toasts, ANewToastReplacesTheOneStillShown) {
    auto first = toast::showToast(host_view, "First", 5);
    advance(1);
    auto second = toast::showToast(host_view, "Second", 5);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(toast::toastInView(host_view), second);
    // The time is now 6 seconds: the first toast's 5 seconds are over, while the second, shown at
    // 1, still has fading left. One more second is enough for that.
    advance(5);
    EXPECT_EQ(second->superview(), host_view) << "the first toast's timers do not take the second away";
    advance(1);
    EXPECT_FALSE(second->superview());
}

TEST_F(Toasts, RefusedInputShowsNothingAndLogsOneLine) {
    auto zero = makeView({0, 0, 0, 0});
    window->addSubview(zero);
    // Each case has one bad input and is otherwise valid, so its single log line belongs to that
    // input. NaN needs a case of its own, as it compares false with every number and slips past a
    // plain test for zero or less.
    struct Case {
        const char* name;
        ui::ViewPtr view;
        std::string message;
        double duration;
    } cases[] = {
        {"no view", nullptr, "text", 2},
        {"zero-sized view", zero, "text", 2},
        {"empty message", host_view, "", 2},
        {"zero duration", host_view, "text", 0},
        {"NaN duration", host_view, "text", std::nan("")},
        {"infinite duration", host_view, "text", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        takeLog();
        EXPECT_FALSE(toast::showToast(c.view, c.message, c.duration)) << c.name;
        EXPECT_EQ(takeLog().size(), 1u) << c.name;
    }
    EXPECT_FALSE(toast::toastInView(host_view));
    EXPECT_TRUE(zero->subviews().empty());
}

TEST_F(Toasts, DrawsLightTextOnADarkBubble) {
    auto toast = toast::showToast(host_view, "Hello", 2, toast::Position::Center);
    // Waits for the end of the fade-in, so that the bubble is drawn at its final strength.
    advance(toast::FadeDuration);
    auto image = host.snapshot();
    // The expected grey of 0.235 is 0.15 from the white window behind plus 0.085 from the bubble,
    // that is 85 % of a white of 0.1. The sample 4 points inside the left edge lies before the
    // text.
    gfx::Rect f = toast->frame();
    // The bubble is 85 % opaque over the white window.
    EXPECT_TRUE(uikit_testing::pixelIs(image, int(f.minX() + 4), int(f.midY()), gfx::Color::withWhite(0.235), 0.05));
    EXPECT_TRUE(uikit_testing::pixelIs(image, int(f.minX()) - 3, int(f.midY()), gfx::Color::whiteColor()));
    // The bubble is 85 % opaque over the white window. in the middle row of the bubble.
    bool light = false;
    // Leaving out 8 points at each end keeps the white window from being taken for text. One
    // bright pixel is enough, since letters cover only parts of a row.
    for (int x = int(f.minX()) + 8; x < int(f.maxX()) - 8; ++x) {
        if (image->colorAt(x, int(f.midY())).red > 0.7) light = true;
    }
    EXPECT_TRUE(light);
}

}  // namespace
