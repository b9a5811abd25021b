// The error banner, the simple toast bubble and the screenshot zoom on the virtual clock: their
// lifetimes, frames and taps.

#include "Norvella/UI/Presentation/ErrorPopup/QRNErrorPopupView.h"
#include "Norvella/UI/Presentation/ErrorPopup/QRNScreenshotAnimation.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qrn;

namespace {

// Puts a 320 by 480 container in a visible window, with time moved by hand. The pieces are shown
// in that container, so their frames can be checked as exact numbers.
class QRNScreenPiecesTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the virtual clock is already in place. The
    // theme is set first, as the popups take their colour from it.
    QRNScreenPiecesTest() {
        QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
        window->makeKeyAndVisible();
        window->addSubview(screen);
    }
    ~QRNScreenPiecesTest() override {
        // Lets hides and fades that a test left pending run out while the window, the container
        // and the theme still exist. Ten seconds is longer than any lifetime used here.
        clock.advance(10);
        window->setHidden(true);
        QRNThemeManager::setCurrentTheme(nullptr);
    }
    // Looks at direct subviews only, in their order, and skips those of other types.
    template <typename T>
    std::vector<std::shared_ptr<T>> subviewsOf(const ui::View& view) const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& subview : view.subviews())
            if (auto typed = std::dynamic_pointer_cast<T>(subview)) found.push_back(typed);
        return found;
    }
    // Sends a touch down and up at the view's centre through the application instead of calling
    // the view, so disabled user interaction has its effect. Both events carry the same touch
    // number and so form one tap.
    static void tap(const ui::View& view) {
        gfx::Rect b = view.bounds();
        gfx::Point at = view.convertPointToScreen({b.midX(), b.midY()});
        auto& application = ui::Application::shared();
        application.injectTouches({{1, ui::TouchPhase::Began, at}});
        application.injectTouches({{1, ui::TouchPhase::Ended, at}});
    }
    // Reads the presentation state, because the layer's own opacity takes the final value as soon
    // as an animation starts and would hide the steps between.
    double shownAlpha(const ui::View& view) const { return view.layer()->presentationState().opacity; }

    // Declared first, so it is made before the window and the container and destroyed after them.
    base::VirtualClock clock;
    ui::WindowPtr window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 480});
    ui::ViewPtr screen = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480});
};

// ---- error popup ----

TEST_F(QRNScreenPiecesTest, ThePopupIsCentredAndAtMost400PointsWide) {
    // The popup takes the view's width less 17 points on each side, up to 400. So 320 gives 286 at
    // x 17, while 500 gives 400 at x 50 and 1024 gives 400 at x 312.
    struct Case {
        double width;
        double x, popupWidth;
    } cases[] = {{320, 17, 286}, {1024, 312, 400}, {500, 50, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, c.width, 600});
        auto popup = QRNErrorPopupView::showInView(view, std::string("Login failed"), std::string("Wrong password."));
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->frame().origin.x, c.x);
        EXPECT_EQ(popup->frame().origin.y, 17);
        EXPECT_EQ(popup->frame().size.width, c.popupWidth);
        EXPECT_EQ(popup->backgroundColor(), QRNThemeManager::currentTheme()->errorColor());
    }
}

// Both popups are put in the same container at the same top edge; the one with more text may grow
// only downwards.
TEST_F(QRNScreenPiecesTest, ALongDescriptionGrowsThePopupDownAndNothingOverlaps) {
    auto one = QRNErrorPopupView::showInView(screen, std::string("Login failed"), std::string("Wrong password."));
    auto many = QRNErrorPopupView::showInView(
        screen, std::string("Login failed"),
        std::string("The service could not be reached. Check the network connection of the device and the "
                    "address of the service, then try again in a moment."));
    // The frames compared below are settled by the layout pass, so it has to run first.
    one->layoutIfNeeded();
    many->layoutIfNeeded();
    EXPECT_EQ(one->frame().origin.y, many->frame().origin.y);
    EXPECT_GT(many->frame().size.height, one->frame().size.height);
    for (const auto& popup : {one, many}) {
        auto title = popup->titleLabel()->frame();
        auto description = popup->descriptionLabel()->frame();
        auto mark = popup->exclamationMark()->frame();
        EXPECT_EQ(title.origin.y, 10) << "the title stays at the top inset";
        EXPECT_GE(description.origin.y, title.maxY()) << "the description never runs into the title";
        // Ten points are kept below the description, so the popup's height really follows the text
        // and does not cut it off.
        EXPECT_EQ(description.maxY(), popup->bounds().size.height - 10);
        EXPECT_LE(description.maxX(), popup->bounds().size.width - 10);
        EXPECT_NEAR(mark.midY(), popup->bounds().size.height / 2, 1) << "the mark stays centred";
        EXPECT_EQ(title.origin.x, mark.maxX() + 10);
    }
}

// A duration of -1 or 0 means no timer: such a popup stays until hideInView is called. Only the
// one with 3 seconds leaves by itself.
TEST_F(QRNScreenPiecesTest, APopupFadesInAndHidesAfterItsDurationOrWhenHidden) {
    struct Case {
        double duration;
        bool hidesByItself;
    } cases[] = {{-1, false}, {0, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        auto popup = QRNErrorPopupView::showInView(screen, std::string("t"), std::string("i"), c.duration);
        EXPECT_EQ(shownAlpha(*popup), 0);
        clock.advance(0.2);
        EXPECT_EQ(shownAlpha(*popup), 1);
        clock.advance(2.9);
        // At 3.1 seconds the timed popup is past its duration but still fading out, so it is still
        // in the container in all three cases.
        EXPECT_EQ(popup->superview(), screen);
        // Brings the clock to 3.31, past the end of the fade that began at 3.
        clock.advance(0.21);
        EXPECT_EQ(popup->superview() == nullptr, c.hidesByItself);
        // Called in the timed case too, where the popup has already gone, so hiding an empty
        // container must do no harm.
        QRNErrorPopupView::hideInView(screen);
        clock.advance(0.21);
        EXPECT_EQ(popup->superview(), nullptr);
    }
}

// Hiding acts on every popup in the container, not on a single one. A timer left over from an old
// popup would therefore take a newer one away, which is why a hide also cancels the timers.
TEST_F(QRNScreenPiecesTest, HidingCancelsThePendingHidesAndTheFirstPendingHideTakesThemAll) {
    auto early = QRNErrorPopupView::showInView(screen, std::string("a"), std::string("a"), 3);
    QRNErrorPopupView::hideInView(screen);
    clock.advance(0.3);
    auto later = QRNErrorPopupView::showInView(screen, std::string("b"), std::string("b"));
    // The clock is now at 3.3, past the moment the first popup's timer was due at 3. The popup
    // without a duration would have gone with it.
    clock.advance(3);
    EXPECT_EQ(later->superview(), screen) << "the cancelled hide did not fire";

    QRNErrorPopupView::hideInView(screen);
    clock.advance(0.3);
    auto first = QRNErrorPopupView::showInView(screen, std::string("1"), std::string("1"), 2);
    clock.advance(1);
    auto second = QRNErrorPopupView::showInView(screen, std::string("2"), std::string("2"), 2);
    // Counted from the first popup this is 2.21. Its hide came at 2 and took the second along,
    // though that one was due only at 3.
    clock.advance(1.21);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), nullptr);
    auto third = QRNErrorPopupView::showInView(screen, std::string("3"), std::string("3"));
    // Counted the same way this is 3.71, past the second popup's own time at 3, and the third is
    // still there.
    clock.advance(1.5);
    EXPECT_EQ(third->superview(), screen) << "the second's pending hide went with the first";
}

// ---- simple toast ----

TEST_F(QRNScreenPiecesTest, ABubbleFadesInStaysAndFadesOutThenLeaves) {
    auto bubble = QRNSimpleToastView::make("Description must have at least 10 chars.");
    EXPECT_EQ(bubble->tag(), QRNSimpleToastViewTag);
    EXPECT_EQ(bubble->duration(), 2.0);
    EXPECT_TRUE(bubble->shadowVisible());
    bubble->showInView(screen);
    std::weak_ptr<QRNSimpleToastView> watched = bubble;
    // Drops the test's own reference, so the container alone must keep the bubble alive while it
    // is shown.
    bubble.reset();
    auto shown = watched.lock();
    // Interaction is off during the fade-in and is switched on when it ends at 0.2 seconds.
    EXPECT_FALSE(shown->isUserInteractionEnabled());
    clock.advance(0.1);
    EXPECT_NEAR(shownAlpha(*shown), 0.5, 0.01);
    clock.advance(0.1);
    EXPECT_TRUE(shown->isUserInteractionEnabled());
    // The two seconds count from the end of the fade-in, so the bubble is still full at 2.19, is
    // fading at 2.3 and is gone at 2.4.
    clock.advance(1.99);
    EXPECT_EQ(shownAlpha(*shown), 1);
    clock.advance(0.11);
    EXPECT_LT(shownAlpha(*shown), 1);
    clock.advance(0.1);
    EXPECT_EQ(shown->superview(), nullptr);
    shown.reset();
    // Gives any leftover timer time to run and let go of the bubble, so that expiry shows that
    // nothing still holds it.
    clock.advance(5);
    EXPECT_TRUE(watched.expired()) << "gone once off the screen";
}

TEST_F(QRNScreenPiecesTest, TapsHideABubbleOnlyOnceItIsShownAndOnlyWhenAllowed) {
    auto bubble = QRNSimpleToastView::make("Tap me", QRNSimpleToastViewPositionCenter);
    bubble->showInView(screen);
    clock.advance(0.1);
    tap(*bubble);
    // Long enough for a fade-out to have finished if the early tap had counted.
    clock.advance(0.3);
    EXPECT_EQ(bubble->superview(), screen) << "taps while fading in do nothing";
    tap(*bubble);
    // The clock is at 0.61, long before the bubble's own end at 2.4, so the tap is what removed
    // it.
    clock.advance(0.21);
    EXPECT_EQ(bubble->superview(), nullptr) << "a tap fades it out at once";

    auto stubborn = QRNSimpleToastView::make("Stays");
    stubborn->setHideOnTouch(false);
    stubborn->showInView(screen);
    clock.advance(0.5);
    tap(*stubborn);
    clock.advance(0.5);
    EXPECT_EQ(stubborn->superview(), screen);
    // Reaches 2.5 seconds: a bubble that ignores taps still leaves when its time is up.
    clock.advance(1.5);
    EXPECT_EQ(stubborn->superview(), nullptr);
}

TEST_F(QRNScreenPiecesTest, ANewerBubbleReplacesTheOneShownAtOnce) {
    auto first = QRNSimpleToastView::make("first");
    first->showInView(screen);
    clock.advance(0.5);
    auto second = QRNSimpleToastView::make("second");
    second->showInView(screen);
    // No time passes between the two calls, so the old bubble is taken out at once and not faded.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(subviewsOf<QRNSimpleToastView>(*screen).size(), 1u);
}

TEST_F(QRNScreenPiecesTest, BubblesSitAtTheTopTheCentreOrTheBottomWithinTheMargins) {
    const std::string twoLines = "The description must have at least ten characters before it is sent.";
    struct Case {
        int position;
    } cases[] = {
        {QRNSimpleToastViewPositionTop}, {QRNSimpleToastViewPositionCenter}, {QRNSimpleToastViewPositionBottom}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto bubble = QRNSimpleToastView::make(twoLines, c.position);
        bubble->showInView(screen);
        screen->layoutIfNeeded();
        gfx::Rect f = bubble->frame();
        // The text gets at most 320 - 2 * 30 = 260 points, and the bubble adds 10 on each side,
        // which makes 280.
        EXPECT_LE(f.size.width, 320 - 60 + 20) << "the text wraps at the width less the margins twice";
        EXPECT_GT(bubble->messageLabel()->frame().size.height, 30) << "two lines";
        EXPECT_NEAR(f.midX(), 160, 0.5);
        switch (c.position) {
            case QRNSimpleToastViewPositionTop: EXPECT_EQ(f.origin.y, 10); break;
            case QRNSimpleToastViewPositionCenter: EXPECT_NEAR(f.midY(), 240, 0.5); break;
            // The bottom edge keeps 10 points from the end of the 480, just as the top position
            // starts at 10.
            default: EXPECT_EQ(f.maxY(), 470);
        }
        EXPECT_EQ(bubble->messageLabel()->frame(), (gfx::Rect{10, 10, f.size.width - 20, f.size.height - 20}));
        // Clears the container for the next position.
        bubble->removeFromSuperview();
    }
    // An unknown position is accepted when the bubble is made and when it is added; the exception
    // comes from the layout pass.
    auto wrong = QRNSimpleToastView::make("x", 7);
    screen->addSubview(wrong);
    try {
        screen->layoutIfNeeded();
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "QRNSimpleToastViewIncorrectConfiguration");
        EXPECT_EQ(e.reason(), "Incorrect position for QRNSimpleToastView.");
    }
    // Taken out again, as another layout of the container would throw once more, outside the try
    // block.
    wrong->removeFromSuperview();
}

TEST_F(QRNScreenPiecesTest, ShadowVisibleAlphaAndTheThemesLook) {
    auto bubble = QRNSimpleToastView::make("x");
    bubble->setShadowVisible(false);
    EXPECT_FALSE(bubble->shadowVisible());
    bubble->setShadowVisible(true);
    EXPECT_EQ(bubble->layer()->shadowRadius(), 6);
    EXPECT_TRUE(bubble->shadowVisible());
    // The look before a theme is applied. The theme then replaces the background and brings the
    // font from 16 down to 15.
    EXPECT_EQ(bubble->backgroundColor(), gfx::Color::blackColor().withAlpha(0.8));
    EXPECT_EQ(bubble->messageFont()->pointSize(), 16);
    auto theme = QRNThemeManager::currentTheme();
    theme->themeSimpleToastView(*bubble);
    EXPECT_EQ(bubble->backgroundColor(), theme->mainTransparentColor());
    EXPECT_EQ(bubble->messageFont()->pointSize(), 15);

    // The fade-in has to end at this value and the fade-out has to start from it. A fade-out from
    // 1 would make the bubble flash brighter before it leaves.
    bubble->setVisibleAlpha(0.8);
    bubble->showInView(screen);
    clock.advance(0.2);
    EXPECT_NEAR(shownAlpha(*bubble), 0.8, 1e-9);
    // The clock is at 2.3, halfway through the fade from 2.2 to 2.4, where an even fade from 0.8
    // would stand at about 0.4.
    clock.advance(2.1);
    EXPECT_LT(shownAlpha(*bubble), 0.8);
    EXPECT_GT(shownAlpha(*bubble), 0.2) << "the fade-out starts from 0.8";
}

// ---- screenshot zoom ----

class RecordingZoomDelegate : public QRNScreenshotAnimationDelegate {
public:
    void screenShotAnimationDidShow(QRNScreenshotAnimation&) override { calls.push_back("shown"); }
    void screenShotAnimationDidHide(QRNScreenshotAnimation&) override { calls.push_back("hidden"); }
    std::vector<std::string> calls;
};

// Zooms from the thumbnail to the full view and back. After each way the full view is out of the
// container again, and the delegate has heard of it once.
TEST_F(QRNScreenPiecesTest, TheZoomCoversTheThumbnailAndLeavesTheContainerAsItWas) {
    auto thumbnailHolder = std::make_shared<ui::View>(gfx::Rect{20, 100, 200, 200});
    auto thumbnail = std::make_shared<ui::View>(gfx::Rect{10, 10, 40, 90});
    thumbnailHolder->addSubview(thumbnail);
    screen->addSubview(thumbnailHolder);
    auto full = std::make_shared<ui::View>();
    auto delegate = std::make_shared<RecordingZoomDelegate>();
    auto zoom = std::make_shared<QRNScreenshotAnimation>();
    zoom->setDelegate(delegate);

    zoom->showScreenshotAnimationWithSourceView(thumbnail, full, screen);
    EXPECT_EQ(full->superview(), screen);
    EXPECT_FALSE(full->isUserInteractionEnabled());
    // The scale is the larger of 40 / 320 = 0.125 and 90 / 480 = 0.1875, so the thumbnail is
    // covered on both sides. The centre is that of the thumbnail in the container's coordinates,
    // 50 and 155, with the holder's origin added in.
    auto start = full->layer()->presentationState();
    EXPECT_NEAR(start.transform.affine().a, 90.0 / 480.0, 1e-6) << "the larger ratio (height)";
    EXPECT_NEAR(start.position.x, 20 + 10 + 20, 1e-9);
    EXPECT_NEAR(start.position.y, 100 + 10 + 45, 1e-9);
    // Past the end of the zoom. The view is taken out and its interaction, switched off for the
    // way, is given back, so the caller can place it elsewhere.
    clock.advance(0.21);
    EXPECT_EQ(full->superview(), nullptr);
    EXPECT_TRUE(full->isUserInteractionEnabled());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"shown"});

    // Source and target change places here: the full view shrinks back onto the thumbnail.
    zoom->hideScreenshotAnimationWithSourceView(full, thumbnail, screen);
    EXPECT_EQ(full->superview(), screen);
    full->layer()->removeAllAnimations();
    // No time passes, but work that is due now gets to run, so the clean-up after the cut-off
    // animation can finish.
    clock.advance(0);
    EXPECT_EQ(full->superview(), nullptr) << "cut short, still taken out";
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shown", "hidden"}));
}

}  // namespace
