/*
 * Checks how a label replaces one text with another by sliding the old one out and the new one in.
 * The fixture puts a 60 by 80 label reading "1" in a window, and each test changes the text, moves
 * the clock with advance and looks at the two inner labels. While a transition runs there is a
 * current and a leaving label; once it ends only the current one is left as a subview. Positions
 * come from the presentation state, which shows where a layer is partway through an animation.
 */
#include "Platform/Components/CyclingLabel/CyclingLabel.h"

#include "tests/Platform/Components/ComponentTesting.h"

namespace {

using cycling::CyclingLabel;
using cycling::TransitionEffect;

class CyclingLabels : public component_testing::ComponentTest {
protected:
    // The first text has nothing to replace, so it must start no transition: OnlyAChangedTextMoves
    // finds no leaving label without ever moving the clock.
    CyclingLabels() {
        window = makeWindow();
        label = std::make_shared<CyclingLabel>(gfx::Rect{100, 100, 60, 80});
        label->setFont(gfx::Font::boldSystemFont(60));
        label->setTransitionDuration(0.5);
        window->addSubview(label);
        label->setText("1");
    }
    // The y is measured inside the cycling label, so 0 is the resting place and 80 or -80 lies
    // just outside its 80 point height.
    static double shownY(const ui::ViewPtr& view) { return view->layer()->presentationState().frame().minY(); }
    ui::WindowPtr window;
    std::shared_ptr<CyclingLabel> label;
};

TEST_F(CyclingLabels, TheOldTextLeavesAndTheNewComesInByTheEffect) {
    struct Case {
        TransitionEffect effect;
        double sign;  // where the new text comes from: +1 below, -1 above
    } cases[] = {{TransitionEffect::SlideUp, 1}, {TransitionEffect::SlideDown, -1}};
    int n = 2;
    for (const auto& c : cases) {
        label->setTransitionEffect(c.effect);
        auto old = label->currentLabel();
        label->setText(std::to_string(n++));
        auto incoming = label->currentLabel();
        ASSERT_NE(old, incoming);
        EXPECT_EQ(label->leavingLabel(), old);
        EXPECT_EQ(label->text(), std::to_string(n - 1)) << "the text reads as the new one at once";
        advance(0.25);
        // Multiplying by the sign lets one set of checks serve both directions. If SlideDown has
        // the old text at y 40, -1 * 40 = -40 is below 0, just as SlideUp gives with the old text
        // at -40.
        EXPECT_LT(c.sign * shownY(old), 0) << "the old text moves out";
        EXPECT_GT(c.sign * shownY(incoming), 0) << "the new text is on its way in";
        EXPECT_LT(c.sign * shownY(incoming), 80);
        // The two steps add up to the 0.5 duration, so the transition ends here and the next case
        // starts with a single label.
        advance(0.25);
        EXPECT_EQ(shownY(incoming), 0);
        EXPECT_FALSE(old->superview());
        EXPECT_FALSE(label->leavingLabel());
        EXPECT_EQ(label->subviews().size(), 1u);
    }
}

TEST_F(CyclingLabels, OnlyAChangedTextMoves) {
    auto shown = label->currentLabel();
    label->setText("1");
    EXPECT_EQ(label->currentLabel(), shown);
    EXPECT_FALSE(label->leavingLabel());

    // No duration, or no area: the text changes in place.
    label->setTransitionDuration(0);
    label->setText("2");
    EXPECT_FALSE(label->leavingLabel());
    EXPECT_EQ(label->currentLabel()->text(), "2");
    // This label has no frame. Its second text is the change that would slide if there were an
    // area to slide in.
    auto empty = std::make_shared<CyclingLabel>();
    window->addSubview(empty);
    empty->setText("7");
    empty->setText("8");
    EXPECT_FALSE(empty->leavingLabel());
    EXPECT_EQ(empty->subviews().size(), 1u);
    // Empties the log, so the count below covers only what the negative duration writes.
    takeLog();
    label->setTransitionDuration(-1);
    EXPECT_EQ(label->transitionDuration(), 0);
    EXPECT_EQ(takeLog().size(), 1u);
}

TEST_F(CyclingLabels, ATextSetDuringATransitionTakesOverWithoutLeftovers) {
    label->setText("2");
    advance(0.2);
    auto second = label->currentLabel();
    // The second transition starts at 0.2 and ends at 0.7. The text "1", still leaving, has to go
    // at once, or there would be three subviews.
    label->setText("3");
    EXPECT_EQ(label->leavingLabel(), second) << "the half-arrived text leaves now";
    EXPECT_EQ(label->subviews().size(), 2u);
    // The clock is now at 0.5, when the first transition would have ended; the next step takes it
    // to 0.8, past the end of the second.
    advance(0.3);
    EXPECT_EQ(label->subviews().size(), 2u) << "the first transition's end leaves the second one's labels alone";
    advance(0.3);
    EXPECT_EQ(label->subviews().size(), 1u);
    EXPECT_EQ(label->currentLabel()->text(), "3");
}

TEST_F(CyclingLabels, StylingReachesBothLabelsAndTheTextIsClipped) {
    label->setTextColor(gfx::Color::blueColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setText("8");
    EXPECT_EQ(label->leavingLabel()->textColor(), gfx::Color::blueColor());
    EXPECT_EQ(label->currentLabel()->textAlignment(), gfx::TextAlignment::Center);
    advance(0.25);
    auto image = host.snapshot();
    // Halfway, the texts straddle the top and bottom edges; nothing of them shows outside.
    for (int x = 100; x < 160; x += 2) {
        // The label covers y 100 to 180, so these rows lie just above and just below it.
        EXPECT_TRUE(uikit_testing::pixelIs(image, x, 98, gfx::Color::whiteColor())) << x;
        EXPECT_TRUE(uikit_testing::pixelIs(image, x, 182, gfx::Color::whiteColor())) << x;
    }
    // Looks for the text inside the label, since the checks above would also pass if nothing were
    // drawn at all.
    bool blue = false;
    for (int y = 100; y < 180; ++y) {
        for (int x = 100; x < 160; ++x) {
            auto c = image->colorAt(x, y);
            if (c.blue > 0.8 && c.red < 0.3) blue = true;
        }
    }
    EXPECT_TRUE(blue);
}

}  // namespace
