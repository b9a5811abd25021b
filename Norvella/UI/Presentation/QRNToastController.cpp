/*
 * Runs toasts one at a time through Idle, Presenting, Shown and Hiding, moving each between a
 * hidden and a presented frame. A scheduled toast enters a queue; presentNextToast takes the head,
 * presentToastView slides it in, and didShowToast arms the taps and the automatic hide.
 * hideVisibleToast slides it out, and didHideToast cleans up and calls presentNextToast again,
 * which keeps the chain going. Controllers may share the queue and the window, so one controller
 * can show a toast that another scheduled. Animation completions check both toast and state before
 * acting.
 */
#include "Norvella/UI/Presentation/QRNToastController.h"

#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Norvella/Utility/QRNWindow.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace qrn {

namespace {
constexpr const char* FireSelector = "fire";

// Places a toast so that its frame on screen is the rectangle: under a quarter turn its own
// bounds are the rectangle's sides swapped.
void placeToast(ui::View& toast, const gfx::Rect& frame) {
    // With a transform in place the frame can't be set directly, so size goes through bounds and
    // position through the centre. A quarter turn has a = 0 and b = 1 or -1: a target of 60 x 300
    // then becomes bounds of 300 x 60.
    gfx::AffineTransform t = toast.transform();
    if (t.isIdentity()) {
        toast.setFrame(frame);
        return;
    }
    bool turned = std::abs(t.b) > std::abs(t.a);
    gfx::Size size = turned ? gfx::Size{frame.size.height, frame.size.width} : frame.size;
    toast.setBounds({toast.bounds().origin, size});
    toast.setCenter({frame.midX(), frame.midY()});
}

struct PresentationHolds {
    int count = 0;
    // Controllers that had a toast to show while held.
    std::vector<std::weak_ptr<QRNToastController>> waiting;
};
// The controllers with a toast in the window.
std::vector<std::weak_ptr<QRNToastController>>& showingControllers() {
    // Held by a pointer that is never deleted, so no destructor runs at process exit while
    // controllers may still use it.
    static auto* controllers = new std::vector<std::weak_ptr<QRNToastController>>;
    return *controllers;
}
PresentationHolds& presentationHolds() {
    static auto* holds = new PresentationHolds;
    return *holds;
}
}  // namespace

struct QRNToastController::PresentationHold {
    PresentationHold() { ++presentationHolds().count; }
    ~PresentationHold() {
        auto& holds = presentationHolds();
        if (--holds.count > 0) return;
        // Reached only by the last hold: with two alive, the first release goes from 2 to 1 and
        // returns. The list is moved out before the loop because a controller that starts showing
        // calls its delegate, which may take a new hold; the controllers still to come then list
        // themselves afresh in the emptied list.
        auto waiting = std::move(holds.waiting);
        holds.waiting.clear();
        for (const auto& weak : waiting)
            if (auto controller = weak.lock(); controller && !controller->visibleToast_) controller->presentNextToast();
    }
};

// Copies of the answer share one hold; each call makes another, and the count falls when its last
// copy goes.
std::shared_ptr<void> QRNToastController::holdPresentation() {
    base::assertMainThread();
    return std::make_shared<PresentationHold>();
}

bool QRNToastController::isPresentationHeld() { return presentationHolds().count > 0; }

void QRNToastController::awakeFromInjection() {
    base::assertMainThread();
    if (auto& window = toastViewControllerWindow_) {
        window->layer()->setAnchorPoint({0.5, 0.5});
        window->setWindowLevel(QRNOverlayWindowLevel);
        window->setClipsToBounds(true);
        window->setScreen(ui::Screen::mainScreen());
    }
    handler();
}

// Made on first use, so a controller that was never awoken by injection still has its geometry.
// Both kinds get the same window height, 85, and toast size, 300 x 60.
const std::shared_ptr<QRNWindowOrientationHandlerProtocol>& QRNToastController::handler() {
    if (!toastOrientationHandler_) {
        gfx::Size toast{ToastWidth, ToastHeight};
        if (QRNUtilities::systemVersion() >= 80000) {
            toastOrientationHandler_ = std::make_shared<QRNWindowToastOrientationHandler>(ToastWindowHeight, toast);
        } else {
            toastOrientationHandler_ = std::make_shared<QRNOldWindowOrientationHandler>(ToastWindowHeight, toast);
        }
    }
    return toastOrientationHandler_;
}

// Takes the toast down at once, without telling the delegate or running the did-hide callback. The
// window stays up if another controller's toast is in it.
QRNToastController::~QRNToastController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (visibleToast_) {
        visibleToast_->removeTarget(this);
        visibleToast_->closeButton()->removeTarget(this);
        visibleToast_->layer()->removeAllAnimations();
        visibleToast_->removeFromSuperview();
        if (toastViewControllerWindow_) hideWindowIfEmpty(*toastViewControllerWindow_);
    }
    // Only an own queue is emptied; toasts in the common one are left for the other controllers.
    if (ownQueue_) ownQueue_->clear();
    if (weakSelfTarget_) base::cancelPreviousPerformRequests(weakSelfTarget_.get());
}

const std::shared_ptr<QRNFifoQueue>& QRNToastController::commonToastQueue() {
    base::assertMainThread();
    static std::once_flag once;
    static std::shared_ptr<QRNFifoQueue>* queue = nullptr;
    std::call_once(once, [] { queue = new std::shared_ptr<QRNFifoQueue>(std::make_shared<QRNFifoQueue>()); });
    return *queue;
}

std::shared_ptr<QRNFifoQueue> QRNToastController::toastQueue() const {
    base::assertMainThread();
    return ownQueue_ ? ownQueue_ : commonToastQueue();
}

// visibleToast_ stays set until the slide-out has ended, so a toast scheduled at any point of
// another's showing just waits for didHideToast. When presentation is held, the toast stays queued
// and the controller is listed to be woken.
void QRNToastController::scheduleToastForPresentation(const std::shared_ptr<QRNToastView>& toast) {
    base::assertMainThread();
    if (!toast) return;
    toastQueue()->pushBack(toast);
    if (!visibleToast_) presentNextToast();
}

std::shared_ptr<QRNToastView> QRNToastController::createToastViewWithMessage(const std::optional<std::string>& message,
                                                                             QRNToastStyle style) {
    base::assertMainThread();
    auto toast = QRNToastView::make(style);
    toast->setUserInteractionEnabled(false);
    qrn_configureAccessibilityLabel(*toast, message, std::nullopt, ui::AccessibilityTraitNone);
    toast->setPromptText(message);
    toast->setTag(0);
    return toast;
}

void QRNToastController::presentToast(QRNToastContent content) {
    base::assertMainThread();
    scheduleToastForPresentation(QRNToastView::make(content));
}

void QRNToastController::showErrorToastWithMessage(const std::optional<std::string>& message) {
    base::assertMainThread();
    scheduleToastForPresentation(createToastViewWithMessage(message, QRNToastStyleError));
}

void QRNToastController::showSuccessToastWithMessage(const std::optional<std::string>& message) {
    base::assertMainThread();
    scheduleToastForPresentation(createToastViewWithMessage(message, QRNToastStyleNormal));
}

// Called after scheduling, after a hide and when the last hold goes. While held it takes nothing
// from the queue, and lists the controller only once however many toasts arrive.
void QRNToastController::presentNextToast() {
    if (isPresentationHeld()) {
        auto& waiting = presentationHolds().waiting;
        auto self = sharedAs<QRNToastController>();
        bool listed = std::any_of(waiting.begin(), waiting.end(), [&](const auto& w) { return w.lock() == self; });
        if (!listed) waiting.push_back(self);
        return;
    }
    // Only the head leaves the queue: a toast scheduled twice is shown twice.
    auto next = std::dynamic_pointer_cast<QRNToastView>(toastQueue()->takeFirst());
    if (!next) return;
    presentToastView(next);
}

// visibleToast_ must be set before willShowToast, which passes it to the delegate. The toast is
// put at its hidden frame before it joins the window, so the animation has somewhere to slide in
// from.
void QRNToastController::presentToastView(const std::shared_ptr<QRNToastView>& toast) {
    visibleToast_ = toast;
    showingControllers().push_back(sharedAs<QRNToastController>());
    state_ = State::Presenting;
    willShowToast();
    auto orientation = ui::Application::shared().statusBarOrientation();
    configureWindowAndVisibleToastFramesForOrientation(orientation, true);
    if (toastViewControllerWindow_) toastViewControllerWindow_->addSubview(toast);
    gfx::Rect presented = handler()->frameOfPresentedToastForOrientation(orientation);
    auto weakSelf = weakAs<QRNToastController>();
    std::weak_ptr<QRNToastView> weakToast = toast;
    ui::View::animateWithDuration(
        ToastAnimationDuration, 0, 0,
        [weakToast, presented] {
            if (auto shown = weakToast.lock()) placeToast(*shown, presented);
        },
        [weakSelf, weakToast](bool /*finished*/) {
            // dropErrorToasts can remove the toast during the slide, and another may be up by the
            // time this runs, hence the comparison. The state counts too: once the toast is freed,
            // both pointers can be null and equal, but the state is then Idle.
            auto self = weakSelf.lock();
            if (self && self->visibleToast_ == weakToast.lock() && self->state_ == State::Presenting)
                self->didShowToast();
        });
}

void QRNToastController::willShowToast() {
    if (toastViewControllerWindow_) toastViewControllerWindow_->setHidden(false);
    if (auto observer = delegate()) observer->willShowToastView(*this, *visibleToast_);
    // didHideToast resets the flag, so there is one registration per shown toast.
    if (!observing_) {
        observing_ = true;
        base::NotificationCenter::defaultCenter().addObserver(sharedAs<QRNToastController>(),
                                                              &QRNToastController::deviceOrientationDidChange,
                                                              ui::DeviceOrientationDidChangeNotification);
    }
}

// Targets are added only now, so a tap during the slide-in does nothing. The automatic hide fires
// 2.0 s from here, giving 0.25 + 2.0 + 0.25 = 2.5 s in all, which is ToastLifetime. Each toast
// gets a new weak target, and cancelling through it stops this toast's delayed hide.
void QRNToastController::didShowToast() {
    state_ = State::Shown;
    auto self = sharedAs<QRNToastController>();
    visibleToast_->addTarget(self, &QRNToastController::didPressToastView, ui::ControlEventTouchUpInside);
    visibleToast_->setIsAccessibilityElement(true);
    visibleToast_->closeButton()->addTarget(self, &QRNToastController::closeButtonPressed,
                                            ui::ControlEventTouchUpInside);
    if (auto observer = delegate()) observer->didShowToastView(*this, *visibleToast_);
    weakSelfTarget_ = std::make_shared<QRNWeakTarget>();
    weakSelfTarget_->setTarget(self);
    weakSelfTarget_->setSelector(QRNWeakTimerFactory::selector(&QRNToastController::hideVisibleToast));
    std::weak_ptr<QRNWeakTarget> weakTarget = weakSelfTarget_;
    base::performAfterDelay(
        weakSelfTarget_, FireSelector,
        [weakTarget] {
            if (auto target = weakTarget.lock()) target->fire();
        },
        ToastDisplayTime);
}

// The local pointer keeps the toast alive through the callbacks, which may take it down
// themselves. In that case the state is no longer Shown and the closing hideVisibleToast does
// nothing.
void QRNToastController::didPressToastView(ui::Control& /*toast*/) {
    base::assertMainThread();
    if (state_ != State::Shown || !visibleToast_) return;
    auto toast = visibleToast_;
    toast->runSelectionCallback();
    if (auto observer = delegate()) observer->didSelectToast(*this, *toast);
    hideVisibleToast();
}

void QRNToastController::tapVisibleToast() {
    base::assertMainThread();
    if (visibleToast_ && visibleToast_->isUserInteractionEnabled()) didPressToastView(*visibleToast_);
}

// Closing skips the selection callback and didSelectToast; the did-hide callback still runs.
void QRNToastController::closeButtonPressed(ui::Control& /*button*/) { hideVisibleToast(); }

void QRNToastController::cancelAutomaticHide() {
    if (weakSelfTarget_) base::cancelPreviousPerformRequests(weakSelfTarget_.get());
}

// Leaving Shown at the start is what makes a tap, a close and the automatic hide count once
// between them.
void QRNToastController::hideVisibleToast() {
    base::assertMainThread();
    if (state_ != State::Shown || !visibleToast_) return;
    state_ = State::Hiding;
    cancelAutomaticHide();
    willHideToast();
    // The orientation last configured, not the status bar's: a turn during a slide is not applied,
    // and the hidden frame has to match the transform the window really has.
    auto orientation = toastViewControllerWindow_
                           ? static_cast<ui::InterfaceOrientation>(toastViewControllerWindow_->tag())
                           : configuredOrientation_;
    gfx::Rect hidden = handler()->frameOfHiddenToastForOrientation(orientation);
    auto weakSelf = weakAs<QRNToastController>();
    std::weak_ptr<QRNToastView> weakToast = visibleToast_;
    ui::View::animateWithDuration(
        ToastAnimationDuration, 0, 0,
        [weakToast, hidden] {
            if (auto toast = weakToast.lock()) placeToast(*toast, hidden);
        },
        [weakSelf, weakToast](bool /*finished*/) {
            auto self = weakSelf.lock();
            if (self && self->visibleToast_ == weakToast.lock() && self->state_ == State::Hiding) self->didHideToast();
        });
}

// Each queue is emptied and refilled in order without its error toasts: error, normal, error
// leaves just the normal one. Entries that are not toast views are kept.
void QRNToastController::dropErrorToasts() {
    base::assertMainThread();
    auto keepOthers = [](QRNFifoQueue& queue) {
        auto queued = queue.entries();
        queue.clear();
        for (const auto& entry : queued) {
            auto toast = std::dynamic_pointer_cast<QRNToastView>(entry);
            if (!toast || toast->style() != QRNToastStyleError) queue.pushBack(entry);
        }
    };
    // The queues are filtered before a shown toast is taken away, since didHideToast at once
    // presents the next entry, which could otherwise be an error.
    keepOthers(*commonToastQueue());
    // A copy: taking a toast away lets its controller show its next one.
    auto showing = showingControllers();
    for (const auto& weak : showing) {
        auto controller = weak.lock();
        if (!controller) continue;
        if (controller->ownQueue_) keepOthers(*controller->ownQueue_);
        auto& toast = controller->visibleToast_;
        if (!toast || toast->style() != QRNToastStyleError) continue;
        // Gone at once, without its slide: nothing of it is to be seen over what comes next.
        controller->cancelAutomaticHide();
        toast->layer()->removeAllAnimations();
        // No longer Presenting, so the completion of an interrupted slide-in won't call
        // didShowToast. The delegate gets didHideToast here without a willHideToast.
        controller->state_ = State::Hiding;
        controller->didHideToast();
    }
}

void QRNToastController::willHideToast() {
    if (auto observer = delegate()) observer->willHideToast(*this, *visibleToast_);
}

// The callbacks run while visibleToast_ is still set, so a toast scheduled from them is only
// queued and shown by the last line. Everything belonging to this toast, its targets, its place in
// the window and the observer, must be gone before that line, as it may set up the next one.
void QRNToastController::didHideToast() {
    auto toast = visibleToast_;
    toast->runDidHideCallback();
    if (auto observer = delegate()) observer->didHideToast(*this, *toast);
    toast->removeTarget(this);
    toast->closeButton()->removeTarget(this);
    toast->removeFromSuperview();
    visibleToast_ = nullptr;
    state_ = State::Idle;
    std::erase_if(showingControllers(), [this](const std::weak_ptr<QRNToastController>& weak) {
        auto controller = weak.lock();
        return !controller || controller.get() == this;
    });
    if (toastViewControllerWindow_) hideWindowIfEmpty(*toastViewControllerWindow_);
    base::NotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
    presentNextToast();
}

// Looks at the window's own subviews, because the toasts of other controllers live there too.
void QRNToastController::hideWindowIfEmpty(QRNToastWindow& window) {
    for (const auto& subview : window.subviews()) {
        if (std::dynamic_pointer_cast<QRNToastView>(subview)) return;
    }
    window.setFrame({});
    window.setHidden(true);
}

// Only a resting toast is moved; repositioning during a slide would interfere with the frame being
// animated.
void QRNToastController::deviceOrientationDidChange(const base::Notification& /*notification*/) {
    base::assertMainThread();
    if (state_ != State::Shown) return;
    configureWindowAndVisibleToastFramesForOrientation(ui::Application::shared().statusBarOrientation(), false);
}

void QRNToastController::configureWindowAndVisibleToastFramesForOrientation(ui::InterfaceOrientation orientation,
                                                                            bool hidden) {
    base::assertMainThread();
    const auto& orientationHandler = handler();
    if (auto& window = toastViewControllerWindow_) {
        window->setTransform(orientationHandler->windowTransformForOrientation(orientation));
        window->setFrame(orientationHandler->windowFrameForOrientation(orientation));
        window->setTag(static_cast<long>(orientation));
    }
    configuredOrientation_ = orientation;
    if (!visibleToast_) return;
    // The transform goes first, because placeToast reads it to decide whether to swap the sides.
    visibleToast_->setTransform(orientationHandler->toastTransformForOrientation(orientation));
    placeToast(*visibleToast_, hidden ? orientationHandler->frameOfHiddenToastForOrientation(orientation)
                                      : orientationHandler->frameOfPresentedToastForOrientation(orientation));
}

}  // namespace qrn
