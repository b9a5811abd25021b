/*
 * Keeps a list of child controllers, a selected index and the controller whose view is on screen,
 * and brings the three into line in show. The index may change before the view exists; loadView
 * then shows the selected child for the first time. Taps arrive from the bar through tapped, which
 * asks the delegate and then takes the same route as a selection made in code.
 */
#include "Platform/UIKit/TabBarController.h"

#include "Platform/UIKit/Screen.h"

#include <algorithm>

namespace ui {

TabBarController::TabBarController(Private) {}

std::shared_ptr<TabBarController> TabBarController::make(std::vector<ViewControllerPtr> controllers) {
    auto tabs = std::make_shared<TabBarController>(Private{});
    tabs->setViewControllers(std::move(controllers));
    return tabs;
}

const std::shared_ptr<TabBar>& TabBarController::tabBar() {
    if (!bar_) {
        bar_ = std::make_shared<TabBar>(gfx::Rect{0, 0, Screen::mainScreen()->bounds().size.width, TabBar::Height});
        bar_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
        // This controller owns the bar and the bar owns the handler, so a strong pointer here
        // would form a cycle that keeps both alive.
        auto weak = weakAs<TabBarController>();
        bar_->setSelectionHandler([weak](const std::shared_ptr<TabBarItem>& item) {
            if (auto self = weak.lock()) self->tapped(item);
        });
        // The bar is built on first use, so tabs and a selection set earlier are copied into it
        // now.
        std::vector<std::shared_ptr<TabBarItem>> items;
        for (auto& tab : tabs_) items.push_back(tab->tabBarItem());
        bar_->setItems(std::move(items));
        if (auto selected = selectedViewController()) bar_->setSelectedItem(selected->tabBarItem());
    }
    return bar_;
}

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool) {
    std::erase(controllers, nullptr);
    auto from = shown_;
    // The loop walks a copy, so nothing that runs during a removal can disturb the iteration.
    for (auto& old : std::vector<ViewControllerPtr>(tabs_)) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            old->removeFromParentViewController();
    }
    tabs_ = std::move(controllers);
    for (auto& tab : tabs_) {
        // Controllers that are already children keep their place and get no second round of parent
        // calls.
        if (tab->parentViewController().get() != this) {
            addChildViewController(tab);
            tab->didMoveToParentViewController(this);
        }
    }
    // The selection follows the controller on screen, not its old index: with B shown, a new list
    // of C, B selects index 1. Before anything has been shown, from is null and matches no tab, so
    // index 0 is taken, or -1 for an empty list.
    auto keepSelected = std::find(tabs_.begin(), tabs_.end(), from);
    selected_ = keepSelected != tabs_.end() ? keepSelected - tabs_.begin() : (tabs_.empty() ? -1 : 0);
    if (bar_) {
        std::vector<std::shared_ptr<TabBarItem>> items;
        for (auto& tab : tabs_) items.push_back(tab->tabBarItem());
        bar_->setItems(std::move(items));
    }
    if (isViewLoaded()) show(from);
}

ViewControllerPtr TabBarController::selectedViewController() const {
    return selected_ >= 0 && selected_ < static_cast<long>(tabs_.size()) ? tabs_[static_cast<size_t>(selected_)]
                                                                         : nullptr;
}

// An index out of range or already selected changes nothing. Before the view is loaded only the
// number is stored, and loadView shows that tab later.
void TabBarController::setSelectedIndex(long index) {
    if (index < 0 || index >= static_cast<long>(tabs_.size()) || index == selected_) return;
    auto from = shown_;
    selected_ = index;
    if (isViewLoaded()) show(from);
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& controller) {
    auto it = std::find(tabs_.begin(), tabs_.end(), controller);
    if (it != tabs_.end()) setSelectedIndex(it - tabs_.begin());
}

void TabBarController::tapped(const std::shared_ptr<TabBarItem>& item) {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i]->tabBarItem() != item) continue;
        auto tab = tabs_[i];
        auto d = delegate();
        if (d && !d->shouldSelectViewController(*this, *tab)) {
            // The bar marked the tapped item as selected before calling its handler, so a refusal
            // has to put the old item back.
            if (auto selected = selectedViewController()) bar_->setSelectedItem(selected->tabBarItem());
            return;
        }
        setSelectedIndex(static_cast<long>(i));
        if (d) d->didSelectViewController(*this, *tab);
        return;
    }
}

// The order matters: show measures the view set here and inserts the content below the bar, so
// both must be in place first.
void TabBarController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    view->setBackgroundColor(gfx::Color::whiteColor());
    setView(view);
    view->addSubview(tabBar());
    show(nullptr);
}

gfx::Rect TabBarController::contentFrame() {
    gfx::Rect b = view()->bounds();
    return gfx::Rect(b.origin.x, b.origin.y, b.size.width, std::max(0.0, b.size.height - TabBar::Height));
}

void TabBarController::viewWillLayoutSubviews() {
    gfx::Rect b = view()->bounds();
    // With a view 568 high the bar's top is at 519, and the content gets the 519 points above it.
    bar_->setFrame(gfx::Rect(b.origin.x, b.maxY() - TabBar::Height, b.size.width, TabBar::Height));
    if (shown_ && shown_->isViewLoaded()) shown_->view()->setFrame(contentFrame());
}

// Swaps the child views between the two halves of the appearance transition. Both begin calls come
// before the view tree changes and both end calls after it, and they are made only while this
// controller is visible. The bar is updated before the early return, so it is corrected even when
// the content stays the same.
void TabBarController::show(const ViewControllerPtr& from) {
    auto to = selectedViewController();
    if (bar_) bar_->setSelectedItem(to ? to->tabBarItem() : nullptr);
    if (from == to) return;
    bool visible = isViewVisible();
    if (from) from->holdAppearance(true);
    if (to) to->holdAppearance(true);
    if (visible) {
        if (from) from->beginAppearanceTransition(false, false);
        if (to) to->beginAppearanceTransition(true, false);
    }
    if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (to) {
        ViewPtr content = to->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        view()->insertSubviewBelowSubview(content, bar_);
    }
    shown_ = to;
    if (visible) {
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
    }
    // Releases the holds taken above; the two must stay paired on any path that gets past the
    // early return.
    if (from) from->holdAppearance(false);
    if (to) to->holdAppearance(false);
}

bool TabBarController::shouldAutorotate() const {
    auto tab = selectedViewController();
    return tab ? tab->shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned TabBarController::supportedInterfaceOrientations() const {
    auto tab = selectedViewController();
    return tab ? tab->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

}  // namespace ui
