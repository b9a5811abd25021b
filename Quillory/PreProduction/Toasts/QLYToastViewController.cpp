/*
 * Shows scheduled toasts one after another, each driven by its animations: presentToast starts the
 * slide-in, animationDidStop starts the timer when that ends, hideCurrentToast starts the
 * slide-out, and its end clears the window and presents the next in line. Two pointers carry the
 * state: busyToast_ is set for the whole run and decides whether new toasts wait, while
 * visibleToast_ is emptied as soon as a hide begins. The toast frames are computed from the
 * window's frame, so the window has to be laid out for the orientation first.
 */
#include "Quillory/PreProduction/Toasts/QLYToastViewController.h"

#include "Quillory/PreProduction/Windows/QLYWindow.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qly {

namespace {
// The shorter side becomes the width whatever way the screen reports its bounds: both 480 x 320
// and 320 x 480 give 320 x 480. The window frames below rely on this.
gfx::Size qlyPortraitScreenSize() {
    gfx::Size size = ui::Screen::mainScreen()->bounds().size;
    return {std::min(size.width, size.height), std::max(size.width, size.height)};
}
}  // namespace

// Sets bounds and centre rather than the frame, because UIKit leaves a view's frame undefined once
// it carries a transform other than identity.
void QLYPlaceToast(ui::View& toast, const gfx::Rect& frame) {
    gfx::AffineTransform t = toast.transform();
    // For a rotation, a is the cosine and b the sine, so a quarter turn has the larger b and a
    // half turn the larger a. Comparing sizes also copes with a cosine that rounding leaves just
    // off zero. A 60 x 300 frame under a quarter turn therefore gets bounds of 300 x 60.
    bool turned = std::abs(t.b) > std::abs(t.a);
    gfx::Size size = turned ? gfx::Size{frame.size.height, frame.size.width} : frame.size;
    toast.setBounds({toast.bounds().origin, size});
    toast.setCenter({frame.midX(), frame.midY()});
}

QLYToastViewController::QLYToastViewController() {
    window_ = std::make_shared<ui::Window>();
    window_->setWindowLevel(QLYWindowLevel);
    window_->setClipsToBounds(true);
    window_->setHidden(true);
}

QLYToastViewController::~QLYToastViewController() {
    // Drops this object's registrations by raw pointer, since a shared pointer to it can no longer
    // be obtained during destruction.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    cancelAutomaticHide();
    if (busyToast_) {
        // Others may still hold the toast, so it must not keep targets that lead to a controller
        // that is gone.
        busyToast_->removeTarget(this);
        if (auto close = busyToast_->closeButton()) close->removeTarget(this);
        busyToast_->layer()->removeAllAnimations();
        busyToast_->removeFromSuperview();
    }
    window_->setHidden(true);
}

void QLYToastViewController::scheduleToastForPresentation(const std::shared_ptr<QLYToastView>& toast) {
    base::assertMainThread();
    if (!toast) return;
    if (isBusy()) {
        toastsToPresent_.push_back(toast);
        return;
    }
    presentToast(toast);
}

// Expects that no toast is busy; scheduleToastForPresentation and the end of animationDidStop both
// see to that.
void QLYToastViewController::presentToast(const std::shared_ptr<QLYToastView>& toast) {
    // Set before the delegate is called, so that a toast scheduled from willShowToastView is
    // queued instead of being presented on top of this one.
    busyToast_ = toast;
    window_->setHidden(false);
    if (auto listener = delegate()) listener->willShowToastView(*this, *toast);
    auto orientation = ui::Application::shared().statusBarOrientation();
    visibleToast_ = toast;
    // Has to come before the hidden and presented frames are asked for, since both are centred
    // using the window's current size; it also gives the toast its rotation.
    setFrameForVisibleToast();
    // The starting position is set outside an animation block, so the slide begins just outside
    // the strip.
    QLYPlaceToast(*toast, frameOfHiddenToastForOrientation(orientation));
    window_->addSubview(toast);
    animateToast(toast, frameOfPresentedToastForOrientation(orientation), SlideDuration, QLYAnimationIdShowToast);
    auto self = sharedAs<QLYToastViewController>();
    toast->addTarget(self, &QLYToastViewController::didPressToastView, ui::ControlEventTouchUpInside);
    if (auto close = toast->closeButton())
        close->addTarget(self, &QLYToastViewController::closeButtonPressed, ui::ControlEventTouchUpInside);
}

void QLYToastViewController::animateToast(const std::shared_ptr<QLYToastView>& toast, const gfx::Rect& frame,
                                          double duration, const std::string& animationId) {
    // The callback holds the controller weakly, so a running animation doesn't keep it alive; if
    // it is gone by then, the end is ignored. The toast travels as the animation's context.
    auto weakSelf = weakAs<QLYToastViewController>();
    ui::View::beginAnimations(animationId, toast);
    ui::View::setAnimationDuration(duration);
    ui::View::setAnimationDidStopCallback(
        [weakSelf](const std::string& id, bool /*finished*/, const base::ObjectPtr& context) {
            if (auto self = weakSelf.lock())
                self->animationDidStop(id, std::dynamic_pointer_cast<QLYToastView>(context));
        });
    // The move must stand between begin and commit, or the toast would jump to its new place
    // without animating.
    QLYPlaceToast(*toast, frame);
    ui::View::commitAnimations();
}

void QLYToastViewController::animationDidStop(const std::string& animationId,
                                              const std::shared_ptr<QLYToastView>& toast) {
    // Acts only for the toast now being handled; a late end for an earlier one must not tear down
    // its successor.
    if (!toast || toast != busyToast_) return;
    if (animationId == QLYAnimationIdShowToast) {
        // A toast hidden while it slid in has already left: its slide-in ending must not schedule
        // an automatic hide, which would cut the next toast short.
        if (toast != visibleToast_) return;
        if (auto listener = delegate()) listener->didShowToastView(*this, *toast);
        // Leaves at most one timer pending. The new one holds the controller weakly and fires once
        // after DisplayTime.
        cancelAutomaticHide();
        automaticHide_ = base::Timer::scheduledWithWeakTarget(DisplayTime, false, sharedAs<QLYToastViewController>(),
                                                              [](QLYToastViewController& controller, base::Timer&) {
                                                                  controller.hideCurrentToast(QLYAnimationIdHideToast);
                                                              });
        return;
    }
    // The dismiss id is left out on purpose of this test, which is why a tapped toast ends without
    // didHideToast. The call comes while busyToast_ is still set, so a toast scheduled from it
    // joins the queue.
    if (animationId == QLYAnimationIdHideToast || animationId == QLYAnimationIdCloseToast) {
        if (auto listener = delegate()) listener->didHideToast(*this, *toast);
    }
    toast->removeTarget(this);
    if (auto close = toast->closeButton()) close->removeTarget(this);
    toast->removeFromSuperview();
    // Emptying the frame makes the next setFrameForVisibleToast see a change, and that change is
    // what registers for orientation notifications again after they are stopped here.
    window_->setFrame({});
    stopObservingOrientation();
    window_->setHidden(true);
    // Must be cleared before the next toast is presented, and also when the queue is empty, so
    // that the next scheduled toast is shown at once.
    busyToast_ = nullptr;
    if (toastsToPresent_.empty()) return;
    auto next = toastsToPresent_.front();
    toastsToPresent_.erase(toastsToPresent_.begin());
    presentToast(next);
}

void QLYToastViewController::setFrameForVisibleToast() {
    auto orientation = ui::Application::shared().statusBarOrientation();
    gfx::Rect frame = windowFrameForOrientation(orientation);
    if (window_->frame() != frame) {
        window_->setFrame(frame);
        if (!observingOrientation_) {
            observingOrientation_ = true;
            base::NotificationCenter::defaultCenter().addObserver(sharedAs<QLYToastViewController>(),
                                                                  &QLYToastViewController::deviceOrientationDidChange,
                                                                  ui::DeviceOrientationDidChangeNotification);
        }
    }
    // The tag remembers the orientation this layout was made for; hideCurrentToast reads it back,
    // so the toast leaves by the edge it came from even if the status bar has since turned.
    window_->setTag(static_cast<long>(orientation));
    if (!visibleToast_) return;
    // The frame is set under the identity transform, and the rotation applied afterwards, since
    // setting a frame on a rotated view gives undefined results.
    visibleToast_->setTransform(gfx::AffineTransform::identity());
    visibleToast_->setFrame({0, 0, window_->bounds().size.width, window_->bounds().size.height});
    visibleToast_->setTransform(transformationForOrientation(orientation));
}

void QLYToastViewController::deviceOrientationDidChange(const base::Notification& /*notification*/) {
    // A toast already sliding out has left visibleToast_, so a rotation then doesn't bring it back
    // to its presented place.
    if (!visibleToast_) return;
    setFrameForVisibleToast();
    QLYPlaceToast(*visibleToast_,
                  frameOfPresentedToastForOrientation(ui::Application::shared().statusBarOrientation()));
}

void QLYToastViewController::hideCurrentToast() { hideCurrentToast(QLYAnimationIdCloseToast); }

void QLYToastViewController::closeButtonPressed(ui::Control& /*button*/) { hideCurrentToast(); }

void QLYToastViewController::hideCurrentToast(const std::string& animationId) {
    if (!visibleToast_) return;
    cancelAutomaticHide();
    auto toast = visibleToast_;
    if (auto listener = delegate()) listener->willHideToast(*this, *toast);
    auto orientation = static_cast<ui::InterfaceOrientation>(window_->tag());
    double duration = QLYWindowManager::isWindowDisplayed() ? QuickSlideDuration : SlideDuration;
    // Emptied before the slide-out, so further hide requests return early, while busyToast_ keeps
    // the queue waiting until the animation ends.
    visibleToast_ = nullptr;
    animateToast(toast, frameOfHiddenToastForOrientation(orientation), duration, animationId);
}

void QLYToastViewController::didPressToastView(ui::Control& /*toast*/) {
    if (!visibleToast_) return;
    if (auto listener = delegate()) listener->didSelectToast(*this, *visibleToast_);
    // If the delegate already hid the toast from didSelectToast, this call finds nothing visible
    // and the first hide's id stands.
    hideCurrentToast(QLYAnimationIdDismissToast);
}

void QLYToastViewController::removeToastViewWithTag(long tag) {
    if (visibleToast_ && visibleToast_->tag() == tag) visibleToast_->removeFromSuperview();
}

void QLYToastViewController::cancelAutomaticHide() {
    if (automaticHide_) automaticHide_->invalidate();
    automaticHide_ = nullptr;
}

void QLYToastViewController::stopObservingOrientation() {
    if (!observingOrientation_) return;
    observingOrientation_ = false;
    base::NotificationCenter::defaultCenter().removeObserver(this, ui::DeviceOrientationDidChangeNotification, nullptr);
}

// The strip follows the user's top edge, expressed in portrait coordinates. On a 320 x 480 screen
// upside down gives y = 480 - 85 = 395, and landscape right gives x = 320 - 85 = 235; landscape
// left falls to the default, at x = 0.
gfx::Rect QLYToastViewController::windowFrameForOrientation(ui::InterfaceOrientation orientation) {
    gfx::Size screen = qlyPortraitScreenSize();
    switch (orientation) {
        case ui::InterfaceOrientation::Portrait: return {0, 0, screen.width, WindowStrip};
        case ui::InterfaceOrientation::PortraitUpsideDown:
            return {0, screen.height - WindowStrip, screen.width, WindowStrip};
        case ui::InterfaceOrientation::LandscapeRight:
            return {screen.width - WindowStrip, 0, WindowStrip, screen.height};
        default: return {0, 0, WindowStrip, screen.height};
    }
}

gfx::AffineTransform QLYToastViewController::transformationForOrientation(ui::InterfaceOrientation orientation) {
    switch (orientation) {
        case ui::InterfaceOrientation::PortraitUpsideDown: return gfx::AffineTransform::makeRotation(-std::numbers::pi);
        case ui::InterfaceOrientation::LandscapeRight:
            // Equivalent to a positive quarter turn, so it is the opposite of the landscape left
            // rotation.
            return gfx::AffineTransform::makeRotation(-3 * std::numbers::pi / 2);
        case ui::InterfaceOrientation::LandscapeLeft: return gfx::AffineTransform::makeRotation(-std::numbers::pi / 2);
        default: return gfx::AffineTransform::identity();
    }
}

// Places the toast right against the strip's edge, where the window's clipping hides it: in
// portrait it spans y from -60 to 0, upside down it starts at 85. In landscape width and height
// change places, and QLYPlaceToast swaps them back for the bounds.
gfx::Rect QLYToastViewController::frameOfHiddenToastForOrientation(ui::InterfaceOrientation orientation) const {
    gfx::Size f = window_->frame().size;
    switch (orientation) {
        case ui::InterfaceOrientation::Portrait:
            return {(f.width - ToastWidth) / 2, -ToastHeight, ToastWidth, ToastHeight};
        case ui::InterfaceOrientation::PortraitUpsideDown:
            return {(f.width - ToastWidth) / 2, WindowStrip, ToastWidth, ToastHeight};
        case ui::InterfaceOrientation::LandscapeRight:
            return {WindowStrip, (f.height - ToastWidth) / 2, ToastHeight, ToastWidth};
        case ui::InterfaceOrientation::LandscapeLeft:
            return {-ToastHeight, (f.height - ToastWidth) / 2, ToastHeight, ToastWidth};
        default: return {};
    }
}

// Leaves the 25-point inset on the side of the screen's edge: in portrait the toast spans 25 to
// 85, upside down 0 to 60 of the 85-point strip.
gfx::Rect QLYToastViewController::frameOfPresentedToastForOrientation(ui::InterfaceOrientation orientation) const {
    gfx::Size f = window_->frame().size;
    switch (orientation) {
        case ui::InterfaceOrientation::Portrait:
            return {(f.width - ToastWidth) / 2, PresentedInset, ToastWidth, ToastHeight};
        case ui::InterfaceOrientation::PortraitUpsideDown:
            return {(f.width - ToastWidth) / 2, 0, ToastWidth, ToastHeight};
        case ui::InterfaceOrientation::LandscapeRight: return {0, (f.height - ToastWidth) / 2, ToastHeight, ToastWidth};
        case ui::InterfaceOrientation::LandscapeLeft:
            return {PresentedInset, (f.height - ToastWidth) / 2, ToastHeight, ToastWidth};
        default: return {};
    }
}

}  // namespace qly
