/*
 * Keeps a stack of child controllers, a bar that mirrors their navigation items, and shown_, the
 * controller whose view is in place or sliding in. Push, pop and setViewControllers change the
 * stack first, then call syncBar, and run transition only once the view is loaded. transition
 * reads its target from the changed stack, so the caller must pass the screen being left. Before
 * loading, changes only gather in the stack, and loadView puts in whichever screen is then on top.
 */
#include "Platform/UIKit/NavigationController.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double BarHeight = 44;
constexpr double StatusBarHeight = 20;
}  // namespace

NavigationController::NavigationController(Private) {}

std::shared_ptr<NavigationController> NavigationController::make(const ViewControllerPtr& root) {
    auto nav = std::make_shared<NavigationController>(Private{});
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>(gfx::Rect{0, 0, Screen::mainScreen()->bounds().size.width, BarHeight});
        bar_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
        auto weak = weakAs<NavigationController>();
        // Back taps go through the controller, so the stack and the bar shrink together; popping
        // only the bar's item would leave them out of step. The weak reference avoids a cycle,
        // since the controller owns the bar.
        bar_->setBackHandler([weak] {
            if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
        });
        // Screens pushed before the bar existed were skipped by syncBar, so their items are
        // brought in now.
        syncBar();
    }
    return bar_;
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

void NavigationController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    view->setBackgroundColor(gfx::Color::whiteColor());
    setView(view);
    view->addSubview(navigationBar());
    if (auto top = topViewController()) {
        ViewPtr content = top->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        view->insertSubviewBelowSubview(content, bar_);
        shown_ = top;
    }
}

double NavigationController::statusBarInset() {
    if (Application::shared().isStatusBarHidden()) return 0;
    double y = 0;
    // Sums the offsets of the view and its ancestors below the window. A view at the window's top
    // gets an inset of 20, one starting at 8 gets 12, and one starting at 50 gets 0.
    for (ViewPtr v = view(); v && !dynamic_cast<Window*>(v.get()); v = v->superview()) y += v->frame().origin.y;
    return std::clamp(StatusBarHeight - y, 0.0, StatusBarHeight);
}

gfx::Rect NavigationController::contentFrame() {
    gfx::Rect b = view()->bounds();
    if (barHidden_) return b;
    // With the status bar over a 480 high view, the content starts at 64 and is 416 high.
    double bottom = statusBarInset() + BarHeight;
    return gfx::Rect(b.origin.x, b.origin.y + bottom, b.size.width, std::max(0.0, b.size.height - bottom));
}

void NavigationController::viewWillLayoutSubviews() {
    gfx::Rect b = view()->bounds();
    double top = statusBarInset();
    bar_->setFrame(gfx::Rect(b.origin.x, b.origin.y + top, b.size.width, BarHeight));
    bar_->setHidden(barHidden_);
    // During a slide the animation owns the screens' frames; setting the final frame here would
    // make the coming screen jump.
    if (!transitioning_ && shown_ && shown_->isViewLoaded()) shown_->view()->setFrame(contentFrame());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (isViewLoaded()) {
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
    }
}

void NavigationController::syncBar() {
    if (!bar_) return;
    std::vector<NavigationItemPtr> items;
    for (auto& controller : stack_) items.push_back(controller->navigationItem());
    bar_->setItems(std::move(items));
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated) {
    std::erase(controllers, nullptr);
    auto from = shown_;
    // The loop runs over a copy, so a callback that changes stack_ cannot invalidate it.
    // Controllers found in both lists stay children and get no parent calls.
    for (auto& old : std::vector<ViewControllerPtr>(stack_)) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end() && old != from) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    stack_ = std::move(controllers);
    for (auto& controller : stack_) {
        if (controller->parentViewController().get() != this) {
            addChildViewController(controller);
            controller->didMoveToParentViewController(this);
        }
    }
    syncBar();
    // When the top screen stays the same, the bar is updated but nothing slides.
    if (isViewLoaded() && topViewController() != from) transition(from, true, animated);
}

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    // Read before the push, because topViewController answers the new screen afterwards.
    auto from = shown_ ? shown_ : topViewController();
    stack_.push_back(controller);
    addChildViewController(controller);
    syncBar();
    if (isViewLoaded()) {
        transition(from, true, animated);
    }
    controller->didMoveToParentViewController(this);
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    auto popped = popToViewController(stack_[stack_.size() - 2], animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& controller,
                                                                         bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // Copied before the erase so the popped screens stay alive for the calls below. The result
    // runs in stack order: popping {A, B, C, D} to B gives {C, D}.
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    auto from = shown_ ? shown_ : topViewController();
    stack_.erase(it + 1, stack_.end());
    for (auto& c : popped) c->willMoveToParentViewController(nullptr);
    syncBar();
    if (isViewLoaded()) transition(from, false, animated);
    // The screen sliding out is let go once the slide has ended (transition keeps it until then).
    for (auto& c : popped) c->removeFromParentViewController();
    return popped;
}

void NavigationController::transition(const ViewControllerPtr& from, bool forward, bool animated) {
    auto to = topViewController();
    if (from == to) return;
    // The finish step holds this reference, so the controller lives until the slide has ended.
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    ViewPtr container = view();
    bool visible = isViewVisible();
    // Off screen there is nothing to slide, so the change is made at once and the begin and end
    // appearance calls are left out.
    animated = animated && visible;
    gfx::Rect frame = contentFrame();
    double width = frame.size.width;

    // Appearance calls are ours while both views move.
    if (from) from->holdAppearance(true);
    if (to) to->holdAppearance(true);
    if (visible) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    if (to) {
        if (auto d = delegate()) d->willShowViewController(*this, *to, animated);
    }
    ViewPtr toView = to ? to->view() : nullptr;
    // A screen that never loaded its view is not made to load one just to be taken out.
    ViewPtr fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    if (toView) {
        toView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        // At width 320 a pushed screen starts at x 320 while the old one moves to -96; on a pop
        // the coming screen starts at -96 and the leaving one moves to 320.
        toView->setFrame(animated ? frame.offsetBy(forward ? width : -width * 0.3, 0) : frame);
        container->insertSubviewBelowSubview(toView, bar_);
    }
    // Set before the slide starts, so a push or pop made meanwhile leaves from the coming screen.
    shown_ = to;
    auto finish = [self, from, to, fromView, visible, animated] {
        // If B is pushed over A and popped again before the slide ends, A is shown_ once more when
        // the push finishes, and its view must stay.
        if (fromView && (!from || from != self->shown_)) fromView->removeFromSuperview();
        if (visible) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        if (from) from->holdAppearance(false);
        if (to) to->holdAppearance(false);
        self->transitioning_ = false;
        if (to) {
            if (auto d = self->delegate()) d->didShowViewController(*self, *to, animated);
        }
    };
    if (!animated) {
        finish();
        return;
    }
    transitioning_ = true;
    // On a pop the leaving screen slides away above the one it uncovers. The bar is raised after
    // it, or that screen would cover the bar.
    if (fromView && !forward) container->bringSubviewToFront(fromView);
    container->bringSubviewToFront(bar_);
    View::animateWithDuration(
        TransitionDuration, 0, ViewAnimationOptionCurveEaseInOut,
        [=] {
            if (toView) toView->setFrame(frame);
            if (fromView) fromView->setFrame(frame.offsetBy(forward ? -width * 0.3 : width, 0));
        },
        [finish](bool) { finish(); });
}

// With an empty stack the base class answers, here and in the two orientation methods below.
bool NavigationController::shouldAutorotate() const {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned NavigationController::supportedInterfaceOrientations() const {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    auto top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

std::optional<gfx::Size> NavigationController::contentSizeForViewInPopover() const {
    if (auto own = ViewController::contentSizeForViewInPopover()) return own;
    auto top = topViewController();
    return top ? top->contentSizeForViewInPopover() : std::nullopt;
}

}  // namespace ui
