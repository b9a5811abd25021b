#pragma once
// Makes room for the on-screen keyboard in an SDK screen's view: while enabled on a view, follows
// the keyboard's will-show and will-hide notifications and device rotations, and asks the view,
// inside an animation with the keyboard's own duration and curve, to keep its content above the
// keyboard. Main thread only, where those notifications are posted.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/View.h"

#include <concepts>
#include <memory>

namespace qrn {

// Adopted by a view that a keyboard manager looks after; heights are in points.
class QRNKeyboardManaging {
public:
    virtual ~QRNKeyboardManaging() = default;
    // Called inside the keyboard's animation: keep the content above `height` (0: no keyboard).
    virtual void makeSpaceForKeyboardWithHeight(double height) = 0;
    // Called without animation after the device turned, with the current height.
    virtual void updateSpaceForKeyboardWithHeight(double height) = 0;
};

class QRNKeyboardManager : public base::Object {
public:
    // Observes the default centre (once enabled).
    QRNKeyboardManager();
    explicit QRNKeyboardManager(std::shared_ptr<base::NotificationCenter> notificationCenter);
    // Removes every observation on the centre.
    ~QRNKeyboardManager() override;

    const std::shared_ptr<base::NotificationCenter>& notificationCenter() const { return notificationCenter_; }
    // The managed view while enabled. The manager holds it strongly: whoever owns both must call
    // disable (or free the manager) before the view goes, or the two keep each other alive.
    const ui::ViewPtr& view() const { return view_; }
    double keyboardHeight() const { return keyboardHeight_; }
    void setKeyboardHeight(double height) { keyboardHeight_ = height; }
    bool animationRunning() const { return animationRunning_; }
    bool isWorking() const { return view_ != nullptr; }

    // Unless already working: keeps the view and observes the keyboard's will-show and will-hide
    // and the device's orientation changes, from any sender. The manager must be held by a shared pointer.
    template <typename V>
    requires std::derived_from<V, ui::View> && std::derived_from<V, QRNKeyboardManaging>
    void enableOnView(const std::shared_ptr<V>& view) {
        if (view) enable(view, view);
    }
    // When working: forgets the view and stops observing.
    void disable();

    void keyboardWillShowNotification(const base::Notification& notification);
    void keyboardWillHideNotification(const base::Notification& notification);
    void deviceOrientationDidChangeNotification(const base::Notification& notification);

    // The animated steps. Before 8.0 the frame is in unrotated screen coordinates, so a landscape
    // keyboard's height is the frame's width.
    void keyboardWillShowWithBounds(const gfx::Rect& bounds, double duration, unsigned animationOptions);
    void keyboardWillHideWithDuration(double duration, unsigned animationOptions);

    // View-animation options of a keyboard animation curve.
    static unsigned animationOptionFromAnimationCurve(long long curve);

private:
    void enable(ui::ViewPtr view, std::shared_ptr<QRNKeyboardManaging> managing);
    void animateSpace(double duration, unsigned animationOptions);

    std::shared_ptr<base::NotificationCenter> notificationCenter_;
    ui::ViewPtr view_;
    std::shared_ptr<QRNKeyboardManaging> managing_;  // the same object as view_
    double keyboardHeight_ = 0;
    bool animationRunning_ = false;
};

}  // namespace qrn
