#pragma once
// The SDK window of the older edition's screens, above the host's windows and alerts. While it
// shows a screen (system 6.0 and later) a 0.1 s checker keeps it key: a host window that takes
// key status loses it again, its keyboard is dismissed and QLYWindowMakeFirstResponderNotification
// tells the screens to take the focus back. On closing it hands key status back to the window
// that had it. QLYSmallWindow_iPad shows the screen as a 320 x 480 card in the middle, which slides
// 150 points aside for the keyboard in landscape. Main thread only (ui::View's setters, which it changes its views
// through, check it).

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

#include <memory>

namespace qly {

// The level of the SDK's own windows: the screens', the issue menu's and the toasts'.
inline constexpr ui::WindowLevel QLYWindowLevel = ui::WindowLevelAlert + 100;
// The SDK's alerts (the update prompt) come over its own windows.
inline constexpr ui::WindowLevel QLYAlertWindowLevel = QLYWindowLevel + 100;

class QLYWindow : public ui::Window {
public:
    static constexpr double KeyWindowCheckInterval = 0.1;
    // The passes of hideKeyboardOnMainWindow stop after this many, so a view that refuses to
    // resign cannot keep them going.
    static constexpr int MaximumKeyboardPasses = 8;

    using ui::Window::Window;
    ~QLYWindow() override;
    std::string className() const override { return "QLYWindow"; }

    // Shows the window with the controller at its root; nothing when it already is the root.
    void presentViewController(const ui::ViewControllerPtr& controller);
    void dismissVisibleViewController();
    // Clearing the root first dismisses what the old root presented, without animation.
    void setRootViewController(std::shared_ptr<ui::ViewController> controller) override;
    void prepareMainWindowToBeHidden();
    void prepareMainWindowToBeShown();
    // Every first responder of every window of the app resigns, pass after pass.
    void hideKeyboardOnMainWindow();
    void turnOnCheckingKeyWindow();
    void checkIsKeyWindow();
    void turnOffCheckingKeyWindow();
    void activateLastKeyWindow();
    void makeKeyWindow() override;

    const std::shared_ptr<base::Timer>& isKeyWindowChecker() const { return isKeyWindowChecker_; }
    void setIsKeyWindowChecker(std::shared_ptr<base::Timer> timer) { isKeyWindowChecker_ = std::move(timer); }
    const ui::WindowPtr& lastKeyWindow() const { return lastKeyWindow_; }
    void setLastKeyWindow(ui::WindowPtr window) { lastKeyWindow_ = std::move(window); }

private:
    std::shared_ptr<base::Timer> isKeyWindowChecker_;
    ui::WindowPtr lastKeyWindow_;
    std::weak_ptr<ui::Window> firstKeyWindow_;
};

class QLYSmallWindow_iPad : public QLYWindow {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double CardWidth = 320;
    static constexpr double CardHeight = 480;
    static constexpr double KeyboardShift = 150;

    explicit QLYSmallWindow_iPad(Private, const gfx::Rect& frame = {}) : QLYWindow(frame) {}
    // initWithFrame: the window, observing key-window and keyboard notifications.
    static std::shared_ptr<QLYSmallWindow_iPad> make(const gfx::Rect& frame);
    ~QLYSmallWindow_iPad() override;
    std::string className() const override { return "QLYSmallWindow_iPad"; }

    void layoutSubviews() override;
    void setRootViewController(std::shared_ptr<ui::ViewController> controller) override;
    static void setupShadowForLayer(ui::Layer& layer);
    void windowDidBecomeKeyNotification(const base::Notification& notification);
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);
    bool keyboardVisible() const { return keyboardVisible_; }

private:
    void shiftForKeyboard(const base::Notification& notification, double landscapeLeftShift);

    bool keyboardVisible_ = false;
};

}  // namespace qly
