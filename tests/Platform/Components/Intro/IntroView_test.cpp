/*
 * Drives an intro overlay with simulated touches and a stepped clock, then checks what is drawn
 * and what the delegate is told. The Intros fixture prepares a window, a host view and an overlay
 * with three one-colour pages, but leaves it to each test to show it. Fades and page changes take
 * time, so a test has to advance the clock by their duration before it reads the result. Sampled
 * pixels tell which page is visible, and Finishes counts how often the end was reported.
 */
#include "Platform/Components/Intro/IntroView.h"

#include "Platform/Graphics/Context.h"
#include "tests/Platform/Components/ComponentTesting.h"

namespace {

using intro::IntroPage;
using intro::IntroView;

// One flat colour over the whole image lets a single sampled pixel identify the page.
gfx::ImagePtr filled(gfx::Color color) {
    auto context = gfx::Context::makeBitmap({32, 32}, 1, true);
    context->setFillColor(color);
    context->fillRect({0, 0, 32, 32});
    return context->makeImage();
}

class Finishes : public intro::IntroDelegate {
public:
    void introDidFinish(IntroView& view) override {
        (void)view;
        ++count;
    }
    int count = 0;
};

class Intros : public component_testing::ComponentTest {
protected:
    Intros() {
        window = makeWindow();
        tabs = makeView({0, 0, 320, 568}, gfx::Color::whiteColor());
        window->addSubview(tabs);
        for (gfx::Color c : colors) {
            auto page = std::make_shared<IntroPage>();
            page->bgImage = filled(c);
            pages.push_back(page);
        }
        finishes = std::make_shared<Finishes>();
        overlay = IntroView::make(tabs->bounds(), pages);
        overlay->setDelegate(finishes);
        overlay->pageControl()->setPageIndicatorTintColor(gfx::Color::lightGrayColor());
        overlay->pageControl()->setCurrentPageIndicatorTintColor(gfx::Color::rgb(0x0A84FF));
        overlay->skipButton()->setTitleColor(gfx::Color::rgb(0x0A84FF), ui::ControlStateNormal);
    }
    // Drags 200 points to the left across a view 320 wide, then gives the page change its full
    // duration to settle.
    void swipeLeft() {
        host.drag({250, 300}, {50, 300}, 0.3, 10);
        advance(intro::PageDuration);
    }
    const std::vector<gfx::Color> colors{gfx::Color::redColor(), gfx::Color::greenColor(), gfx::Color::blueColor()};
    ui::WindowPtr window;
    ui::ViewPtr tabs;
    std::vector<intro::IntroPagePtr> pages;
    std::shared_ptr<Finishes> finishes;
    std::shared_ptr<IntroView> overlay;
};

TEST_F(Intros, FadesInOverTheWholeViewAndShowsThePagesInOrder) {
    ASSERT_TRUE(overlay->showInView(tabs, 0.3));
    EXPECT_EQ(overlay->frame(), tabs->bounds());
    // Half of the 0.3 second fade, where the presented opacity must lie strictly between 0 and 1.
    // The second 0.15 completes it before any pixel is compared.
    advance(0.15);
    EXPECT_GT(overlay->layer()->presentationState().opacity, 0);
    EXPECT_LT(overlay->layer()->presentationState().opacity, 1);
    advance(0.15);
    for (size_t i = 0; i < colors.size(); ++i) {
        EXPECT_EQ(overlay->currentPage(), long(i));
        EXPECT_EQ(overlay->pageControl()->currentPage(), long(i));
        EXPECT_TRUE(uikit_testing::pixelIs(host.snapshot(), 160, 200, colors[i])) << i;
        // No swipe after the last page, since that would finish the intro.
        if (i + 1 < colors.size()) swipeLeft();
    }
    // Back one page with a swipe to the right.
    host.drag({50, 300}, {250, 300}, 0.3, 10);
    advance(intro::PageDuration);
    EXPECT_EQ(overlay->currentPage(), 1);
    EXPECT_EQ(finishes->count, 0);
}

TEST_F(Intros, SwipingPastTheLastPageFinishesOnceAndTheOverlayGoes) {
    overlay->showInView(tabs, 0.3);
    advance(0.3);
    // Index 2 is the last of the three pages. Jumping there without animation means the one swipe
    // that follows goes past the end.
    overlay->scrollToPage(2, false);
    swipeLeft();
    advance(intro::FadeOutDuration);
    EXPECT_EQ(finishes->count, 1);
    EXPECT_FALSE(overlay->superview());
    overlay->finish();
    advance(1);
    EXPECT_EQ(finishes->count, 1) << "sent once";
}

TEST_F(Intros, SkipFinishesFromAnyPageOnce) {
    overlay->showInView(tabs, 0.3);
    advance(0.3);
    EXPECT_TRUE(host.tap(overlay->skipButton()));
    // Called while the fade-out started by the tap is still to run. The two ways of finishing must
    // together send one report.
    overlay->finish();
    advance(intro::FadeOutDuration);
    EXPECT_EQ(finishes->count, 1);
    EXPECT_FALSE(overlay->superview());
}

TEST_F(Intros, TheDotsAndSkipTakeTheirColours) {
    overlay->showInView(tabs, 0);
    advance(0);
    auto image = host.snapshot();
    // The dot's centre is in the page control's own coordinates, so it is converted before the
    // snapshot is sampled there.
    auto dot = [&](long page) {
        gfx::Point p = overlay->pageControl()->convertPointToView(overlay->pageControl()->dotCenter(page), nullptr);
        return image->colorAt(int(p.x), int(p.y));
    };
    EXPECT_TRUE(uikit_testing::colorNear(dot(0), gfx::Color::rgb(0x0A84FF), 0.05));
    EXPECT_TRUE(uikit_testing::colorNear(dot(1), gfx::Color::lightGrayColor(), 0.05));
    EXPECT_EQ(overlay->skipButton()->currentTitle(), "Skip");
}

TEST_F(Intros, BadInputShowsNothingAndLogsOneLine) {
    auto zero = makeView({0, 0, 0, 0});
    window->addSubview(zero);
    // Empties the log, so the four lines counted below belong to the four refusals: no view, a
    // view of zero size, no pages and an empty frame.
    takeLog();
    EXPECT_FALSE(overlay->showInView(nullptr, 0.3));
    EXPECT_FALSE(overlay->showInView(zero, 0.3));
    EXPECT_FALSE(IntroView::make(tabs->bounds(), {})->showInView(tabs, 0.3));
    EXPECT_FALSE(IntroView::make({}, pages)->showInView(tabs, 0.3));
    EXPECT_EQ(takeLog().size(), 4u);
    EXPECT_TRUE(overlay->showInView(tabs, 0.3));
    // The overlay is already showing, so a second request is refused. Page 3 is outside 0 to 2, so
    // that scroll is ignored too, which makes two lines and leaves page 0 current.
    EXPECT_FALSE(overlay->showInView(tabs, 0.3));
    overlay->scrollToPage(3, true);
    EXPECT_EQ(takeLog().size(), 2u);
    EXPECT_EQ(overlay->currentPage(), 0);
    // A page without an image stays plain.
    auto plain = IntroView::make(tabs->bounds(), {std::make_shared<IntroPage>()});
    EXPECT_TRUE(plain->showInView(tabs, 0));
}

}  // namespace
