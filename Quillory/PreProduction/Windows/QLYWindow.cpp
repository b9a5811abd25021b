/*
 * Keeps the SDK's window key while a screen is up and hands key status back on closing. Presenting
 * starts a repeating timer whose checkIsKeyWindow notes in lastKeyWindow_ the window that holds
 * key status, then takes that status over. Closing stops the timer before activateLastKeyWindow,
 * since a later tick would take the status back. Below system 6.0 presenting only dismisses the
 * keyboard. The card window adds a fixed-size centred layout and a sideways move for the keyboard.
 */
#include "Quillory/PreProduction/Windows/QLYWindow.h"

#include "Quillory/PreProduction/Windows/UIView+ViewHierarchy.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/Application.h"

#include <cmath>

namespace qly {

namespace {
// The key-window hand-over exists from system 6.0 on.
bool qlyWindowKeepsKeyStatus() { return QLYUtilities::systemVersion() >= 60000; }

double roundHalfAwayFromZero(double value) { return std::round(value); }
}  // namespace

// The repeating timer holds the window only weakly, so it has to be ended here.
QLYWindow::~QLYWindow() {
    if (isKeyWindowChecker_) isKeyWindowChecker_->invalidate();
}

void QLYWindow::presentViewController(const ui::ViewControllerPtr& controller) {
    if (controller == rootViewController()) return;
    // On a first show the host's window is still key at this point, so the hand-over can record
    // it.
    prepareMainWindowToBeHidden();
    setHidden(false);
    setRootViewController(controller);
}

// Gives up key status only: the window stays visible and keeps its root until something else, such
// as the manager's closing animation, hides it.
void QLYWindow::dismissVisibleViewController() { prepareMainWindowToBeShown(); }

void QLYWindow::setRootViewController(std::shared_ptr<ui::ViewController> controller) {
    auto current = rootViewController();
    if (!controller && current && current->presentedViewController())
        current->dismissViewControllerAnimated(false, nullptr);
    ui::Window::setRootViewController(std::move(controller));
}

void QLYWindow::prepareMainWindowToBeHidden() {
    if (qlyWindowKeepsKeyStatus())
        turnOnCheckingKeyWindow();
    else
        hideKeyboardOnMainWindow();
}

void QLYWindow::prepareMainWindowToBeShown() {
    turnOffCheckingKeyWindow();
    activateLastKeyWindow();
}

// A pass that meets no first responder ends the work. Further passes catch a view that gained the
// focus while another gave it up.
void QLYWindow::hideKeyboardOnMainWindow() {
    for (int pass = 0; pass < MaximumKeyboardPasses; ++pass) {
        bool resigned = false;
        for (const auto& window : ui::Application::shared().windows()) {
            for (const auto& view : allSubViews(window)) {
                if (!view->isFirstResponder()) continue;
                view->resignFirstResponder();
                resigned = true;
            }
        }
        if (!resigned) return;
    }
}

void QLYWindow::turnOnCheckingKeyWindow() {
    if (!isKeyWindowChecker_) {
        isKeyWindowChecker_ =
            base::Timer::scheduledWithWeakTarget(KeyWindowCheckInterval, true, sharedAs<QLYWindow>(),
                                                 [](QLYWindow& window, base::Timer&) { window.checkIsKeyWindow(); });
    }
    // Noted before the first check, which may make this window key.
    firstKeyWindow_ = ui::Application::shared().keyWindow();
    // Checks at once instead of after the first 0.1 s interval.
    isKeyWindowChecker_->fire();
}

void QLYWindow::checkIsKeyWindow() {
    if (isKeyWindow()) return;
    // Read before the next line, after which the key window would be this one.
    lastKeyWindow_ = ui::Application::shared().keyWindow();
    makeKeyAndVisible();
    hideKeyboardOnMainWindow();
    // Posted last, because hideKeyboardOnMainWindow also covers this window and would take away a
    // focus the screens had just regained.
    base::NotificationCenter::defaultCenter().post(QLYWindowMakeFirstResponderNotification);
}

// While lastKeyWindow_ is set, key status stays here. Once it has been handed back and is empty,
// key status arriving at this window is passed on, one time, to the window noted when checking
// began.
void QLYWindow::makeKeyWindow() {
    ui::Window::makeKeyWindow();
    if (!qlyWindowKeepsKeyStatus() || lastKeyWindow_) return;
    if (auto first = firstKeyWindow_.lock()) {
        // Cleared before the call, so a re-entry finds nothing to pass on.
        firstKeyWindow_.reset();
        first->makeKeyAndVisible();
    }
}

void QLYWindow::turnOffCheckingKeyWindow() {
    if (!isKeyWindowChecker_) return;
    isKeyWindowChecker_->invalidate();
    isKeyWindowChecker_ = nullptr;
}

void QLYWindow::activateLastKeyWindow() {
    if (!qlyWindowKeepsKeyStatus() || !lastKeyWindow_) return;
    // Emptied before the call, so the hand-back happens once and the member no longer keeps that
    // window alive.
    auto last = std::move(lastKeyWindow_);
    lastKeyWindow_ = nullptr;
    last->makeKeyAndVisible();
}

std::shared_ptr<QLYSmallWindow_iPad> QLYSmallWindow_iPad::make(const gfx::Rect& frame) {
    auto window = std::make_shared<QLYSmallWindow_iPad>(Private{}, frame);
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(window, &QLYSmallWindow_iPad::windowDidBecomeKeyNotification,
                       ui::WindowDidBecomeKeyNotification);
    center.addObserver(window, &QLYSmallWindow_iPad::keyboardWillShow, ui::KeyboardWillShowNotification);
    center.addObserver(window, &QLYSmallWindow_iPad::keyboardWillHide, ui::KeyboardWillHideNotification);
    return window;
}

QLYSmallWindow_iPad::~QLYSmallWindow_iPad() { base::NotificationCenter::defaultCenter().removeObserver(this); }

// Places the card from scratch, so it must add the keyboard's shift itself; otherwise a layout
// with the keyboard up would put the card back in the middle. In a 1024 x 768 window x is 352 and
// y 144; with the keyboard up x becomes 202 in LandscapeLeft and 502 in LandscapeRight.
void QLYSmallWindow_iPad::layoutSubviews() {
    QLYWindow::layoutSubviews();
    auto root = rootViewController();
    if (!root) return;
    gfx::Size size = bounds().size;
    double x = roundHalfAwayFromZero((size.width - CardWidth) * 0.5);
    auto orientation = ui::Application::shared().statusBarOrientation();
    if (keyboardVisible_) {
        if (orientation == ui::InterfaceOrientation::LandscapeLeft)
            x -= KeyboardShift;
        else if (orientation == ui::InterfaceOrientation::LandscapeRight)
            x += KeyboardShift;
    }
    double y = roundHalfAwayFromZero((size.height - CardHeight) * 0.5);
    // Through bounds and centre: below 8.0 the root view carries the interface's rotation, and
    // the card's box is meant in the window's coordinates.
    auto view = root->view();
    view->setBounds({view->bounds().origin, {CardWidth, CardHeight}});
    view->setCenter({x + CardWidth / 2, y + CardHeight / 2});
}

void QLYSmallWindow_iPad::setRootViewController(std::shared_ptr<ui::ViewController> controller) {
    QLYWindow::setRootViewController(controller);
    if (!controller) return;
    auto view = controller->view();
    // The card keeps its size whatever the window does.
    view->setAutoresizingMask(ui::ViewAutoresizingNone);
    setupShadowForLayer(*view->layer());
    setNeedsLayout();
}

void QLYSmallWindow_iPad::setupShadowForLayer(ui::Layer& layer) {
    layer.setCornerRadius(2.0);
    layer.setShadowColor(gfx::Color::blackColor());
    layer.setShadowOpacity(0.5);
    layer.setShadowRadius(3.0);
    layer.setShadowOffset({0, 0});
}

void QLYSmallWindow_iPad::windowDidBecomeKeyNotification(const base::Notification& /*notification*/) {}

void QLYSmallWindow_iPad::keyboardWillShow(const base::Notification& notification) {
    // A keyboard that takes no room on the screen (a hardware one) moves nothing.
    if (keyboardVisible_ || !ui::keyboardTakesRoom(notification.userInfo())) return;
    // Set in portrait too, where nothing moves, so that a layout after a rotation to landscape
    // applies the shift.
    keyboardVisible_ = true;
    shiftForKeyboard(notification, -KeyboardShift);
}

void QLYSmallWindow_iPad::keyboardWillHide(const base::Notification& notification) {
    if (!keyboardVisible_) return;
    keyboardVisible_ = false;
    shiftForKeyboard(notification, KeyboardShift);
}

// The shift is given for LandscapeLeft and mirrored for LandscapeRight. With -150 a card centred
// at 512 goes to 362 or 662, the same places layoutSubviews computes. Missing animation values
// count as 0.
void QLYSmallWindow_iPad::shiftForKeyboard(const base::Notification& notification, double landscapeLeftShift) {
    auto orientation = ui::Application::shared().statusBarOrientation();
    if (!ui::isLandscape(orientation)) return;
    double shift = orientation == ui::InterfaceOrientation::LandscapeLeft ? landscapeLeftShift : -landscapeLeftShift;
    const auto& info = notification.userInfo();
    double duration = static_cast<float>(base::numberFor(info, ui::KeyboardAnimationDurationUserInfoKey).value_or(0));
    auto curve = static_cast<int>(base::numberFor(info, ui::KeyboardAnimationCurveUserInfoKey).value_or(0));
    auto weakSelf = weakAs<QLYSmallWindow_iPad>();
    // UIKit's animation options hold the curve from bit 16 up, so curve 7 becomes 0x70000.
    ui::View::animateWithDuration(
        duration, 0, static_cast<unsigned>(curve) << 16,
        [weakSelf, shift] {
            auto self = weakSelf.lock();
            auto root = self ? self->rootViewController() : nullptr;
            if (!root) return;
            gfx::Point center = root->view()->center();
            root->view()->setCenter({center.x + shift, center.y});
        },
        nullptr);
}

}  // namespace qly
