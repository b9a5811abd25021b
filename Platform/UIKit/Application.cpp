/*
 * Holds the one application object, which ties windows, responders, the keyboard and orientation
 * together on the main thread. Life-cycle calls go to the delegate first and then on to
 * base::Application, which keeps the application state. Injected touches become one event sent to
 * the windows they began in, text goes to the first responder, motion to it or the key window's
 * side, and a device turn to the root controllers. Windows are held weakly and handed out as a
 * sorted list of strong pointers, which hit testing and label searches walk from the back to find
 * the front window first.
 */
#include "Platform/UIKit/Application.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {

namespace {

// Seconds from the end of the last tap to the start of the next touch, and the distance between
// them on the screen, within which the tap count goes on rising.
constexpr double MultiTapInterval = 0.35;
constexpr double MultiTapDistance = 20;

bool hasValidScheme(const std::string& url) {
    // scheme = letter *( letter / digit / "+" / "-" / "." ) ":"; nothing a shell or an option parser
    // could take for something else, and no spaces or control characters anywhere.
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    // The cast matters: passing a negative char to the character functions is undefined.
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // The whole string is checked, not just the scheme. Bytes above 0x7f pass, so "tel:12" and a
    // UTF-8 path are accepted while "tel:1 2" is not.
    return std::none_of(url.begin(), url.end(), [](char ch) {
        unsigned char c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

// Goes depth first through the children, then to the presented controller; a null controller ends
// the recursion.
void sendMemoryWarning(const ViewControllerPtr& controller) {
    if (!controller) return;
    controller->didReceiveMemoryWarning();
    for (const auto& child : controller->childViewControllers()) sendMemoryWarning(child);
    sendMemoryWarning(controller->presentedViewController());
}

}  // namespace

base::Value valueWithRect(const gfx::Rect& rect) {
    base::Value v = base::Value::object();
    v["x"] = rect.origin.x;
    v["y"] = rect.origin.y;
    v["width"] = rect.size.width;
    v["height"] = rect.size.height;
    return v;
}

// The inverse of valueWithRect. The four keys are checked before they are read, so a missing or
// non-numeric one gives nullopt; extra keys are ignored.
std::optional<gfx::Rect> rectFromValue(const base::Value& value) {
    if (!value.is_object()) return std::nullopt;
    for (const char* key : {"x", "y", "width", "height"}) {
        auto it = value.find(key);
        if (it == value.end() || !it->is_number()) return std::nullopt;
    }
    return gfx::Rect(value["x"].get<double>(), value["y"].get<double>(), value["width"].get<double>(),
                     value["height"].get<double>());
}

// Judges the end frame by its size, not its place: a keyboard sliding out still has its full
// height and counts as taking room, while a hardware keyboard's frame of height 0 does not.
// Missing or malformed information counts as taking room.
bool keyboardTakesRoom(const base::Value& userInfo) {
    if (!userInfo.is_object() || !userInfo.contains(KeyboardFrameEndUserInfoKey)) return true;
    auto end = rectFromValue(userInfo[KeyboardFrameEndUserInfoKey]);
    return !end || (end->width() > 0 && end->height() > 0);
}

Application::Application(Private) { gfx::setMainScreenScale(Screen::mainScreen()->scale()); }

Application::~Application() = default;

std::shared_ptr<Application> Application::sharedPtr() {
    base::assertMainThread();
    // Made on the first call and never deleted, so it is not torn down at process exit. The
    // constructor must not lead back here, since re-entering the initialisation of a static is
    // undefined.
    static auto* instance = new std::shared_ptr<Application>(std::make_shared<Application>(Private{}));
    return *instance;
}

Application& Application::shared() { return *sharedPtr(); }

// Empties the existing object instead of replacing it, so pointers to it stay valid. It posts no
// notifications itself, and the key window is not told that it lost that status.
void Application::reset() {
    base::assertMainThread();
    windows_.clear();
    keyWindow_.reset();
    firstResponder_.reset();
    touches_.clear();
    delegate_.reset();
    mainStoryboardWindow_.reset();
    openedURLs_.clear();
    opener_ = nullptr;
    statusBarOrientation_ = InterfaceOrientation::Portrait;
    statusBarHidden_ = false;
    keyboardVisible_ = false;
    hardwareKeyboard_ = false;
    switchingResponder_ = false;
    // A negative time means there has been no tap yet; injectTouches tests for this, so the last
    // tap's point needs no resetting.
    lastTapTime_ = -1;
    lastTapCount_ = 0;
    gfx::setMainScreenScale(Screen::mainScreen()->scale());
}

// ---- life cycle ----

WindowPtr Application::windowOfMainStoryboard() const {
    auto bundle = base::Bundle::mainBundle();
    std::vector<std::string> keys;
    // On a pad the key with the "~ipad" suffix is tried first and the plain key second; the first
    // one holding a non-empty string decides. Without either there is no storyboard window.
    if (sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad) {
        keys.push_back(std::string(MainStoryboardFileKey) + "~ipad");
    }
    keys.push_back(MainStoryboardFileKey);
    for (const auto& key : keys) {
        const base::Value* name = bundle->objectForInfoDictionaryKey(key);
        if (!name || !name->is_string() || name->get_ref<const std::string&>().empty()) continue;
        auto storyboard = Storyboard::storyboardWithName(name->get_ref<const std::string&>());
        // A delegate that keeps a window of its own class gets the scene in that window.
        WindowPtr window = delegate_ ? delegate_->window() : nullptr;
        if (!window) window = std::make_shared<Window>(Screen::mainScreen()->bounds());
        // The window is filled but not shown; launch shows it once the delegate has agreed to go
        // on.
        window->setRootViewController(storyboard->instantiateInitialViewController());
        return window;
    }
    return nullptr;
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const base::Value& options) {
    base::assertMainThread();
    // Must be set before the orientation and the storyboard window are worked out, as both ask the
    // delegate.
    delegate_ = std::move(delegate);
    gfx::setMainScreenScale(Screen::mainScreen()->scale());
    // The interface starts in the device's orientation if that is known and supported; otherwise
    // the current value stays. The mask is asked for with a null window because the storyboard's
    // window does not exist yet.
    InterfaceOrientation device = interfaceOrientationFor(sys::currentDeviceProfile().orientation);
    if (device != InterfaceOrientation::Unknown &&
        (supportedInterfaceOrientationsForWindow(nullptr) & maskFor(device)) != 0) {
        statusBarOrientation_ = device;
    }
    mainStoryboardWindow_ = windowOfMainStoryboard();
    // Hands the window over before didFinishLaunchingWithOptions, so the delegate can already use
    // it there. A delegate that supplied the window itself is not given it again.
    if (mainStoryboardWindow_ && delegate_ && delegate_->window() != mainStoryboardWindow_) {
        delegate_->setWindow(mainStoryboardWindow_);
    }
    bool ok = true;
    // The local copy keeps the delegate alive through the call even if the call replaces it.
    if (auto d = delegate_) ok = d->didFinishLaunchingWithOptions(*this, options);
    // Shown here only if the delegate has not already done so.
    if (ok && mainStoryboardWindow_ && mainStoryboardWindow_->isHidden()) mainStoryboardWindow_->makeKeyAndVisible();
    // Runs even when the delegate returned false; what a refusal skips is showing the storyboard
    // window and becoming active.
    base::Application::shared().finishLaunching();
    if (ok) becomeActive();
    return ok;
}

// The delegate hears of the change before base::Application is told to make it. The other
// transitions below keep the same order.
void Application::becomeActive() {
    base::assertMainThread();
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    base::Application::shared().becomeActive();
}

void Application::resignActive() {
    base::assertMainThread();
    if (auto d = delegate_) d->applicationWillResignActive(*this);
    base::Application::shared().resignActive();
}

void Application::enterBackground() {
    base::assertMainThread();
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    base::Application::shared().enterBackground();
}

void Application::enterForeground() {
    base::assertMainThread();
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    base::Application::shared().enterForeground();
}

void Application::terminate() {
    base::assertMainThread();
    if (auto d = delegate_) d->applicationWillTerminate(*this);
    base::Application::shared().terminate();
}

void Application::receiveMemoryWarning() {
    base::assertMainThread();
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(*this);
    // Works on a list of strong pointers, so a window let go by one of the handlers lives until
    // the walk is over.
    for (const auto& window : windows()) sendMemoryWarning(window->rootViewController());
    base::Application::shared().receiveMemoryWarning();
}

base::ApplicationState Application::applicationState() const { return base::Application::shared().state(); }

// ---- windows ----

void Application::registerWindow(const WindowPtr& window) {
    base::assertMainThread();
    // Entries are weak, so registering does not keep a window alive; dead ones are cleared out
    // here. Registering a window twice leaves one entry.
    std::erase_if(windows_, [](const std::weak_ptr<Window>& w) { return w.expired(); });
    for (const auto& w : windows_) {
        if (w.lock() == window) return;
    }
    windows_.push_back(window);
}

std::vector<WindowPtr> Application::windows() const {
    base::assertMainThread();
    std::vector<WindowPtr> live;
    for (const auto& weak : windows_) {
        if (auto w = weak.lock()) live.push_back(w);
    }
    // Sorts from back to front, by level and then by order stamp; equal windows keep their order
    // of registration. Level 0 with stamp 9 comes after level 0 with stamp 7 but before level 1
    // with stamp 2. Hidden windows are included, so callers that care must skip them.
    std::stable_sort(live.begin(), live.end(), [](const WindowPtr& a, const WindowPtr& b) {
        if (a->windowLevel() != b->windowLevel()) return a->windowLevel() < b->windowLevel();
        return a->orderStamp() < b->orderStamp();
    });
    return live;
}

// Null leaves no key window. A window passed in must be owned by a shared_ptr, since
// shared_from_this is used on it.
void Application::setKeyWindow(Window* window) {
    WindowPtr previous = keyWindow_.lock();
    if (previous.get() == window) return;
    WindowPtr next = window ? std::static_pointer_cast<Window>(window->shared_from_this()) : nullptr;
    // Stored before either window is told, so the callbacks and observers already read the new key
    // window. The local pointers keep both windows alive meanwhile.
    keyWindow_ = next;
    auto& center = base::NotificationCenter::defaultCenter();
    if (previous) {
        previous->resignKeyWindow();
        center.post(WindowDidResignKeyNotification, previous);
    }
    // The previous window may have taken key status back while resigning.
    if (next && keyWindow_.lock() == next) {
        next->becomeKeyWindow();
        center.post(WindowDidBecomeKeyNotification, next);
    }
}

// Does nothing unless the window is the key one. It picks no successor: afterwards there is no key
// window until another is set.
void Application::windowWillHide(Window& window) {
    if (keyWindow_.lock().get() != &window) return;
    // The key window is held weakly, so this keeps the window alive through its callback and the
    // notification.
    auto keep = std::static_pointer_cast<Window>(window.shared_from_this());
    keyWindow_.reset();
    window.resignKeyWindow();
    base::NotificationCenter::defaultCenter().post(WindowDidResignKeyNotification, keep);
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool) {
    base::assertMainThread();
    if (orientation == statusBarOrientation_) return;
    InterfaceOrientation old = statusBarOrientation_;
    statusBarOrientation_ = orientation;
    base::Value info = base::Value::object();
    // Observers get the old orientation in the notification; the new one is already stored and can
    // be read from the application.
    info["orientation"] = static_cast<int>(old);
    base::NotificationCenter::defaultCenter().post(ApplicationDidChangeStatusBarOrientationNotification, sharedPtr(),
                                                   info);
    requestDisplay();
}

gfx::Rect Application::statusBarFrame() const {
    base::assertMainThread();
    auto screen = Screen::mainScreen();
    if (statusBarHidden_ || !screen) return {};
    gfx::Rect fixed = screen->fixedBounds();
    bool landscape = statusBarOrientation_ == InterfaceOrientation::LandscapeLeft ||
                     statusBarOrientation_ == InterfaceOrientation::LandscapeRight;
    // The fixed bounds do not turn, so in landscape the bar runs along their height: with bounds
    // of 320 by 480 it is 480 by 20 before conversion to fixed coordinates.
    double interfaceWidth = landscape ? fixed.size.height : fixed.size.width;
    return screen->convertRectToFixedCoordinateSpace({0, 0, interfaceWidth, 20});
}

// Asks three sources in turn: the delegate, the bundle's list, then a default by device idiom. A
// mask from the delegate is final even when it is 0; only nullopt moves on to the list.
unsigned Application::supportedInterfaceOrientationsForWindow(const WindowPtr& window) {
    base::assertMainThread();
    if (auto d = delegate_) {
        if (auto mask = d->supportedInterfaceOrientationsForWindow(*this, window)) return *mask;
    }
    if (const base::Value* list =
            base::Bundle::mainBundle()->objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
        list && list->is_array()) {
        unsigned mask = 0;
        for (const auto& item : *list) {
            if (!item.is_string()) continue;
            const std::string& name = item.get_ref<const std::string&>();
            if (name == "UIInterfaceOrientationPortrait") mask |= InterfaceOrientationMaskPortrait;
            if (name == "UIInterfaceOrientationPortraitUpsideDown") mask |= InterfaceOrientationMaskPortraitUpsideDown;
            if (name == "UIInterfaceOrientationLandscapeLeft") mask |= InterfaceOrientationMaskLandscapeLeft;
            if (name == "UIInterfaceOrientationLandscapeRight") mask |= InterfaceOrientationMaskLandscapeRight;
        }
        // Unknown names add no bits, so a list with no known name falls through to the default
        // instead of forbidding every orientation.
        if (mask) return mask;
    }
    return sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad ? InterfaceOrientationMaskAll
                                                                             : InterfaceOrientationMaskAllButUpsideDown;
}

// ---- URLs ----

ViewPtr Application::viewWithAccessibilityLabel(const std::string& label) const {
    base::assertMainThread();
    auto all = windows();
    // Walks from the front window to the back, so of two views with the same label in different
    // windows the one in front is found.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if (auto found = (*it)->viewWithAccessibilityLabel(label)) return found;
    }
    return nullptr;
}

bool Application::openURL(const std::string& url) {
    base::assertMainThread();
    if (!hasValidScheme(url)) return false;
    // Recorded before the opener is consulted, so the list also holds URLs that were not opened.
    // Malformed ones never get this far.
    openedURLs_.push_back(url);
    if (!opener_) return false;
    return opener_(url);
}

// Tells only that the URL is well formed and an opener is set; the opener is not asked, so openURL
// may still return false.
bool Application::canOpenURL(const std::string& url) const { return hasValidScheme(url) && opener_ != nullptr; }

// ---- first responder and keyboard ----

void Application::setFirstResponder(const ResponderPtr& responder) {
    base::assertMainThread();
    firstResponder_ = responder;
    // While one responder hands over to another the keyboard waits for the new one.
    if (switchingResponder_ && !responder) return;
    // Moving from one text input to another asks for a keyboard that is already up, so
    // updateKeyboard returns without posting anything. Null outside a hand-over takes the keyboard
    // down.
    updateKeyboard(responder && responder->acceptsTextInput());
}

// The hidden frame has the same size as the shown one and sits just below the bottom edge. On a
// portrait phone of 320 by 480 the shown frame is (0, 264, 320, 216) and the hidden one (0, 480,
// 320, 216). With a hardware keyboard both are empty strips at the bottom.
gfx::Rect Application::keyboardFrameFor(bool shown) const {
    auto screen = Screen::mainScreen();
    gfx::Rect fixed = screen->fixedBounds();
    bool landscape = isLandscape(statusBarOrientation_);
    double w = landscape ? fixed.size.height : fixed.size.width;
    double h = landscape ? fixed.size.width : fixed.size.height;
    bool pad = sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad;
    double height = hardwareKeyboard_ ? 0 : pad ? (landscape ? 352 : 264) : (landscape ? 162 : 216);
    gfx::Rect inInterface(0, shown ? h - height : h, w, height);
    // Callers get the frame in the coordinates the screen's bounds use: the interface's if those
    // turn with it, otherwise the fixed ones.
    if (screen->boundsFollowInterfaceOrientation()) return inInterface;
    return screen->interfaceToFixed(statusBarOrientation_).apply(inInterface);
}

gfx::Rect Application::keyboardFrame() const { return keyboardFrameFor(keyboardVisible_); }

void Application::updateKeyboard(bool wantsKeyboard) {
    base::assertMainThread();
    if (wantsKeyboard == keyboardVisible_) return;
    // Set before the notifications go out, so an observer calling keyboardFrame() gets the end
    // frame. The begin frame is therefore worked out from the opposite state.
    keyboardVisible_ = wantsKeyboard;
    base::Value info = base::Value::object();
    info[KeyboardFrameBeginUserInfoKey] = valueWithRect(keyboardFrameFor(!wantsKeyboard));
    info[KeyboardFrameEndUserInfoKey] = valueWithRect(keyboardFrameFor(wantsKeyboard));
    info[KeyboardAnimationDurationUserInfoKey] = KeyboardAnimationDuration;
    info[KeyboardAnimationCurveUserInfoKey] = KeyboardAnimationCurve;
    auto self = sharedPtr();
    auto& center = base::NotificationCenter::defaultCenter();
    center.post(KeyboardWillChangeFrameNotification, self, info);
    center.post(wantsKeyboard ? KeyboardWillShowNotification : KeyboardWillHideNotification, self, info);
    // The "did" notifications follow when the keyboard's own animation would have ended.
    auto timer = base::Timer::make(KeyboardAnimationDuration, false, [self, info, wantsKeyboard](base::Timer&) {
        auto& c = base::NotificationCenter::defaultCenter();
        c.post(wantsKeyboard ? KeyboardDidShowNotification : KeyboardDidHideNotification, self, info);
        c.post(KeyboardDidChangeFrameNotification, self, info);
    });
    // The timer's block owns copies of the user info and the direction, so its notifications
    // describe this change even if the keyboard has turned round by then. A later change does not
    // cancel it.
    base::RunLoop::main().addTimer(timer);
}

// ---- events ----

void Application::sendEvent(const Event& event) {
    base::assertMainThread();
    auto keep = sharedPtr();
    if (event.type() != EventType::Touches) return;
    // Collected first, with strong pointers, so a window receives the whole event once however
    // many touches it has and stays alive until its turn. Touches whose window is gone add no
    // target.
    std::vector<WindowPtr> targets;
    for (const auto& touch : event.allTouches()) {
        auto w = touch->window();
        if (w && std::find(targets.begin(), targets.end(), w) == targets.end()) targets.push_back(w);
    }
    for (const auto& w : targets) w->sendEvent(event);
}

WindowPtr Application::windowAtScreenPoint(gfx::Point point, ViewPtr* hitView) {
    auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const auto& w = *it;
        if (w->isHidden()) continue;
        gfx::Point local = w->convertPointFromScreen(point);
        // A window whose hit test finds nothing lets the point through to the window behind it.
        // The hit view is written only when a window is returned.
        if (auto hit = w->hitTest(local, nullptr)) {
            *hitView = hit;
            return w;
        }
    }
    return nullptr;
}

void Application::injectTouches(const std::vector<TouchChange>& changes) {
    base::assertMainThread();
    auto keep = sharedPtr();
    double now = base::Clock::now();
    // Touches the batch does not mention stay in the event as stationary, so handlers see every
    // finger that is down.
    for (auto& [id, touch] : touches_) touch->setPhase(TouchPhase::Stationary);
    bool changed = false;
    for (const auto& change : changes) {
        auto existing = touches_.find(change.identifier);
        if (change.phase == TouchPhase::Began) {
            // An identifier already down cannot begin again. A touch that begins outside all
            // windows is not recorded, so its later moves and end are dropped too.
            if (existing != touches_.end()) continue;
            ViewPtr hit;
            WindowPtr window = windowAtScreenPoint(change.location, &hit);
            if (!window) continue;
            auto touch = Touch::make(window, hit, window->convertPointFromScreen(change.location), now);
            // A tap that ended at 10.0 s makes a nearby touch at 10.3 s the second tap, while one
            // at 10.4 s starts again at 1.
            bool repeat = lastTapTime_ >= 0 && now - lastTapTime_ <= MultiTapInterval &&
                          std::hypot(change.location.x - lastTapPoint_.x, change.location.y - lastTapPoint_.y) <=
                              MultiTapDistance;
            touch->setTapCount(repeat ? lastTapCount_ + 1 : 1);
            touch->setPhase(TouchPhase::Began);
            touches_[change.identifier] = touch;
            changed = true;
            continue;
        }
        if (existing == touches_.end()) continue;
        const TouchPtr& touch = existing->second;
        auto window = touch->window();
        gfx::Point local = window ? window->convertPointFromScreen(change.location) : change.location;
        // Compared in window coordinates, so a move to the same spot causes no event.
        if (change.phase == TouchPhase::Moved && local.x == touch->locationInWindow().x &&
            local.y == touch->locationInWindow().y) {
            continue;
        }
        touch->moveTo(local);
        // A reported change marked stationary is delivered as a move, because a touch left at
        // Stationary would look like one the batch did not mention.
        touch->setPhase(change.phase == TouchPhase::Stationary ? TouchPhase::Moved : change.phase);
        touch->setTimestamp(now);
        changed = true;
    }
    if (!changed) return;
    TouchSet all;
    // Touches that end in this batch must still be in the event, which is why they are removed
    // only after it has been sent.
    for (const auto& [id, touch] : touches_) all.push_back(touch);
    Event event(EventType::Touches, EventSubtype::None, now, all);
    sendEvent(event);
    for (auto it = touches_.begin(); it != touches_.end();) {
        TouchPhase phase = it->second->phase();
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // An ended touch sets the point, time and count that the next one is compared with; a
            // cancelled touch leaves the earlier tap's record alone.
            if (phase == TouchPhase::Ended) {
                auto window = it->second->window();
                lastTapPoint_ = window ? window->convertPointToScreen(it->second->locationInWindow())
                                       : it->second->locationInWindow();
                lastTapTime_ = now;
                lastTapCount_ = it->second->tapCount();
            }
            it = touches_.erase(it);
        } else {
            ++it;
        }
    }
}

TouchPtr Application::activeTouch(int identifier) const {
    base::assertMainThread();
    auto it = touches_.find(identifier);
    return it == touches_.end() ? nullptr : it->second;
}

void Application::injectMotion(EventSubtype motion, bool began) {
    base::assertMainThread();
    auto keep = sharedPtr();
    Event event(EventType::Motion, motion, base::Clock::now());
    // Without a first responder the key window's root controller takes it (passing it on to the
    // window), else the key window itself.
    ResponderPtr target = firstResponder();
    if (auto key = keyWindow(); !target && key) {
        // A root controller whose view is not loaded is passed over in favour of the window.
        if (auto root = key->rootViewController(); root && root->isViewLoaded()) {
            target = root;
        } else {
            target = key;
        }
    }
    if (!target) return;
    if (began) {
        target->deliverMotionBegan(motion, &event);
    } else {
        target->deliverMotionEnded(motion, &event);
    }
}

bool Application::injectText(const std::string& text) {
    base::assertMainThread();
    // Holding the responder in a local keeps it alive if inserting the text makes it give up
    // first-responder status.
    auto first = firstResponder();
    if (!first || !first->acceptsTextInput()) return false;
    first->insertText(text);
    return true;
}

bool Application::injectDeleteBackward() {
    base::assertMainThread();
    auto first = firstResponder();
    if (!first || !first->acceptsTextInput()) return false;
    first->deleteBackward();
    return true;
}

void Application::injectDeviceOrientation(DeviceOrientation orientation, double duration) {
    base::assertMainThread();
    auto keep = sharedPtr();
    auto device = sys::Device::currentDevice();
    InterfaceOrientation next = interfaceOrientationFor(orientation);
    WindowPtr key = keyWindow();
    ViewControllerPtr root = key ? key->rootViewController() : nullptr;
    unsigned allowed = supportedInterfaceOrientationsForWindow(key);
    // The root controller can only narrow what the application allows: portrait and left from the
    // application with left and right from the controller leaves left. Refusing to autorotate
    // leaves nothing.
    if (root) allowed = root->shouldAutorotate() ? allowed & root->supportedInterfaceOrientations() : 0;
    bool turns =
        next != InterfaceOrientation::Unknown && next != statusBarOrientation_ && (allowed & maskFor(next)) != 0;
    if (!turns) {
        // The device takes its new orientation even though the interface stays as it is.
        device->setOrientation(orientation);
        return;
    }

    InterfaceOrientation previous = statusBarOrientation_;
    // The windows to turn are chosen once, before any controller is called, so every step below
    // works on the same set. Visible windows whose controller does not support the new orientation
    // are left out.
    std::vector<std::pair<WindowPtr, ViewControllerPtr>> turning;
    for (const auto& w : windows()) {
        auto controller = w->rootViewController();
        if (w->isHidden() || !controller) continue;
        if ((controller->supportedInterfaceOrientations() & maskFor(next)) == 0) continue;
        turning.emplace_back(w, controller);
    }
    // Called while the status bar orientation is still the old one, so controllers can read both
    // the old and the new.
    for (auto& [w, controller] : turning) controller->willRotateToInterfaceOrientation(next, duration);
    // The status bar has turned by the time the device's change is told, so observers of the
    // device read the new interface orientation.
    setStatusBarOrientation(next);
    device->setOrientation(orientation);
    // Turning and laying out happen inside the block so that the resulting changes animate. That
    // block borrows the list by reference and must run before this method returns; the completion
    // has its own copy, which keeps the windows and controllers alive until it has run.
    View::animateWithDuration(
        duration,
        [&turning, next, duration] {
            for (auto& [w, controller] : turning) {
                w->applyInterfaceOrientation(next);
                w->layoutIfNeeded();
                controller->willAnimateRotationToInterfaceOrientation(next, duration);
            }
        },
        [turning, previous](bool) {
            for (const auto& [w, controller] : turning) controller->didRotateFromInterfaceOrientation(previous);
        });
}

}  // namespace ui
