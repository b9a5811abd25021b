/*
 * Turns pages by swipe and by call over three titled pages and checks which page is current, where
 * the scroll view rests and what the delegate hears. One object is both data source and delegate:
 * it finds a page's neighbours by position in its own vector and logs the transitions. Swipes are
 * reported to it, while setViewControllers() changes the page without a report. After either,
 * TransitionDuration must pass before the result can be checked.
 */
#include "Platform/UIKit/PageViewController.h"

#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using uikit_testing::UIKitTest;
using Log = std::vector<std::string>;

class Pages : public ui::PageViewControllerDataSource, public ui::PageViewControllerDelegate {
public:
    Pages() {
        for (const char* name : {"shake", "chooser", "report"}) {
            auto page = std::make_shared<ui::ViewController>();
            page->setTitle(name);
            pages.push_back(page);
        }
    }
    ui::ViewControllerPtr viewControllerBeforeViewController(ui::PageViewController&,
                                                             ui::ViewController& page) override {
        long i = index(page);
        // The test i > 0 also answers null for a page not in the vector, whose index is -1.
        return i > 0 ? pages[static_cast<size_t>(i - 1)] : nullptr;
    }
    ui::ViewControllerPtr viewControllerAfterViewController(ui::PageViewController&,
                                                            ui::ViewController& page) override {
        long i = index(page);
        // Here -1 needs its own test, since i + 1 would be 0 and make the first page the follower
        // of an unknown one. For the last of three pages, 2 + 1 < 3 is false, so the answer is
        // null.
        return i >= 0 && i + 1 < static_cast<long>(pages.size()) ? pages[static_cast<size_t>(i + 1)] : nullptr;
    }
    void willTransitionToViewControllers(ui::PageViewController&,
                                         const std::vector<ui::ViewControllerPtr>& pending) override {
        log.push_back("will " + pending.front()->title());
    }
    void didFinishAnimating(ui::PageViewController&, bool, const std::vector<ui::ViewControllerPtr>& previous,
                            bool completed) override {
        log.push_back("from " + previous.front()->title() + (completed ? " completed" : " cancelled"));
    }
    long index(ui::ViewController& page) const {
        // The caller hands over a reference while the vector holds shared pointers, so pages are
        // matched by address.
        auto it = std::find_if(pages.begin(), pages.end(), [&](auto& p) { return p.get() == &page; });
        return it == pages.end() ? -1 : it - pages.begin();
    }
    std::vector<ui::ViewControllerPtr> pages;
    Log log;
};

class UIPages : public UIKitTest {
protected:
    UIPages() {
        container->setDataSource(pages);
        container->setDelegate(pages);
        // Being a call and not a swipe, this leaves the log empty for the tests.
        container->setViewControllers({pages->pages[0]}, ui::PageViewControllerNavigationDirection::Forward, false);
        makeWindow()->setRootViewController(container);
        advance(0);
    }
    std::string current() const { return container->viewControllers().front()->title(); }
    void swipe(double fromX, double toX) {
        host.swipe({fromX, 300}, {toX, 300});
        advance(ui::PageViewController::TransitionDuration);
    }
    // Declared before container, so it is destroyed after it: the data source and delegate outlive
    // the controller that uses them.
    std::shared_ptr<Pages> pages = std::make_shared<Pages>();
    std::shared_ptr<ui::PageViewController> container = std::make_shared<ui::PageViewController>(
        ui::PageViewControllerTransitionStyle::Scroll, ui::PageViewControllerNavigationOrientation::Horizontal);
};

TEST_F(UIPages, SwipesMoveForwardAndBackAndTellTheDelegate) {
    auto scroll = container->scrollView();
    EXPECT_EQ(container->view()->subviews().front(), scroll) << "the first subview";
    EXPECT_EQ(scroll->contentOffset().x, 320) << "rests one page in";
    EXPECT_TRUE(pages->pages[0]->isViewVisible());

    swipe(250, 100);
    EXPECT_EQ(current(), "chooser");
    EXPECT_EQ(pages->log, Log({"will chooser", "from shake completed"}));
    // The offset is back at 320, not 640: after each turn the new page takes the resting place,
    // with room for a neighbour on either side.
    EXPECT_EQ(scroll->contentOffset().x, 320);
    EXPECT_TRUE(pages->pages[1]->isViewVisible());
    EXPECT_FALSE(pages->pages[0]->view()->superview()) << "the old page leaves";
    EXPECT_EQ(pages->pages[1]->parentViewController(), container);

    pages->log.clear();
    swipe(70, 220);
    EXPECT_EQ(current(), "shake");
    EXPECT_EQ(pages->log, Log({"will shake", "from chooser completed"}));

    // Nothing before the first page: the swipe springs back unreported.
    pages->log.clear();
    swipe(70, 220);
    EXPECT_EQ(current(), "shake");
    EXPECT_TRUE(pages->log.empty());
}

TEST_F(UIPages, AShortDragSpringsBackAndIsReportedAsCancelled) {
    // A drag of 40 points is enough to announce the next page but not to turn to it, so the
    // delegate hears both the start and the cancelling.
    host.drag({200, 300}, {160, 300}, 0.3, 4);
    advance(ui::PageViewController::TransitionDuration);
    EXPECT_EQ(current(), "shake");
    EXPECT_EQ(pages->log, Log({"will chooser", "from shake cancelled"}));
    EXPECT_EQ(container->scrollView()->contentOffset().x, 320);
}

TEST_F(UIPages, ACallChangesPageInItsDirectionWithoutTellingTheDelegate) {
    bool done = false;
    container->setViewControllers({pages->pages[2]}, ui::PageViewControllerNavigationDirection::Forward, true,
                                  [&](bool finished) { done = finished; });
    // The page is two further on, yet it is placed right beside the current one, at 320 + 320 =
    // 640, and the page between is passed over.
    EXPECT_EQ(pages->pages[2]->view()->frame().minX(), 640) << "comes in from the right";
    EXPECT_FALSE(done);
    advance(ui::PageViewController::TransitionDuration);
    EXPECT_TRUE(done);
    EXPECT_EQ(current(), "report");
    // The side comes from the direction argument. Reverse puts the page one width to the left of
    // the resting place: 320 - 320 = 0.
    container->setViewControllers({pages->pages[0]}, ui::PageViewControllerNavigationDirection::Reverse, true);
    EXPECT_EQ(pages->pages[0]->view()->frame().minX(), 0) << "comes in from the left";
    advance(ui::PageViewController::TransitionDuration);
    EXPECT_EQ(current(), "shake");
    EXPECT_TRUE(pages->log.empty());
}

}  // namespace
