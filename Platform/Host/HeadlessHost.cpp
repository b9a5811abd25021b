/*
 * Drives an app without a window: scripted touches, text, motion, rotation and life-cycle changes
 * go into the shared application, and its screen comes out as an image. Input passes through one
 * helper that runs it as a run loop task, while time moves separately through advance(), on a
 * virtual clock or the real run loop. Gestures are built from touchDown, touchMove and touchUp,
 * which share the list of fingers now down, with advance() between them so that timers and
 * recognisers see time pass. Construct the host, launch the delegate, then send input and take
 * snapshots on the main thread.
 */
#include "Platform/Host/HeadlessHost.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/Services/MotionManager.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Screen.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace host {

namespace {

// Input goes in as a task of the run loop does, so that an exception a control's action throws
// reaches the installed uncaught-exception handler.
template <typename Input>
auto deliver(Input input) {
    if constexpr (std::is_void_v<decltype(input())>) {
        base::runTask(input);
    } else {
        // Value-initialised, so a boolean input answers false if the task ends before it assigns a
        // result.
        decltype(input()) result{};
        base::runTask([&] { result = input(); });
        return result;
    }
}

// A plain keyboard in the frame the simulated one takes: rows of keys, a space bar and a return
// key, upright in the interface. Nothing else of the platform draws one.
void drawSimulatedKeyboard(gfx::Context& c) {
    const auto& app = ui::Application::shared();
    if (!app.isKeyboardVisible()) return;
    auto screen = ui::Screen::mainScreen();
    gfx::AffineTransform toScreen;
    // Where the screen's bounds stay fixed, the keys are laid out in interface coordinates and
    // this transform turns them onto the screen. Where the bounds follow the interface it stays
    // the identity.
    if (!screen->boundsFollowInterfaceOrientation()) toScreen = screen->interfaceToFixed(app.statusBarOrientation());
    // The inverse takes the keyboard's frame from screen to interface coordinates; the transform
    // concatenated below brings the drawing back.
    gfx::Rect frame = toScreen.inverted().apply(app.keyboardFrame());
    c.saveGState();
    c.concatCTM(toScreen);
    c.setFillColor(gfx::Color(0.82, 0.84, 0.87, 1));
    c.fillRect(frame);
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Four rows and five gaps fill the height: a frame 216 high gives (216 - 30) / 4 = 46.5 a row.
    const double gap = 6, rowHeight = (frame.size.height - 5 * gap) / 4;
    // Sized for the longest row, ten keys and eleven gaps: a width of 320 gives (320 - 66) / 10 =
    // 25.4.
    const double keyWidth = (frame.size.width - 11 * gap) / 10;
    gfx::TextStyle style;
    style.alignment = gfx::TextAlignment::Center;
    style.numberOfLines = 1;
    const auto letterFont = gfx::Font::named("Helvetica", std::min(18.0, rowHeight * 0.45));
    const auto wordFont = gfx::Font::named("Helvetica", std::min(14.0, rowHeight * 0.35));
    auto key = [&](const gfx::Rect& rect, const std::string& label) {
        c.setFillColor(gfx::Color::whiteColor());
        c.fill(gfx::Path::roundedRect(rect, 5));
        style.font = label.size() > 1 ? wordFont : letterFont;
        gfx::Size text = gfx::sizeOfText(label, style.font);
        c.drawText(label, {rect.origin.x, rect.midY() - text.height / 2, rect.size.width, text.height}, style);
    };
    for (int row = 0; row < 3; ++row) {
        std::string letters = rows[row];
        double y = frame.minY() + gap + row * (rowHeight + gap);
        // Centres the row. At a width of 320, nine keys and eight gaps take 276.6, so the row
        // starts 21.7 in; the ten-key row starts exactly one gap in.
        double x = frame.minX() + (frame.size.width - letters.size() * keyWidth - (letters.size() - 1) * gap) / 2;
        for (char letter : letters) {
            key({x, y, keyWidth, rowHeight}, std::string(1, letter));
            x += keyWidth + gap;
        }
    }
    double y = frame.minY() + gap + 3 * (rowHeight + gap);
    double returnWidth = 2 * keyWidth + gap;
    // The bar starts two key places in and stops one gap short of the return key. At a width of
    // 320 it runs from 68.8 to 251.2, and return starts at 257.2.
    key({frame.minX() + gap + 2 * (keyWidth + gap), y, frame.size.width - 5 * gap - 2 * keyWidth - returnWidth,
         rowHeight},
        "space");
    key({frame.maxX() - gap - returnWidth, y, returnWidth, rowHeight}, "return");
    c.restoreGState();
}

}  // namespace

// The profile and the clock are in place before the shared application is reset, so the reset
// already runs under them.
HeadlessHost::HeadlessHost(HostOptions options) {
    sys::setCurrentDeviceProfile(options.profile);
    if (options.virtualClock) clock_ = std::make_unique<base::VirtualClock>();
    ui::Application& app = ui::Application::shared();
    app.reset();
    // Nothing leaves a headless run: URLs are only recorded (and count as opened).
    app.setURLOpener([](const std::string&) { return true; });
    // Shakes move the device's accelerometer, which every motion manager reads.
    accelerometer_ = sys::MotionManager::deviceAccelerometerSink();
}

// Fingers still down are lifted while the application can take the event. The application is reset
// before the profile and the clock go, so its teardown still runs under both.
HeadlessHost::~HeadlessHost() {
    if (!fingers_.empty()) touchUp();
    ui::Application::shared().reset();
    sys::resetCurrentDeviceProfile();
    clock_.reset();
}

bool HeadlessHost::launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const base::Value& options) {
    base::assertMainThread();
    bool ok = application().launch(std::move(delegate), options);
    // Gives work already due a chance to run before the caller goes on, without asking for any
    // time to pass.
    advance(0);
    return ok;
}

// A virtual clock is stepped forward at once; without one the main run loop really runs for that
// long. A negative time counts as zero.
void HeadlessHost::advance(double seconds) {
    base::assertMainThread();
    if (clock_) {
        clock_->advance(std::max(0.0, seconds));
        return;
    }
    base::RunLoop::main().runUntil(base::Clock::now() + std::max(0.0, seconds));
}

// ---- touches ----

void HeadlessHost::touchDown(const std::vector<gfx::Point>& points) {
    base::assertMainThread();
    std::vector<ui::Application::TouchChange> changes;
    for (const auto& p : points) {
        Finger finger{nextFinger_++, p};
        fingers_.push_back(finger);
        changes.push_back({finger.identifier, ui::TouchPhase::Began, p});
    }
    deliver([&] { application().injectTouches(changes); });
}

void HeadlessHost::touchMove(const std::vector<gfx::Point>& points) {
    base::assertMainThread();
    std::vector<ui::Application::TouchChange> changes;
    // Points pair with fingers by position. With three fingers down and two points, the third
    // finger stays where it is; points beyond the last finger are ignored.
    for (size_t i = 0; i < fingers_.size() && i < points.size(); ++i) {
        fingers_[i].location = points[i];
        changes.push_back({fingers_[i].identifier, ui::TouchPhase::Moved, points[i]});
    }
    deliver([&] { application().injectTouches(changes); });
}

void HeadlessHost::touchUp() {
    base::assertMainThread();
    std::vector<ui::Application::TouchChange> changes;
    // Lifts every finger at its last recorded place, those from earlier touchDown calls too. The
    // list is emptied before delivery, so code run by the event finds no finger still down here.
    for (const auto& finger : fingers_) changes.push_back({finger.identifier, ui::TouchPhase::Ended, finger.location});
    fingers_.clear();
    deliver([&] { application().injectTouches(changes); });
}

bool HeadlessHost::tap(gfx::Point point) {
    base::assertMainThread();
    touchDown({point});
    // Read while the finger is down, since lifting it ends the touch.
    bool taken = application().activeTouchCount() > 0;
    advance(TapDuration);
    touchUp();
    return taken;
}

bool HeadlessHost::tap(const ui::ViewPtr& view) {
    base::assertMainThread();
    if (!view) return false;
    touchDown({screenPointOf(view)});
    // The finger just placed is the last in the list. Where it landed is settled before time
    // passes or the lift triggers an action, either of which may change the view tree. A hit on a
    // subview counts as a hit on the view.
    auto touch = application().activeTouch(fingers_.back().identifier);
    ui::ViewPtr hit = touch ? touch->view() : nullptr;
    bool landed = hit && hit->isDescendantOfView(view.get());
    advance(TapDuration);
    touchUp();
    return landed;
}

bool HeadlessHost::longPress(gfx::Point point, double duration) {
    base::assertMainThread();
    touchDown({point});
    bool taken = application().activeTouchCount() > 0;
    advance(duration);
    touchUp();
    return taken;
}

bool HeadlessHost::drag(gfx::Point from, gfx::Point to, double duration, int steps) {
    base::assertMainThread();
    // At least one step, which also keeps the divisions below from dividing by zero.
    steps = std::max(1, steps);
    touchDown({from});
    bool taken = application().activeTouchCount() > 0;
    double dt = duration / steps;
    // Time passes before each move, and the last step has t = 1, so the finger ends exactly on the
    // target. No time passes between that move and the lift, so the finger leaves the screen still
    // in motion.
    for (int i = 1; i <= steps; ++i) {
        advance(dt);
        double t = static_cast<double>(i) / steps;
        touchMove({{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
    }
    touchUp();
    return taken;
}

// Six moves 0.025 seconds apart, quick enough to read as a flick.
bool HeadlessHost::swipe(gfx::Point from, gfx::Point to) { return drag(from, to, 0.15, 6); }

bool HeadlessHost::swipe(const ui::ViewPtr& view, unsigned direction) {
    base::assertMainThread();
    if (!view) return false;
    gfx::Point from = screenPointOf(view);
    double dx = 0;
    double dy = 0;
    // The directions are a bit mask and the later test wins on each axis: right with left gives
    // -100 across. One direction from each axis gives a diagonal, and no direction a stroke
    // without movement.
    if (direction & ui::SwipeGestureRecognizerDirectionRight) dx = 100;
    if (direction & ui::SwipeGestureRecognizerDirectionLeft) dx = -100;
    if (direction & ui::SwipeGestureRecognizerDirectionUp) dy = -100;
    if (direction & ui::SwipeGestureRecognizerDirectionDown) dy = 100;
    // The stroke runs in the view's own directions, whatever its transform.
    gfx::Point centre{view->bounds().midX(), view->bounds().midY()};
    gfx::Point end = view->convertPointToScreen({centre.x + dx, centre.y + dy});
    return swipe(from, end);
}

// ---- other input ----

bool HeadlessHost::typeText(const std::string& text) {
    base::assertMainThread();
    return deliver([&] { return application().injectText(text); });
}

bool HeadlessHost::deleteBackward() {
    base::assertMainThread();
    return deliver([&] { return application().injectDeleteBackward(); });
}

void HeadlessHost::shake() {
    base::assertMainThread();
    deliver([&] { application().injectMotion(ui::EventSubtype::MotionShake, true); });
    // Six hard swings of a tenth of a second each on x and y (units of gravity), then rest.
    for (int i = 0; i < 6; ++i) {
        // Swings alternate between 2.5 and -2.5, starting positive. Time advances after each, so
        // that readers of the accelerometer can see it; the whole shake lasts 0.6 seconds between
        // the motion's begin and end events.
        double s = i % 2 == 0 ? 2.5 : -2.5;
        if (accelerometer_) accelerometer_(s, s, -1);
        advance(0.1);
    }
    if (accelerometer_) accelerometer_(0, 0, -1);
    deliver([&] { application().injectMotion(ui::EventSubtype::MotionShake, false); });
}

void HeadlessHost::rotate(sys::DeviceOrientation orientation, double duration) {
    base::assertMainThread();
    deliver([&] { application().injectDeviceOrientation(orientation, duration); });
    // Lets the turn's own duration pass, so a caller goes on after the rotation rather than in the
    // middle of it.
    advance(duration);
}

void HeadlessHost::enterBackground() {
    base::assertMainThread();
    // The app leaves the active state before it goes to the background, and enterForeground
    // mirrors this order. Both steps are one task, so an exception from the first skips the
    // second.
    deliver([&] {
        application().resignActive();
        application().enterBackground();
    });
}

void HeadlessHost::enterForeground() {
    base::assertMainThread();
    deliver([&] {
        application().enterForeground();
        application().becomeActive();
    });
}

// ---- screen ----

gfx::ImagePtr HeadlessHost::snapshot(const ui::ScreenSnapshotOptions& options) const { return screenSnapshot(options); }

gfx::ImagePtr HeadlessHost::screenSnapshot(const ui::ScreenSnapshotOptions& options) {
    base::assertMainThread();
    auto image = ui::snapshotScreen(options);
    if (!image || !ui::Application::shared().isKeyboardVisible()) return image;
    // The keyboard is not part of the screen's image, so it is painted over a copy of the same
    // size and scale. With no image or no keyboard the first image is returned as it is.
    auto context = gfx::Context::makeBitmap(image->size(), image->scale(), options.opaque);
    context->drawImage(*image, gfx::Point{0, 0});
    drawSimulatedKeyboard(*context);
    return context->makeImage();
}

bool HeadlessHost::writeSnapshot(const std::string& path, base::ErrorPtr* error) const {
    base::assertMainThread();
    auto image = snapshot();
    if (!image) {
        if (error)
            *error = std::make_shared<base::Error>(
                "host", 1, base::Value{{base::LocalizedDescriptionKey, "The screen has no area."}});
        return false;
    }
    std::vector<std::uint8_t> png = image->quickPNGData();
    // Only a view of the encoded bytes, so the vector has to live until the write is done.
    std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    // A picture of the screen is not worth waiting for the disk; the rename still leaves no half of one.
    return base::FileManager::defaultManager()->writeAtomically(path, bytes, error, std::nullopt, false);
}

gfx::Point HeadlessHost::screenPointOf(const ui::ViewPtr& view) {
    base::assertMainThread();
    if (!view) return {};
    // The centre is taken from the bounds and then converted, so the view's transform and those of
    // its ancestors count. A null view gives the origin.
    gfx::Rect b = view->bounds();
    return view->convertPointToScreen({b.midX(), b.midY()});
}

}  // namespace host
