/*
 * Builds a controller's view on first use, reports its appearance, and links it to parents,
 * children and modally presented controllers. Parents and presenters own the controllers below
 * them, while the links back up are weak, so the tree has no ownership cycles. Appearance runs as
 * a begin and end pair over one stored state, with a hook called before each matching callback.
 * Presentation puts the other controller's view straight into a window and slides it with View
 * animations; dismissal cuts the links first and then removes the view. Many methods call
 * shared_from_this, so a controller must already be held by a shared pointer when they run.
 */
#include "Platform/UIKit/ViewController.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/Services/ViewControllerHooks.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/SplitViewController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TabBarController.h"
#include "Platform/UIKit/TabBarItem.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace ui {

namespace {

// In seconds, used for both the slide in and the slide out.
constexpr double PresentationDuration = 0.3;

// The nearest of the controller's ancestors (from the parent given) that is a T.
template <typename T>
std::shared_ptr<T> nearestAncestor(ViewControllerPtr parent) {
    // The walk starts at the parent, so a controller is never its own answer. The cast also
    // accepts classes derived from T.
    for (; parent; parent = parent->parentViewController()) {
        if (auto found = std::dynamic_pointer_cast<T>(parent)) return found;
    }
    return nullptr;
}

// Callers set appearance_ before this, so a hook that asks for the same transition again finds it
// already under way. The event holds a strong reference to the controller.
void runHook(ViewController& controller, sys::ViewControllerAppearance appearance, bool animated) {
    sys::ViewControllerAppearanceEvent event;
    event.appearance = appearance;
    event.controller = controller.shared_from_this();
    event.isNavigationController = controller.isNavigationController();
    event.animated = animated;
    sys::ViewControllerHooks::runAppearanceHook(event);
}

}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

// Asking for the view creates it. Code that must not trigger loading checks isViewLoaded() or
// reads view_ directly, as presentation and nextResponder do.
ViewPtr ViewController::view() {
    base::assertMainThread();
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    // loading_ stops recursion: if loadView or the scene loader asks for view(), the nested call
    // returns whatever view_ holds so far, possibly null.
    if (view_ || loading_) return;
    loading_ = true;
    loadView();
    // Covers a loadView that set no view. This path bypasses setView, so the link back to the
    // controller is made on the next line.
    if (!view_) view_ = std::make_shared<View>(Screen::mainScreen()->bounds());
    view_->controller_ = std::static_pointer_cast<ViewController>(shared_from_this());
    // Fills the view from the scene before viewDidLoad, which can then rely on its contents.
    if (sceneViewLoader_) sceneViewLoader_(*this);
    // Cleared before viewDidLoad, when the view is complete and view() returns it normally.
    loading_ = false;
    viewDidLoad();
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::mainScreen()->bounds())); }

// The old view loses its link to this controller before the new one gains it. Null is allowed and
// unloads the view; the next view() call then loads another.
void ViewController::setView(ViewPtr view) {
    base::assertMainThread();
    if (view_ == view) return;
    if (view_) view_->controller_.reset();
    view_ = std::move(view);
    if (view_) view_->controller_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

// ---- appearance ----

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    base::assertMainThread();
    // A hook or callback may drop the last outside reference, so the controller keeps itself alive
    // until the call returns.
    auto keep = shared_from_this();
    if (appearing) {
        // Repeating a direction does nothing, but reversing midway is accepted: a disappear begun
        // while Appearing sends the will-disappear calls, and the later end reports only
        // did-disappear.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        transitionAnimated_ = animated;
        runHook(*this, sys::ViewControllerAppearance::WillAppear, animated);
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        // Remembered because endAppearanceTransition takes no animated argument and reports this
        // value.
        transitionAnimated_ = animated;
        runHook(*this, sys::ViewControllerAppearance::WillDisappear, animated);
        viewWillDisappear(animated);
    }
}

// The direction comes from the state left by the begin call. Without an open transition nothing is
// reported, so an extra end is harmless.
void ViewController::endAppearanceTransition() {
    base::assertMainThread();
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        runHook(*this, sys::ViewControllerAppearance::DidAppear, transitionAnimated_);
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        runHook(*this, sys::ViewControllerAppearance::DidDisappear, transitionAnimated_);
        viewDidDisappear(transitionAnimated_);
    }
}

// ---- containment ----

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    base::assertMainThread();
    if (!child || child.get() == this) return;
    if (child->parentViewController().get() == this) return;
    // A child has one parent at a time, so it leaves the old one, and hears of that, before it is
    // told of the new one.
    child->removeFromParentViewController();
    // Sent while the child is still unlinked. didMoveToParentViewController is not called here; as
    // in UIKit, the container calls it once the child is in place.
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::removeFromParentViewController() {
    base::assertMainThread();
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last reference, and erasing it would destroy this controller
    // before didMoveToParentViewController runs.
    auto keep = std::static_pointer_cast<ViewController>(shared_from_this());
    std::erase_if(parent->children_, [this](const ViewControllerPtr& c) { return c.get() == this; });
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

// ---- presentation ----

void ViewController::presentViewController(const ViewControllerPtr& controller, bool animated,
                                           std::function<void()> completion) {
    base::assertMainThread();
    if (!controller || controller.get() == this) return;
    // One presentation at a time. A second request is logged and dropped, and its completion is
    // not called.
    if (presented_) {
        base::log(base::format("Warning: attempt to present %@ on %@ while a presentation is in progress",
                               controller->description(), description()));
        return;
    }
    // Reads view_ only if loaded, so presenting does not build this controller's own view. If that
    // gives no window, the key window is used.
    ViewPtr host = isViewLoaded() ? view_ : nullptr;
    auto window = host ? host->window() : nullptr;
    if (!window) {
        if (auto key = Application::shared().keyWindow()) window = key;
    }
    // Linked before the view is loaded below, so the controller can already find its presenter in
    // viewDidLoad.
    presented_ = controller;
    controller->presenting_ = std::static_pointer_cast<ViewController>(shared_from_this());
    // Without a window there is nowhere to show the view, yet the link stands and the completion
    // still runs.
    if (!window) {
        finishPresentation(controller, std::move(completion));
        return;
    }
    ViewPtr view = controller->view();
    gfx::Rect target = window->bounds();
    bool pad = sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad;
    auto style = controller->presentationStyle_;
    // Only a form sheet on a pad gets a smaller frame over a dimming view; other combinations fill
    // the window. The dimming view is added first so that it lies beneath the sheet.
    if (style == ModalPresentationStyle::FormSheet && pad) {
        controller->dimming_ = std::make_shared<View>(window->bounds());
        controller->dimming_->setBackgroundColor(gfx::Color::withWhite(0, 0.4));
        controller->dimming_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        window->addSubview(controller->dimming_);
        gfx::Size size = FormSheetSize;
        // The sheet never exceeds the window and is centred in it. A 540 by 620 sheet in a 1024 by
        // 768 window, for example, would have its origin at 512 - 270 = 242 and 384 - 310 = 74.
        size.width = std::min(size.width, target.size.width);
        size.height = std::min(size.height, target.size.height);
        target = gfx::Rect(target.midX() - size.width / 2, target.midY() - size.height / 2, size.width, size.height);
        // Flexible margins with a fixed size keep the sheet centred when the window is resized.
        view->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin |
                                  ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin);
    } else {
        view->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    }
    // OverFullScreen appears at once even when animation was asked for. The completion then runs
    // before this method returns.
    if (!animated || style == ModalPresentationStyle::OverFullScreen) {
        view->setFrame(target);
        window->addSubview(view);
        finishPresentation(controller, std::move(completion));
        return;
    }
    // Puts the view's top edge at the window's bottom. With a top of 74 in a window 768 high, the
    // offset is 694 and the slide starts at 768.
    view->setFrame(target.offsetBy(0, window->bounds().size.height - target.minY()));
    window->addSubview(view);
    // The animation does not keep the presented controller alive. If it is gone by the end, the
    // completion is skipped; an interrupted animation still completes the presentation.
    std::weak_ptr<ViewController> weak = controller;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    View::animateWithDuration(
        PresentationDuration, 0, ViewAnimationOptionCurveEaseOut, [view, target] { view->setFrame(target); },
        [self, weak, completion = std::move(completion)](bool) mutable {
            if (auto presented = weak.lock()) self->finishPresentation(presented, std::move(completion));
        });
}

// The common end of presentation, whether it had no window, no animation or a slide.
void ViewController::finishPresentation(const ViewControllerPtr&, std::function<void()> completion) {
    if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    base::assertMainThread();
    // Asked of a presented controller without a presentation of its own, it goes itself.
    if (!presented_) {
        if (auto presenting = presenting_.lock()) {
            presenting->dismissViewControllerAnimated(animated, std::move(completion));
        } else if (completion) {
            // Nothing is presented and nobody presents this controller. The completion still runs,
            // but on the next run loop pass rather than inside this call.
            base::RunLoop::main().perform(std::move(completion));
        }
        return;
    }
    // The local reference keeps the controller alive once the links are cut. Cutting them before
    // the animation means a new presentation can begin while the old view is still sliding out.
    ViewControllerPtr presented = presented_;
    presented_.reset();
    presented->presenting_.reset();
    // Whatever the presented controller presented goes with it.
    if (presented->presented_) presented->dismissViewControllerAnimated(false, nullptr);
    // The dimming view goes at once, before the sheet starts to slide.
    if (presented->dimming_) {
        presented->dimming_->removeFromSuperview();
        presented->dimming_.reset();
    }
    ViewPtr view = presented->isViewLoaded() ? presented->view_ : nullptr;
    if (animated && presented->presentationStyle_ == ModalPresentationStyle::OverFullScreen) animated = false;
    // A view that was never loaded or is already off screen has nothing to slide out, so the
    // dismissal completes immediately.
    if (!view || !view->superview()) {
        if (view) view->removeFromSuperview();
        if (completion) completion();
        return;
    }
    if (!animated) {
        view->removeFromSuperview();
        if (completion) completion();
        return;
    }
    gfx::Rect start = view->frame();
    View::animateWithDuration(
        PresentationDuration, 0, ViewAnimationOptionCurveEaseIn,
        [view, start] { view->setFrame(start.offsetBy(0, start.size.height)); },
        [view, presented, completion = std::move(completion)](bool) {
            view->removeFromSuperview();
            if (completion) completion();
        });
}

// ---- rotation ----

unsigned ViewController::supportedInterfaceOrientations() const {
    base::assertMainThread();
    return sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad ? InterfaceOrientationMaskAll
                                                                             : InterfaceOrientationMaskAllButUpsideDown;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    base::assertMainThread();
    // Derived from the mask, so the two answers agree for this implementation.
    return (supportedInterfaceOrientations() & maskFor(orientation)) != 0;
}

// The orientation is that of the application's status bar, not one stored per controller.
InterfaceOrientation ViewController::interfaceOrientation() const {
    base::assertMainThread();
    return Application::shared().statusBarOrientation();
}

void ViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    base::assertMainThread();
    // Iterates over a copy because a child may add or remove controllers while handling the
    // rotation. The copy also keeps each child alive through its call. The other two rotation
    // methods do the same.
    auto children = children_;
    for (auto& child : children) child->willRotateToInterfaceOrientation(orientation, duration);
}

void ViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    base::assertMainThread();
    auto children = children_;
    for (auto& child : children) child->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void ViewController::didRotateFromInterfaceOrientation(InterfaceOrientation from) {
    base::assertMainThread();
    auto children = children_;
    for (auto& child : children) child->didRotateFromInterfaceOrientation(from);
}

// ---- navigation ----

void ViewController::setTitle(std::string title) {
    base::assertMainThread();
    title_ = std::move(title);
    // Updates the navigation item only if it exists; one created later takes title_ when first
    // asked for.
    if (navigationItem_) navigationItem_->setTitle(title_);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    base::assertMainThread();
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    base::assertMainThread();
    return nearestAncestor<NavigationController>(parent_.lock());
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    base::assertMainThread();
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_);
    return tabBarItem_;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    base::assertMainThread();
    return nearestAncestor<TabBarController>(parent_.lock());
}

std::shared_ptr<SplitViewController> ViewController::splitViewController() const {
    base::assertMainThread();
    return nearestAncestor<SplitViewController>(parent_.lock());
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem() {
    base::assertMainThread();
    if (!editButtonItem_) {
        // The controller owns the button and the button owns this handler, so a strong capture
        // would form a cycle and neither would be freed.
        auto weak = weakAs<ViewController>();
        editButtonItem_ = BarButtonItem::makeWithTitle(
            editing_ ? "Done" : "Edit", editing_ ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered, nullptr,
            [weak](BarButtonItem&) {
                if (auto self = weak.lock()) self->setEditing(!self->editing_, true);
            });
    }
    return editButtonItem_;
}

void ViewController::setEditing(bool editing, bool) {
    base::assertMainThread();
    editing_ = editing;
    // Keeps an existing button in step when editing is switched from code as well as by a tap. No
    // button is created just for this.
    if (editButtonItem_) {
        editButtonItem_->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
        editButtonItem_->setTitle(editing ? "Done" : "Edit");
    }
}

// ---- storyboards ----

void ViewController::performSegueWithIdentifier(const std::string& identifier, const base::ObjectPtr& sender) {
    base::assertMainThread();
    // A controller without a storyboard is treated like one whose scene lacks the segue: both
    // throw.
    auto segue = storyboard_ ? storyboard_->segueFrom(sceneIdentifier_, identifier) : std::nullopt;
    if (!segue) {
        throw base::Exception(
            "NSInvalidArgumentException",
            base::format("Receiver (%@) has no segue with identifier '%@'", description(), identifier));
    }
    // Asked after the lookup, so an unknown identifier throws even if the segue would be refused.
    // A refusal returns before any destination is created.
    if (!shouldPerformSegueWithIdentifier(identifier, sender)) return;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    auto destination = storyboard_->instantiateViewControllerWithIdentifier(segue->destination);
    auto run = std::make_shared<StoryboardSegue>(identifier, self, destination, segue->kind, segue->perform);
    // Runs between creating the destination and performing the segue, which is the chance to hand
    // data to the new controller before the transition starts.
    prepareForSegue(*run, sender);
    run->perform();
}

// A view in a hierarchy passes events to its superview; otherwise they go to the parent
// controller, and null ends the chain. view_ is read directly so that walking the chain does not
// load a view.
ResponderPtr ViewController::nextResponder() const {
    base::assertMainThread();
    if (view_) {
        if (auto super = view_->superview()) return super;
    }
    return parent_.lock();
}

}  // namespace ui
