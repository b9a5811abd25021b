#pragma once
// The toasts of the older edition: one at a time, in a window of its own (an 85-point strip along
// the edge that is on top for the user, above the app and its alerts). A toast slides in (0.5 s),
// stays 5.0 s, and slides out (0.5 s, or 0.01 s while the SDK window is up); a tap or its close
// button hides it early. Toasts scheduled meanwhile wait in order. The delegate hears of each
// toast's showing, hiding and selection. Main thread only (ui::ViewController's and ui::View's entries, which drive it,
// check it).

#include "Quillory/PreProduction/Toasts/QLYToastView.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UIKit/Types.h"
#include "Platform/UIKit/Window.h"
#include "Quillory/PreProduction/Toasts/QLYToastViewControllerDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace qly {

// The reasons an animation of a toast runs; they travel with it to its end.
inline constexpr const char* QLYAnimationIdShowToast = "QLYAnimationIdShowToast";
inline constexpr const char* QLYAnimationIdHideToast = "QLYAnimationIdHideToast";
inline constexpr const char* QLYAnimationIdCloseToast = "QLYAnimationIdCloseToast";
inline constexpr const char* QLYAnimationIdDismissToast = "QLYAnimationIdDismissToast";

class QLYToastViewController;

class QLYToastViewController : public base::Object {
public:
    static constexpr double ToastWidth = 300;
    static constexpr double ToastHeight = 60;
    static constexpr double WindowStrip = 85;
    static constexpr double PresentedInset = 25;
    static constexpr double SlideDuration = 0.5;
    static constexpr double QuickSlideDuration = 0.01;
    static constexpr double DisplayTime = 5.0;

    QLYToastViewController();
    ~QLYToastViewController() override;

    // Shown at once when no toast is busy, else queued.
    void scheduleToastForPresentation(const std::shared_ptr<QLYToastView>& toast);
    // The close button's action.
    void hideCurrentToast();
    // Hides the visible toast; nothing while none is visible or a hide runs.
    void hideCurrentToast(const std::string& animationId);
    // Takes the visible toast out at once, without animation or delegate, when its tag matches.
    void removeToastViewWithTag(long tag);

    std::shared_ptr<QLYToastViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<QLYToastViewControllerDelegate>& delegate) { delegate_ = delegate; }

    const std::shared_ptr<QLYToastView>& visibleToast() const { return visibleToast_; }
    const std::vector<std::shared_ptr<QLYToastView>>& toastsToPresent() const { return toastsToPresent_; }
    const std::shared_ptr<ui::Window>& toastViewControllerWindow() const { return window_; }
    // From the presentation of a toast to the end of its hide animation.
    bool isBusy() const { return busyToast_ != nullptr; }

    void didPressToastView(ui::Control& toast);
    void deviceOrientationDidChange(const base::Notification& notification);

    // The geometry for an interface orientation (screen bounds taken in the portrait frame).
    static gfx::Rect windowFrameForOrientation(ui::InterfaceOrientation orientation);
    static gfx::AffineTransform transformationForOrientation(ui::InterfaceOrientation orientation);
    gfx::Rect frameOfHiddenToastForOrientation(ui::InterfaceOrientation orientation) const;
    gfx::Rect frameOfPresentedToastForOrientation(ui::InterfaceOrientation orientation) const;

private:
    void presentToast(const std::shared_ptr<QLYToastView>& toast);
    void setFrameForVisibleToast();
    void closeButtonPressed(ui::Control& button);
    void animationDidStop(const std::string& animationId, const std::shared_ptr<QLYToastView>& toast);
    void animateToast(const std::shared_ptr<QLYToastView>& toast, const gfx::Rect& frame, double duration,
                      const std::string& animationId);
    void cancelAutomaticHide();
    void stopObservingOrientation();

    std::vector<std::shared_ptr<QLYToastView>> toastsToPresent_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<QLYToastView> visibleToast_;
    // The toast presented and not yet gone: visible, or sliding out.
    std::shared_ptr<QLYToastView> busyToast_;
    std::weak_ptr<QLYToastViewControllerDelegate> delegate_;
    std::shared_ptr<base::Timer> automaticHide_;
    bool observingOrientation_ = false;
};

// Puts a toast whose own bounds are 300 x 60 so that it covers the rectangle on screen, whatever
// quarter turn it carries.
void QLYPlaceToast(ui::View& toast, const gfx::Rect& frame);

}  // namespace qly
