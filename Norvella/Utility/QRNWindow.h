#pragma once
// The window class of the SDK's own overlays. Screenshots leave these out, as they leave out any
// window at the SDK's level, and the shake hook ignores shakes that reach them.
//
// The overlay window holds the one strong reference to the SDK screen it shows (its root
// controller). QRNKeyWindow is the variant for systems before 7.0, which also takes key status
// from the host while a screen is up and gives it back afterwards. Main thread only (ui::Window's and ui::View's
// entries check it).

#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

#include <memory>

namespace qrn {

// The level of the SDK's own windows, the overlay and the toasts: above the host's alerts.
inline constexpr ui::WindowLevel QRNOverlayWindowLevel = ui::WindowLevelAlert + 100;

// A root controller that shows another screen inside it (the small window on a pad); the window
// answers that screen as its SDK screen.
class QRNWindowContentContainer {
public:
    virtual ~QRNWindowContentContainer() = default;
    virtual ui::ViewControllerPtr contentViewController() const = 0;
};

class QRNWindow : public ui::Window {
public:
    using ui::Window::Window;
    std::string className() const override { return "QRNWindow"; }

    // Shows the window with the controller at its root; nothing when it already is the root.
    void qrn_presentViewController(const ui::ViewControllerPtr& controller);
    virtual void qrn_prepareMainWindowToBeHidden();
    void qrn_dismissVisibleViewController();
    virtual void qrn_prepareMainWindowToBeShown();
    // Clearing the root first dismisses what the old root presented, without animation.
    void setRootViewController(std::shared_ptr<ui::ViewController> controller) override;
    // Every first responder of every window of the app resigns (the host's keyboard closes).
    void qrn_hideKeyboardOnMainWindow();
    // The root controller, or on a pad the screen inside the small-window container.
    ui::ViewControllerPtr qrnRootViewController() const;

    bool isNorvellaWindowVisible() const { return norvellaWindowVisible_; }
    void setNorvellaWindowVisible(bool visible) { norvellaWindowVisible_ = visible; }

private:
    bool norvellaWindowVisible_ = false;
};

class QRNKeyWindow : public QRNWindow {
public:
    using QRNWindow::QRNWindow;
    std::string className() const override { return "QRNKeyWindow"; }

    void qrn_prepareMainWindowToBeHidden() override;
    void qrn_prepareMainWindowToBeShown() override;
    // The remembered host window when it is still usable, else the topmost usable one, becomes key.
    void activateLastKeyWindow();
    // While a screen is up the overlay takes key status back from any lower window.
    void resignKeyWindow() override;
    // Without a screen the overlay never keeps key status.
    void makeKeyWindow() override;
    void makeKeyWindowIfPossible();
    // The topmost usable window of the app; the first window when none is usable.
    ui::WindowPtr lastVisibleWindow() const;
    // Shown, not an SDK overlay or toast window, on screen with a size, and not fully transparent.
    static bool isWindowCorrect(const ui::WindowPtr& window);
    static bool isKeyWindowFrameCorrect(const gfx::Rect& frame);

    ui::WindowPtr lastKeyWindow() const { return lastKeyWindow_.lock(); }
    void setLastKeyWindow(const ui::WindowPtr& window) { lastKeyWindow_ = window; }

private:
    std::weak_ptr<ui::Window> lastKeyWindow_;
};

}  // namespace qrn
