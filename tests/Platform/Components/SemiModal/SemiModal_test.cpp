/*
 * Checks a sheet that slides over a view controller's view: presenting, resizing, dismissing, and
 * the requests that are refused. The presenting controller is the handle for every later call, and
 * a sheet must be up before it can be resized or dismissed. Changes are animated, so the tests
 * advance time by AnimationDuration before looking at final frames or completion flags.
 */
#include "Platform/Components/SemiModal/SemiModal.h"

#include "tests/Platform/Components/ComponentTesting.h"

#include <cmath>
#include <limits>

namespace {

// The list is the window's root, while the editor is only prepared and belongs to no parent until
// a test presents it. Its height of 224 is the sheet height the tests start from.
class SemiModalSheets : public component_testing::ComponentTest {
protected:
    SemiModalSheets() {
        window = makeWindow();
        list = std::make_shared<ui::ViewController>();
        window->setRootViewController(list);
        list->view()->setBackgroundColor(gfx::Color::whiteColor());
        editor = std::make_shared<ui::ViewController>();
        editor->view()->setFrame({0, 0, 320, 224});
        editor->view()->setBackgroundColor(gfx::Color::rgb(0x336699));
        advance(0);
    }
    ui::WindowPtr window;
    ui::ViewControllerPtr list;
    ui::ViewControllerPtr editor;
};

TEST_F(SemiModalSheets, PresentsAtTheBottomWithoutPushingTheCallerBackThenResizesAndDismisses) {
    bool presented = false;
    ASSERT_TRUE(semimodal::presentSemiViewController(list, editor, {.pushesBack = false}, [&] { presented = true; }));
    // Completion must wait for the animation, so the flag is still false right after the call.
    EXPECT_FALSE(presented);
    advance(semimodal::AnimationDuration);
    EXPECT_TRUE(presented);
    EXPECT_EQ(semimodal::semiModalViewController(list), editor);
    // The sheet sits on the bottom edge of a window 568 high, so its top is at 568 - 224 = 344.
    EXPECT_EQ(editor->view()->frame(), gfx::Rect(0, 568 - 224, 320, 224));
    EXPECT_EQ(editor->parentViewController(), list);
    EXPECT_TRUE(list->view()->transform().isIdentity()) << "the caller keeps its size and place";

    // The sizes the console's list asks for: the status line, after it, the keyboard.
    struct Case {
        // Each size differs from the one before it, starting from 320 by 224; a repeated size
        // would have nothing to animate and fail the halfway check.
        gfx::Size size;
    } cases[] = {{{320, 266}}, {{320, 223}}, {{320, 224 + 216}}, {{280, 119}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(semimodal::resizeSemiView(list, c.size));
        advance(semimodal::AnimationDuration / 2);
        // The presentation state holds what is on screen in mid-animation, so halfway through it
        // must not have reached the target yet.
        EXPECT_NE(editor->view()->layer()->presentationState().frame().size, c.size) << "animated";
        advance(semimodal::AnimationDuration / 2);
        gfx::Rect f = editor->view()->frame();
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.maxY(), 568);
        // A narrower sheet is centred: at 280 wide it starts at x = 20, which keeps its middle at
        // 160.
        EXPECT_EQ(f.midX(), 160);
    }

    bool dismissed = false;
    EXPECT_TRUE(semimodal::dismissSemiModalView(list, [&] { dismissed = true; }));
    advance(semimodal::AnimationDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(editor->view()->superview());
    EXPECT_FALSE(editor->parentViewController());
    EXPECT_FALSE(semimodal::semiModalViewController(list));
    EXPECT_EQ(window->subviews().size(), 1u) << "the backdrop has gone too";
}

TEST_F(SemiModalSheets, PushingBackScalesTheCallerUntilDismissed) {
    // No options are given here, so this also fixes pushing back as the default.
    ASSERT_TRUE(semimodal::presentSemiViewController(list, editor));
    advance(semimodal::AnimationDuration);
    EXPECT_EQ(list->view()->transform().a, semimodal::PushBackScale);
    semimodal::dismissSemiModalView(list);
    advance(semimodal::AnimationDuration);
    EXPECT_TRUE(list->view()->transform().isIdentity());
}

TEST_F(SemiModalSheets, RefusedRequestsChangeNothingAndLogOneLine) {
    // Emptying the log first makes the later count cover only the refusals that follow.
    takeLog();
    EXPECT_FALSE(semimodal::resizeSemiView(list, {320, 200})) << "no sheet yet";
    EXPECT_FALSE(semimodal::dismissSemiModalView(list));
    EXPECT_FALSE(semimodal::presentSemiViewController(list, nullptr));
    auto offscreen = std::make_shared<ui::ViewController>();
    // This controller was never put in a window, so there is nowhere to show a sheet.
    EXPECT_FALSE(semimodal::presentSemiViewController(offscreen, editor));
    EXPECT_EQ(takeLog().size(), 4u);

    ASSERT_TRUE(semimodal::presentSemiViewController(list, editor, {.pushesBack = false}));
    advance(semimodal::AnimationDuration);
    takeLog();
    EXPECT_FALSE(semimodal::presentSemiViewController(list, std::make_shared<ui::ViewController>()));
    double inf = std::numeric_limits<double>::infinity();
    for (gfx::Size bad : {gfx::Size{0, 0}, gfx::Size{320, -5}, gfx::Size{std::nan(""), 200}, gfx::Size{320, inf}}) {
        EXPECT_FALSE(semimodal::resizeSemiView(list, bad));
    }
    // One line for the second sheet and one for each of the four bad sizes.
    EXPECT_EQ(takeLog().size(), 5u);
    // Time is advanced before the frame is compared, so an animation started by a refused call
    // would show up.
    advance(1);
    EXPECT_EQ(editor->view()->frame(), gfx::Rect(0, 568 - 224, 320, 224));
    // Taller than the window: capped at it.
    EXPECT_TRUE(semimodal::resizeSemiView(list, {400, 900}));
    advance(semimodal::AnimationDuration);
    // A request for 400 by 900 is limited in both directions to 320 by 568, which puts the top at
    // 0.
    EXPECT_EQ(editor->view()->frame(), gfx::Rect(0, 0, 320, 568));
}

TEST_F(SemiModalSheets, TheSheetShowsOverADimmedCaller) {
    ASSERT_TRUE(semimodal::presentSemiViewController(list, editor, {.pushesBack = false}));
    advance(semimodal::AnimationDuration);
    auto image = host.snapshot();
    // The point at y = 100 lies above the sheet's top edge at 344, where the list's white shows at
    // 0.6; y = 500 falls inside the sheet, whose colour must stay undimmed.
    EXPECT_TRUE(uikit_testing::pixelIs(image, 160, 100, gfx::Color::withWhite(0.6), 0.03)) << "dimmed";
    EXPECT_TRUE(uikit_testing::pixelIs(image, 160, 500, gfx::Color::rgb(0x336699)));
}

}  // namespace
