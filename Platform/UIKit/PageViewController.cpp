/*
 * Shows one child controller's page in the middle third of a scroll view three pages wide, with a
 * slot on each side for a neighbour. A swipe enters through pagesScrolled, which fills the slots
 * from the data source, and leaves through pagesDragEnded, which picks a target; an animated
 * setViewControllers fills one slot itself. Both then go through settle, which slides to the slot,
 * makes its page current and puts the scroll view back in the middle. The dragging_ and settling_
 * flags keep layout passes from recentring the pages halfway.
 */
#include "Platform/UIKit/PageViewController.h"

#include "Platform/UIKit/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The scroll view pages move in: it tells its controller of drags without taking the delegate,
// which stays free for the app.
class PageScrollView : public ScrollView {
public:
    explicit PageScrollView(PageViewController* owner) : ScrollView(Private{}), owner_(owner) {}
    void setBounds(const gfx::Rect& bounds) override {
        ScrollView::setBounds(bounds);
        // A scroll view's offset is the origin of its bounds, so each movement passes here. The
        // isDragging test leaves out the moves made by placePages and settle outside a drag.
        if (owner_ && isDragging()) owner_->pagesScrolled();
    }
    void detach() { owner_ = nullptr; }

protected:
    void didEndDragging() override {
        if (owner_) owner_->pagesDragEnded();
    }

private:
    PageViewController* owner_;
};

}  // namespace

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation)
    : style_(style), orientation_(orientation) {}

// Asks for the view first, because loadView is what creates scroll_.
const std::shared_ptr<ScrollView>& PageViewController::scrollView() {
    (void)view();
    return scroll_;
}

double PageViewController::pageWidth() const { return scroll_ ? scroll_->bounds().size.width : 0; }

void PageViewController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    scroll_ = std::make_shared<PageScrollView>(this);
    scroll_->setFrame(view->bounds());
    scroll_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    scroll_->setShowsHorizontalScrollIndicator(false);
    view->addSubview(scroll_);
    setView(view);
    placePages();
}

void PageViewController::viewWillLayoutSubviews() {
    // placePages resets the offset to the middle, which would cut off a drag or a slide in
    // progress.
    if (!dragging_ && !settling_) placePages();
}

// Lays out the three slots and returns to the middle one. With a width of 320 the content is 960
// wide, the page before sits at 0, the current one at 320 and the one after at 640, and the offset
// is 320.
void PageViewController::placePages() {
    if (!scroll_) return;
    gfx::Rect b = view()->bounds();
    double w = b.size.width;
    scroll_->setContentSize({w * 3, b.size.height});
    scroll_->setContentOffset({w, 0});
    auto place = [&](const ViewControllerPtr& page, double x) {
        if (!page) return;
        ViewPtr v = page->view();
        v->setFrame(gfx::Rect(x, 0, w, b.size.height));
        if (v->superview() != scroll_) scroll_->addSubview(v);
    };
    place(pages_.empty() ? nullptr : pages_.front(), w);
    place(before_, 0);
    place(after_, 2 * w);
}

void PageViewController::makeCurrent(const ViewControllerPtr& page) {
    auto old = pages_.empty() ? nullptr : pages_.front();
    // Showing the same page again must not take its view out or break its link to this parent.
    if (old == page) return;
    if (old) {
        if (old->isViewLoaded() && old->view()->superview() == scroll_) old->view()->removeFromSuperview();
        old->removeFromParentViewController();
    }
    pages_ = {page};
    addChildViewController(page);
    page->didMoveToParentViewController(this);
}

void PageViewController::clearNeighbours() {
    for (auto* n : {&before_, &after_}) {
        // After a completed slide the target is in a side slot and in pages_ at once. Its view is
        // now the one on show, so only the slot is emptied.
        if (*n && (pages_.empty() || *n != pages_.front()) && (*n)->isViewLoaded() &&
            (*n)->view()->superview() == scroll_) {
            (*n)->view()->removeFromSuperview();
        }
        n->reset();
    }
    pending_.reset();
}

void PageViewController::setViewControllers(std::vector<ViewControllerPtr> controllers,
                                            PageViewControllerNavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
    std::erase(controllers, nullptr);
    // With nothing but nulls the current page stays and completion is not called.
    if (controllers.empty()) return;
    auto target = controllers.front();
    // Without a loaded view, an animation or a different page to slide from, the change is made at
    // once and completion runs before the call returns.
    if (!isViewLoaded() || !animated || pages_.empty() || pages_.front() == target) {
        clearNeighbours();
        makeCurrent(target);
        if (isViewLoaded()) placePages();
        if (completion) completion(true);
        return;
    }
    clearNeighbours();
    bool forward = direction == PageViewControllerNavigationDirection::Forward;
    (forward ? after_ : before_) = target;
    placePages();
    settle(target, forward, [completion] {
        if (completion) completion(true);
    });
}

// Slides to the target's slot, or back to the middle when target is null. The completion block
// holds a strong reference, so the controller outlives the animation.
void PageViewController::settle(const ViewControllerPtr& target, bool forward, std::function<void()> done) {
    double w = pageWidth();
    settling_ = true;
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    auto scroll = scroll_;
    double x = target ? (forward ? 2 * w : 0) : w;
    View::animateWithDuration(
        TransitionDuration, 0, ViewAnimationOptionCurveEaseOut,
        [scroll, x] {
            scroll->setContentOffset({x, 0});
        },
        [self, target, done = std::move(done)](bool) {
            self->settling_ = false;
            // The order matters: once the target is current, clearNeighbours leaves its view in
            // place. placePages then moves both the page and the offset by one width, so nothing
            // appears to jump, and done runs last with the new page in pages_.
            if (target) self->makeCurrent(target);
            self->clearNeighbours();
            self->placePages();
            if (done) done();
        });
}

void PageViewController::pagesScrolled() {
    auto source = dataSource();
    if (pages_.empty()) return;
    auto current = pages_.front();
    double w = pageWidth();
    double dx = scroll_->contentOffset().x - w;
    if (!dragging_) {
        // Set before the calls below, because setting the bounds during a drag comes back into
        // this method. The neighbours are thus asked for once per drag.
        dragging_ = true;
        before_ = source ? source->viewControllerBeforeViewController(*this, *current) : nullptr;
        after_ = source ? source->viewControllerAfterViewController(*this, *current) : nullptr;
        placePages();
        // placePages has just put the offset in the middle, so the distance already dragged is
        // restored.
        scroll_->setBounds(gfx::Rect(gfx::Point(w + dx, 0), scroll_->bounds().size));
    }
    // The first movement towards a page that is there announces it.
    ViewControllerPtr toward = dx > 0 ? after_ : dx < 0 ? before_ : nullptr;
    // pending_ holds the page last announced, so further movement the same way is silent, while
    // crossing over to the other neighbour announces that one.
    if (toward && toward != pending_) {
        pending_ = toward;
        if (auto d = delegate()) d->willTransitionToViewControllers(*this, {toward});
    }
}

void PageViewController::pagesDragEnded() {
    if (!dragging_) return;
    dragging_ = false;
    double w = pageWidth();
    double dx = scroll_->contentOffset().x - w;
    bool forward = dx > 0;
    ViewControllerPtr target = forward ? after_ : before_;
    // With a width of 320, a drag of 79 springs back and one of 80 goes on to the neighbour, if
    // there is one.
    if (std::abs(dx) < w / 4) target = nullptr;
    // Both are taken now, because settle replaces pages_ and clears pending_ before its done block
    // runs.
    auto previous = pages_;
    bool announced = pending_ != nullptr;
    auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    settle(target, forward, [self, previous, target, announced] {
        if (!announced) return;
        if (auto d = self->delegate()) d->didFinishAnimating(*self, true, previous, target != nullptr);
    });
}

}  // namespace ui
