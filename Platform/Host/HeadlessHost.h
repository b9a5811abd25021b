#pragma once
// The headless host: runs an app delegate without a display, on a virtual clock (time moves only
// when the host lets it) or the real one, drives touches, gestures, text, shakes and rotations at
// screen points or at views, and draws the screen into images and PNG files. Tests of screens and
// the `--headless` mode of the programs use it. Main thread only; one host at a time.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    // The device the app runs on (the default: a 320 x 568 phone at scale 2).
    sys::DeviceProfile profile;
    // Time moves only through advance(); with false the real clock runs.
    bool virtualClock = true;
};

class HeadlessHost {
public:
    // Chooses the device and starts a fresh application state (no windows, no delegate).
    explicit HeadlessHost(HostOptions options = {});
    // Forgets the app and restores the default device; the virtual clock goes.
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Launches the app: the delegate's didFinishLaunching, then becoming active; then runs the
    // run loop once so that launch work queued for the next pass is done.
    bool launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const base::Value& options = base::Value::object());
    ui::Application& application() const { return ui::Application::shared(); }
    // None on the real clock.
    base::VirtualClock* virtualClock() const { return clock_.get(); }

    // Lets `seconds` pass: the virtual clock advances (timers, animations and delayed work run in
    // order) or the main run loop runs for that long. advance(0) runs what is due.
    void advance(double seconds);

    // ---- touches ----
    static constexpr double TapDuration = 0.05;
    // A touch down and up at a screen point; false when no window took it.
    bool tap(gfx::Point point);
    // A tap at the centre of the view; false when the touch landed outside the view and its
    // subviews (something covers it, or it is off screen).
    bool tap(const ui::ViewPtr& view);
    // A touch held in place.
    bool longPress(gfx::Point point, double duration = 1.0);
    // A touch moved in even steps from one point to another over the duration.
    bool drag(gfx::Point from, gfx::Point to, double duration = 0.3, int steps = 10);
    // A quick stroke (0.15 s).
    bool swipe(gfx::Point from, gfx::Point to);
    // A quick stroke of 100 points from the view's centre in one direction (a swipe direction bit).
    bool swipe(const ui::ViewPtr& view, unsigned direction);
    // Fingers for gestures of several touches: each call is one event; the points stand for the
    // fingers in order (down adds fingers, move moves all that are down, up lifts all).
    void touchDown(const std::vector<gfx::Point>& points);
    void touchMove(const std::vector<gfx::Point>& points);
    void touchUp();
    size_t fingersDown() const { return fingers_.size(); }

    // ---- other input ----
    // Text for the first responder; false when none takes text.
    bool typeText(const std::string& text);
    bool deleteBackward();
    // A shake: the motion begins, the accelerometer swings hard on two axes for 0.6 s (samples
    // go to the sink: the device's accelerometer unless replaced; none drops them), the motion ends.
    void shake();
    using AccelerometerSink = std::function<void(double x, double y, double z)>;
    void setAccelerometerSink(AccelerometerSink sink) { accelerometer_ = std::move(sink); }
    // The device turned; the interface follows when the app allows it, and the rotation's
    // animation is let run to its end.
    void rotate(sys::DeviceOrientation orientation, double duration = 0.4);
    void enterBackground();
    void enterForeground();

    // ---- screen ----
    // The screen as shown now (opaque, at the screen's scale), with a plain keyboard drawn where
    // the simulated one is up.
    gfx::ImagePtr snapshot(const ui::ScreenSnapshotOptions& options = {}) const;
    // The same without a host (for pictures of screens set up by hand).
    static gfx::ImagePtr screenSnapshot(const ui::ScreenSnapshotOptions& options = {});
    bool writeSnapshot(const std::string& path, base::ErrorPtr* error = nullptr) const;
    // The centre of the view in screen coordinates.
    static gfx::Point screenPointOf(const ui::ViewPtr& view);

private:
    struct Finger {
        int identifier;
        gfx::Point location;
    };

    std::unique_ptr<base::VirtualClock> clock_;
    std::vector<Finger> fingers_;
    int nextFinger_ = 1;
    AccelerometerSink accelerometer_;
};

}  // namespace host
