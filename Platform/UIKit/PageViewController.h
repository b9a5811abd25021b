#pragma once
// A page view controller in the scroll style: one page (a child controller) in view, its
// neighbours asked of the data source when a swipe starts. Its view's first subview is the
// horizontal scroll view that pages move in; at rest it sits one page width in. A drag past a
// quarter of the width that has a page to go to completes the change; a shorter one springs back.
// The delegate hears when a swipe is about to change page and when it has ended, completed or
// not; changes made in code are not reported.

#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class PageViewController;

enum class PageViewControllerTransitionStyle : int { PageCurl = 0, Scroll = 1 };
enum class PageViewControllerNavigationOrientation : int { Horizontal = 0, Vertical = 1 };
enum class PageViewControllerNavigationDirection : int { Forward = 0, Reverse = 1 };

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual ViewControllerPtr viewControllerBeforeViewController(PageViewController& pageViewController,
                                                                 ViewController& viewController) = 0;
    virtual ViewControllerPtr viewControllerAfterViewController(PageViewController& pageViewController,
                                                                ViewController& viewController) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void willTransitionToViewControllers(PageViewController& pageViewController,
                                                 const std::vector<ViewControllerPtr>& pendingViewControllers) {
        (void)pageViewController;
        (void)pendingViewControllers;
    }
    virtual void didFinishAnimating(PageViewController& pageViewController, bool finished,
                                    const std::vector<ViewControllerPtr>& previousViewControllers, bool completed) {
        (void)pageViewController;
        (void)finished;
        (void)previousViewControllers;
        (void)completed;
    }
};

class PageViewController : public ViewController {
public:
    static constexpr double TransitionDuration = 0.3;

    PageViewController(PageViewControllerTransitionStyle style, PageViewControllerNavigationOrientation orientation);

    PageViewControllerTransitionStyle transitionStyle() const { return style_; }
    PageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The page in view (one).
    const std::vector<ViewControllerPtr>& viewControllers() const { return pages_; }
    // Shows the first controller, sliding in from the side of the direction when animated;
    // completion(finished) once it is in place.
    void setViewControllers(std::vector<ViewControllerPtr> controllers, PageViewControllerNavigationDirection direction,
                            bool animated, std::function<void(bool finished)> completion = nullptr);

    const std::shared_ptr<ScrollView>& scrollView();

    void loadView() override;
    void viewWillLayoutSubviews() override;

    // Called by the scroll view as the user drags it.
    void pagesScrolled();
    void pagesDragEnded();

private:
    void placePages();
    void settle(const ViewControllerPtr& target, bool forward, std::function<void()> done);
    void makeCurrent(const ViewControllerPtr& page);
    void clearNeighbours();
    double pageWidth() const;

    PageViewControllerTransitionStyle style_;
    PageViewControllerNavigationOrientation orientation_;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    std::vector<ViewControllerPtr> pages_;
    std::shared_ptr<ScrollView> scroll_;
    ViewControllerPtr before_;
    ViewControllerPtr after_;
    ViewControllerPtr pending_;
    bool dragging_ = false;
    bool settling_ = false;
};

}  // namespace ui
