#pragma once
// Queued banner toasts, slid into the toast window at the top of the interface one at a time per
// controller: each slides in (0.25 s), stays 2.0 s (or until tapped or closed), slides out
// (0.25 s), and the next follows. All controllers share one queue and one window; the window hides
// only when no controller shows a toast. A hide runs once per shown toast: a second tap on close,
// or the automatic hide after a tap, does nothing. A controller freed while its toast is up takes
// its toast away. While a screen shows a message of its own (an error pop-up) it holds the toasts:
// none starts to show until the last hold has gone, so that one message is on screen at a time.
// Main thread only.

#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Norvella/UI/Presentation/QRNToastView.h"
#include "Norvella/UI/Presentation/QRNToastWindow.h"
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/Utility/QRNFifoQueue.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNToastController;

// Told of a toast's life; every method is optional.
class QRNToastViewControllerDelegate {
public:
    virtual ~QRNToastViewControllerDelegate() = default;
    virtual void willShowToastView(QRNToastController& controller, QRNToastView& toast) {
        (void)controller, (void)toast;
    }
    virtual void didShowToastView(QRNToastController& controller, QRNToastView& toast) {
        (void)controller, (void)toast;
    }
    virtual void willHideToast(QRNToastController& controller, QRNToastView& toast) { (void)controller, (void)toast; }
    virtual void didHideToast(QRNToastController& controller, QRNToastView& toast) { (void)controller, (void)toast; }
    virtual void didSelectToast(QRNToastController& controller, QRNToastView& toast) { (void)controller, (void)toast; }
};

class QRNToastController : public base::Object, public QRNToastPresenting {
public:
    static constexpr double ToastWidth = 300;
    static constexpr double ToastHeight = 60;
    static constexpr double ToastWindowHeight = 85;
    // Each of the slide-in and the slide-out.
    static constexpr double ToastAnimationDuration = 0.25;
    // After the slide-in has ended.
    static constexpr double ToastDisplayTime = 2.0;
    // From scheduling to the did-hide callback, for a toast that is not tapped.
    static constexpr double ToastLifetime = 2 * ToastAnimationDuration + ToastDisplayTime;

    enum class State { Idle, Presenting, Shown, Hiding };

    static di::Requirements injectionRequires() {
        return {di::property("toastViewControllerWindow", &QRNToastController::toastViewControllerWindow_)};
    }
    void awakeFromInjection();
    ~QRNToastController() override;

    // Queued; shown at once when this controller shows no toast.
    virtual void scheduleToastForPresentation(const std::shared_ptr<QRNToastView>& toast);
    // Not scheduled: prompt and accessibility label are the message, and it takes no touches.
    virtual std::shared_ptr<QRNToastView> createToastViewWithMessage(const std::optional<std::string>& message,
                                                                     QRNToastStyle style);
    // A toast view saying and doing what the content says, scheduled.
    void presentToast(QRNToastContent content) override;
    // Made and scheduled, as an error (style 1) or a normal (style 0) toast.
    void showErrorToastWithMessage(const std::optional<std::string>& message) override;
    void showSuccessToastWithMessage(const std::optional<std::string>& message) override;

    // The controller's own queue when one was set, else the common one.
    std::shared_ptr<QRNFifoQueue> toastQueue() const;
    void setToastQueue(std::shared_ptr<QRNFifoQueue> queue) { ownQueue_ = std::move(queue); }
    // One per process, never released.
    static const std::shared_ptr<QRNFifoQueue>& commonToastQueue();
    // Toasts of every controller wait while the answer lives; a toast already shown stays.
    static std::shared_ptr<void> holdPresentation();
    static bool isPresentationHeld();

    const std::shared_ptr<QRNToastView>& visibleToast() const { return visibleToast_; }
    State state() const { return state_; }
    const std::shared_ptr<QRNToastWindow>& toastViewControllerWindow() const { return toastViewControllerWindow_; }
    const std::shared_ptr<QRNWindowOrientationHandlerProtocol>& toastOrientationHandler() const {
        return toastOrientationHandler_;
    }
    const std::shared_ptr<QRNWeakTarget>& weakSelfTarget() const { return weakSelfTarget_; }
    std::shared_ptr<QRNToastViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<QRNToastViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // A tap on the shown toast (one that takes touches): its selection callback once, then it hides.
    void didPressToastView(ui::Control& toast);
    // The same for the visible toast, as a tap on it delivers.
    void tapVisibleToast();
    // Slides the shown toast out; nothing unless a toast is shown.
    void hideVisibleToast();
    // Takes every controller's error toasts away, the queued ones and a shown one at once (a later
    // success has made them untrue).
    static void dropErrorToasts();
    void deviceOrientationDidChange(const base::Notification& notification);
    void configureWindowAndVisibleToastFramesForOrientation(ui::InterfaceOrientation orientation, bool hidden);

    std::shared_ptr<QRNToastWindow> toastViewControllerWindow_;

private:
    struct PresentationHold;
    void presentNextToast();
    void presentToastView(const std::shared_ptr<QRNToastView>& toast);
    void willShowToast();
    void didShowToast();
    void willHideToast();
    void didHideToast();
    void closeButtonPressed(ui::Control& button);
    void cancelAutomaticHide();
    // The window hides with a zero frame once no toast of any controller is in it.
    static void hideWindowIfEmpty(QRNToastWindow& window);
    const std::shared_ptr<QRNWindowOrientationHandlerProtocol>& handler();

    std::shared_ptr<QRNFifoQueue> ownQueue_;
    std::shared_ptr<QRNToastView> visibleToast_;
    std::shared_ptr<QRNWeakTarget> weakSelfTarget_;
    std::shared_ptr<QRNWindowOrientationHandlerProtocol> toastOrientationHandler_;
    std::weak_ptr<QRNToastViewControllerDelegate> delegate_;
    State state_ = State::Idle;
    // What the window's tag holds; kept here too for a controller without a window.
    ui::InterfaceOrientation configuredOrientation_ = ui::InterfaceOrientation::Portrait;
    bool observing_ = false;
};

}  // namespace qrn
