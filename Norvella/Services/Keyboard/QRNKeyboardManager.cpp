/*
 * Turns keyboard notifications into a height and an animation for one managed view. Enabling
 * stores the same object twice, as the view to lay out and as the interface that makes room, and
 * registers three observers. Will-show and will-hide update keyboardHeight_ and go through
 * animateSpace, while a rotation passes on the stored height without animation. A set view_ is
 * what marks the manager as working, so disabling clears it along with the observers.
 */
#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"

namespace qrn {

namespace {

struct KeyboardAnimation {
    double duration = 0;
    unsigned options = 0;
};

KeyboardAnimation animationOf(const base::Value& userInfo) {
    KeyboardAnimation animation;
    // A missing duration or curve reads as 0, so the space still changes, just with a zero
    // duration.
    animation.duration = base::numberFor(userInfo, ui::KeyboardAnimationDurationUserInfoKey).value_or(0);
    animation.options = QRNKeyboardManager::animationOptionFromAnimationCurve(
        base::integerFor(userInfo, ui::KeyboardAnimationCurveUserInfoKey).value_or(0));
    return animation;
}

// A notification without a usable end frame reads as an empty one.
gfx::Rect endFrameOf(const base::Value& userInfo) {
    const base::Value* frame = base::find(userInfo, ui::KeyboardFrameEndUserInfoKey);
    return frame ? ui::rectFromValue(*frame).value_or(gfx::Rect{}) : gfx::Rect{};
}

}  // namespace

QRNKeyboardManager::QRNKeyboardManager()
    : QRNKeyboardManager(base::NotificationCenter::defaultCenter().sharedAs<base::NotificationCenter>()) {}

QRNKeyboardManager::QRNKeyboardManager(std::shared_ptr<base::NotificationCenter> notificationCenter)
    : notificationCenter_(std::move(notificationCenter)) {}

QRNKeyboardManager::~QRNKeyboardManager() {
    if (notificationCenter_) notificationCenter_->removeObserver(this);
}

void QRNKeyboardManager::enable(ui::ViewPtr view, std::shared_ptr<QRNKeyboardManaging> managing) {
    // A second call is ignored, even with another view, until disable clears the first; this also
    // keeps the observers from being registered twice.
    if (isWorking()) return;
    view_ = std::move(view);
    managing_ = std::move(managing);
    if (!notificationCenter_) return;
    auto self = sharedAs<QRNKeyboardManager>();
    notificationCenter_->addObserver(self, &QRNKeyboardManager::keyboardWillShowNotification,
                                     ui::KeyboardWillShowNotification);
    notificationCenter_->addObserver(self, &QRNKeyboardManager::keyboardWillHideNotification,
                                     ui::KeyboardWillHideNotification);
    notificationCenter_->addObserver(self, &QRNKeyboardManager::deviceOrientationDidChangeNotification,
                                     ui::DeviceOrientationDidChangeNotification);
}

void QRNKeyboardManager::disable() {
    base::assertMainThread();
    if (!isWorking()) return;
    view_.reset();
    managing_.reset();
    if (notificationCenter_) notificationCenter_->removeObserver(this);
}

void QRNKeyboardManager::keyboardWillShowNotification(const base::Notification& notification) {
    base::assertMainThread();
    KeyboardAnimation animation = animationOf(notification.userInfo());
    keyboardWillShowWithBounds(endFrameOf(notification.userInfo()), animation.duration, animation.options);
    // Stays set from a will-show until the next will-hide, so it outlasts the animation itself.
    animationRunning_ = true;
}

void QRNKeyboardManager::keyboardWillHideNotification(const base::Notification& notification) {
    base::assertMainThread();
    KeyboardAnimation animation = animationOf(notification.userInfo());
    keyboardWillHideWithDuration(animation.duration, animation.options);
    animationRunning_ = false;
}

void QRNKeyboardManager::deviceOrientationDidChangeNotification(const base::Notification&) {
    base::assertMainThread();
    // managing_ is null unless the manager is working, hence the check before the call.
    if (isWorking()) managing_->updateSpaceForKeyboardWithHeight(keyboardHeight_);
}

void QRNKeyboardManager::keyboardWillShowWithBounds(const gfx::Rect& bounds, double duration,
                                                    unsigned animationOptions) {
    base::assertMainThread();
    // Compared by number, not as text: "10.0" counts as later than "8.0", although as plain text
    // it would sort before it.
    bool unrotatedScreen =
        base::compareNumeric(QRNUtilities::systemVersionText(), "8.0") == base::ComparisonResult::Ascending;
    bool landscape = ui::isLandscape(ui::Application::shared().statusBarOrientation());
    // For example, on 7.1 in landscape a frame 162 wide and 568 high gives 162; on 8.0 the same
    // keyboard comes as 568 by 162 and its height gives 162.
    keyboardHeight_ = unrotatedScreen && landscape ? bounds.size.width : bounds.size.height;
    animateSpace(duration, animationOptions);
}

void QRNKeyboardManager::keyboardWillHideWithDuration(double duration, unsigned animationOptions) {
    base::assertMainThread();
    keyboardHeight_ = 0;
    animateSpace(duration, animationOptions);
}

void QRNKeyboardManager::animateSpace(double duration, unsigned animationOptions) {
    // Settles layout that was already pending, so that only the change made for the keyboard is
    // animated.
    if (view_) view_->layoutIfNeeded();
    // Beginning from the current state lets a hide that interrupts a show continue from where the
    // view is on screen instead of jumping first.
    ui::View::animateWithDuration(duration, 0, animationOptions | ui::ViewAnimationOptionBeginFromCurrentState,
                                  [view = view_, managing = managing_, height = keyboardHeight_] {
                                      // The block works on its own copies, so a later disable or
                                      // height change does not affect it. Without a view managing
                                      // is null too, and this one check covers both.
                                      if (!view) return;
                                      managing->makeSpaceForKeyboardWithHeight(height);
                                      // Laying out inside the block makes the new frames part of
                                      // the animation; left to the next layout pass, they would
                                      // change outside it.
                                      view->layoutIfNeeded();
                                  },
                                  {});
}

unsigned QRNKeyboardManager::animationOptionFromAnimationCurve(long long curve) {
    // View-animation options hold the curve in the bits from 16 up, so curve 2 becomes 131072 and
    // can be combined with the lower option bits.
    return static_cast<unsigned>(curve) << 16;
}

}  // namespace qrn
