/*
 * Places a master and a detail controller in one view and moves the master between that view and a
 * popover. An orientation reaches updateForOrientation, which asks the delegate whether to hide
 * the master, records the answer in masterHidden_, tells the delegate and then calls layout. The
 * layout pass only reads that answer, so it can run again at any time without another delegate
 * call.
 */
#include "Platform/UIKit/SplitViewController.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

namespace ui {

bool SplitViewControllerDelegate::shouldHideViewController(SplitViewController&, ViewController&,
                                                           InterfaceOrientation orientation) {
    return isPortrait(orientation);
}

SplitViewController::SplitViewController(Private) {}

std::shared_ptr<SplitViewController> SplitViewController::make(ViewControllerPtr master, ViewControllerPtr detail) {
    auto split = std::make_shared<SplitViewController>(Private{});
    split->setViewControllers({std::move(master), std::move(detail)});
    return split;
}

void SplitViewController::setViewControllers(std::vector<ViewControllerPtr> controllers) {
    // Nulls go first, so a single controller left over is the master and there is no detail. With
    // three or more, the middle ones become children but layout gives them no frame.
    std::erase(controllers, nullptr);
    for (auto& old : std::vector<ViewControllerPtr>(controllers_)) old->removeFromParentViewController();
    controllers_ = std::move(controllers);
    for (auto& c : controllers_) {
        addChildViewController(c);
        c->didMoveToParentViewController(this);
    }
    if (auto m = master()) {
        auto weak = weakAs<SplitViewController>();
        // The item takes the title the master has at this moment. Its handler holds the split
        // controller weakly, since the controller owns the item.
        barButtonItem_ = BarButtonItem::makeWithTitle(
            m->title(), BarButtonItemStyle::Bordered, nullptr, [weak](BarButtonItem& item) {
                auto self = weak.lock();
                if (!self || !self->popover_) return;
                if (self->popover_->isPopoverVisible()) {
                    self->popover_->dismissPopoverAnimated(true);
                } else {
                    self->popover_->presentPopoverFromBarButtonItem(
                        std::static_pointer_cast<BarButtonItem>(item.shared_from_this()), PopoverArrowDirectionAny,
                        true);
                }
            });
        popover_ = std::make_shared<PopoverController>(m);
    }
    // Makes the next orientation update tell the delegate about the new master, even if the hidden
    // state stays the same.
    decided_ = false;
    if (isViewLoaded()) layout();
}

void SplitViewController::setDelegate(std::weak_ptr<SplitViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void SplitViewController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    view->setBackgroundColor(gfx::Color::withWhite(0.2));
    setView(view);
}

void SplitViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!decided_) updateForOrientation(Application::shared().statusBarOrientation());
}

void SplitViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    updateForOrientation(orientation);
    ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void SplitViewController::updateForOrientation(InterfaceOrientation orientation) {
    auto m = master();
    if (!m) return;
    auto d = delegate();
    bool hide = d ? d->shouldHideViewController(*this, *m, orientation) : isPortrait(orientation);
    // The first decision passes even when it matches the initial false, so a start in landscape
    // still sends willShowViewController. After that only a change gets through.
    if (decided_ && hide == masterHidden_) return;
    decided_ = true;
    masterHidden_ = hide;
    if (hide) {
        if (d) d->willHideViewController(*this, *m, barButtonItem_, popover_);
    } else {
        // The popover exists whenever there is a master, as setViewControllers makes both
        // together. It closes without animation, so that it no longer shows the master when layout
        // puts that view beside the detail.
        if (popover_->isPopoverVisible()) popover_->dismissPopoverAnimated(false);
        if (d) d->willShowViewController(*this, *m, barButtonItem_);
    }
    layout();
}

void SplitViewController::viewWillLayoutSubviews() { layout(); }

void SplitViewController::layout() {
    if (!isViewLoaded()) return;
    gfx::Rect b = view()->bounds();
    auto m = master();
    auto d = detail();
    if (m && !masterHidden_) {
        if (popover_ && popover_->isPopoverVisible()) popover_->dismissPopoverAnimated(false);
        ViewPtr mv = m->view();
        mv->setFrame(gfx::Rect(b.origin.x, b.origin.y, MasterWidth, b.size.height));
        // Adds the view only when it hangs elsewhere, so repeated layout passes just update the
        // frame.
        if (mv->superview() != view()) view()->addSubview(mv);
    } else if (m && m->isViewLoaded() && m->view()->superview() == view()) {
        // Done only while the master's view hangs directly in this one; a view the popover has
        // taken is left there.
        m->view()->removeFromSuperview();
    }
    if (d) {
        ViewPtr dv = d->view();
        // The extra point leaves a gap in which the background shows as a divider. In a view 1024
        // wide the detail starts at 321 and is 703 wide; with the master hidden it starts at 0 and
        // takes all 1024.
        double left = m && !masterHidden_ ? MasterWidth + 1 : 0;
        dv->setFrame(gfx::Rect(b.origin.x + left, b.origin.y, b.size.width - left, b.size.height));
        if (dv->superview() != view()) view()->addSubview(dv);
    }
}

}  // namespace ui
