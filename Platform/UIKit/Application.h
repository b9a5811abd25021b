#pragma once
// The application object: its delegate, its windows (listed weakly) and key window, the first
// responder and the simulated keyboard, the status bar's orientation, URL opening through a hook
// the host installs (recorded either way), and the entry points a host uses to launch the app and
// to inject touches, motion, text and rotations. Main thread only.

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/Responder.h"
#include "Platform/UIKit/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Application;
class Window;
using WindowPtr = std::shared_ptr<Window>;

// The keyboard's notifications, posted on the default centre by the application with itself as
// sender, and their user-info keys: the frames (dictionaries of "x", "y", "width" and "height",
// in screen coordinates), the animation's duration in seconds and its curve (7).
inline constexpr const char* KeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* KeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
inline constexpr const char* KeyboardDidChangeFrameNotification = "KeyboardDidChangeFrameNotification";
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "KeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";
inline constexpr const char* KeyboardAnimationCurveUserInfoKey = "KeyboardAnimationCurveUserInfoKey";
inline constexpr double KeyboardAnimationDuration = 0.25;
inline constexpr int KeyboardAnimationCurve = 7;

// Posted when the status bar's orientation changes; user info "orientation" (the old one).
inline constexpr const char* ApplicationDidChangeStatusBarOrientationNotification =
    "ApplicationDidChangeStatusBarOrientationNotification";

// The information dictionary's name of the main storyboard; on a pad the key with "~ipad" after
// it is asked first.
inline constexpr const char* MainStoryboardFileKey = "UIMainStoryboardFile";

base::Value valueWithRect(const gfx::Rect& rect);
// A rectangle from such a dictionary; none when it is not one.
std::optional<gfx::Rect> rectFromValue(const base::Value& value);
// Whether the keyboard a keyboard notification's user info tells of takes room on the screen: not
// when its end frame has no area (a hardware keyboard's); one that gives no frame is taken to.
bool keyboardTakesRoom(const base::Value& userInfo);

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application& application, const base::Value& options) {
        (void)application;
        (void)options;
        return true;
    }
    virtual void applicationDidBecomeActive(Application& application) { (void)application; }
    virtual void applicationWillResignActive(Application& application) { (void)application; }
    virtual void applicationDidEnterBackground(Application& application) { (void)application; }
    virtual void applicationWillEnterForeground(Application& application) { (void)application; }
    virtual void applicationWillTerminate(Application& application) { (void)application; }
    virtual void applicationDidReceiveMemoryWarning(Application& application) { (void)application; }
    // The app's main window, if it keeps one.
    virtual WindowPtr window() const { return nullptr; }
    // The main storyboard's window (its initial controller at the root), handed over before
    // didFinishLaunching; an app that keeps its window stores it here.
    virtual void setWindow(WindowPtr window) { (void)window; }
    // The orientations the app allows for a window; none leaves the question to the
    // information dictionary's "UISupportedInterfaceOrientations" and the device's default.
    virtual std::optional<unsigned> supportedInterfaceOrientationsForWindow(Application& application,
                                                                            const WindowPtr& window) {
        (void)application;
        (void)window;
        return std::nullopt;
    }
};

class Application : public Responder {
    struct Private {
        explicit Private() = default;
    };

public:
    explicit Application(Private);
    ~Application() override;
    static Application& shared();
    static std::shared_ptr<Application> sharedPtr();

    // ---- hosts ----
    // Forgets windows, key window, first responder, touches, delegate, recorded URLs, status-bar
    // state and the URL opener (a host starting a fresh app; tests).
    void reset();
    // Keeps the delegate, tells it the app launched (then, when it agrees, that it became active),
    // and posts the life-cycle notifications. When the information dictionary names a main
    // storyboard, its initial controller becomes the root of the delegate's own window, or of a
    // screen-sized window handed to the delegate, before the launch; that window is made key and
    // visible after a launch the delegate agreed to, unless it showed it. Raises "NSInvalidArgumentException" for a
    // storyboard that is not registered.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const base::Value& options = base::Value::object());
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    void receiveMemoryWarning();
    base::ApplicationState applicationState() const;

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // The live windows, lowest level first and in the order shown within a level.
    std::vector<WindowPtr> windows() const;
    WindowPtr keyWindow() const { return keyWindow_.lock(); }

    InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    // The status bar's strip (20 points along the interface's top) in the fixed portrait
    // coordinates of the screen; empty while it is hidden.
    gfx::Rect statusBarFrame() const;
    unsigned supportedInterfaceOrientationsForWindow(const WindowPtr& window);

    // Hands a URL with a scheme to the opener hook and answers what it answers; every request is
    // recorded. A text without a valid scheme is refused (and not recorded). Without a hook
    // nothing opens and the answer is false.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    using URLOpener = std::function<bool(const std::string& url)>;
    void setURLOpener(URLOpener opener) { opener_ = std::move(opener); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // The view with that accessibility label in the front-most visible window that has one.
    ViewPtr viewWithAccessibilityLabel(const std::string& label) const;

    // The first responder, if any.
    ResponderPtr firstResponder() const { return firstResponder_.lock(); }
    bool isKeyboardVisible() const { return keyboardVisible_; }
    // In screen coordinates, as the keyboard notifications give it.
    gfx::Rect keyboardFrame() const;
    // With a hardware keyboard (the desktop window's) nothing comes up on screen: the keyboard
    // notifications still come, with a frame of no height at the interface's bottom edge.
    void setHardwareKeyboard(bool hardware) { hardwareKeyboard_ = hardware; }
    bool hasHardwareKeyboard() const { return hardwareKeyboard_; }

    // Delivers a touch event to the windows of its touches.
    virtual void sendEvent(const Event& event);

    // ---- input from a host ----
    // Touch changes at screen points; each change names a touch by the host's identifier. All
    // changes of one call make one event; the other live touches are stationary in it.
    struct TouchChange {
        int identifier = 0;
        TouchPhase phase = TouchPhase::Began;
        gfx::Point location;
    };
    void injectTouches(const std::vector<TouchChange>& changes);
    size_t activeTouchCount() const { return touches_.size(); }
    // The touches that are down, by the host's identifier.
    TouchPtr activeTouch(int identifier) const;
    // A motion event (shake) begun or ended, for the first responder, else the key window's root
    // controller, else the key window.
    void injectMotion(EventSubtype motion, bool began);
    // Text for the first responder; false when there is none that takes text.
    bool injectText(const std::string& text);
    bool injectDeleteBackward();
    // The device turned: sets the device's orientation and, when the key window's root controller
    // allows the matching interface orientation, turns the interface (rotation calls to the root
    // controllers of the visible windows, inside an animation of `duration` seconds).
    void injectDeviceOrientation(DeviceOrientation orientation, double duration = 0.4);

private:
    friend class Window;
    friend class Responder;
    friend class View;
    void registerWindow(const WindowPtr& window);
    // A window holding the main storyboard's initial controller, none when no storyboard is named.
    WindowPtr windowOfMainStoryboard() const;
    void setKeyWindow(Window* window);
    void windowWillHide(Window& window);
    void setFirstResponder(const ResponderPtr& responder);
    void updateKeyboard(bool wantsKeyboard);
    gfx::Rect keyboardFrameFor(bool shown) const;
    WindowPtr windowAtScreenPoint(gfx::Point point, ViewPtr* hitView);

    std::shared_ptr<ApplicationDelegate> delegate_;
    // The main storyboard's window, kept as the platform keeps it whether or not the delegate does.
    WindowPtr mainStoryboardWindow_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    std::weak_ptr<Responder> firstResponder_;
    InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::Portrait;
    bool statusBarHidden_ = false;
    URLOpener opener_;
    std::vector<std::string> openedURLs_;
    bool keyboardVisible_ = false;
    bool hardwareKeyboard_ = false;
    // Set while one responder hands over to another, so the keyboard does not hide and show again.
    bool switchingResponder_ = false;
    std::map<int, TouchPtr> touches_;
    // For tap counts: where and when the last touch ended.
    gfx::Point lastTapPoint_;
    double lastTapTime_ = -1;
    unsigned lastTapCount_ = 0;
    std::uint64_t nextOrder_ = 1;
    friend class Screen;
};

}  // namespace ui
