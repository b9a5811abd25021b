#pragma once
// The desktop host: a real window (SDL2) of the device's size in points (times the zoom; on a HiDPI
// display the drawable shows the screen at its scale) that turns the mouse into one finger (press,
// drag, release), the wheel into scrolling (or one swipe over a view with a swipe recogniser),
// typed text and editing keys into input for the first responder (a hardware keyboard: nothing
// comes up on screen, and the keyboard notifications tell of no height), a drag with the right button
// into two fingers mirrored across the window's middle (a double slide up both bottom corners),
// F8 into a shake (the motion event and the accelerometer's swings, as the headless host's) and,
// on a pad, F9 into a quarter turn. Minimising, restoring and closing the window move the app
// through its life cycle (another window taking the focus leaves it active); SIGTERM ends it as a close does. The app
// runs on the real clock in the main run loop, which sleeps until a window event, a timer or a post: after work that
// changed the view tree the pixels that changed are drawn again, and about 60 times a second while animations run; an
// idle window draws nothing. Frames go through SDL's software renderer. Sound plays through SDL2_mixer; without an
// audio device it is silent. URLs the app opens go to the desktop's opener as an argument vector, never through a
// shell.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/FrameRenderer.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct Mix_Chunk;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace sys::sdl {
struct Functions;
}  // namespace sys::sdl

namespace base {
class Timer;
class RunLoopSource;
}  // namespace base

namespace host {

struct DesktopOptions {
    sys::DeviceProfile profile;
    std::string title = "Orvenda";
    // Window pixels per point.
    double zoom = 1.0;
};

class DesktopHost {
public:
    explicit DesktopHost(DesktopOptions options = {});
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Opens the window; false (with an error) when the display cannot be used.
    bool open(base::ErrorPtr* error = nullptr);
    // Begins opening it: false (with an error) only when there is no display to ask for. SDL is
    // loaded and started, and the window made, on a thread of its own while the app launches;
    // launch() waits for it before it shows the first frame, and fails where opening failed.
    bool openAhead(base::ErrorPtr* error = nullptr);
    // Waits for an opening begun; false (with its error) when it failed.
    bool finishOpening(base::ErrorPtr* error = nullptr);
    // Why the opening failed; none while it has not.
    base::ErrorPtr openFailure() const { return openFailure_; }
    bool launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const base::Value& options = base::Value::object());
    // Runs the main run loop until the window is closed or stop() is called; answers the exit code.
    int run();
    void stop();
    // Brings the window to the front (a second start of the program asked for it).
    void raise();

    // One pass of the window: pending window events become input; false once it was closed.
    bool pumpEvents();
    // Draws the whole screen into the window now.
    void renderFrame();
    // After a change to the view tree (layout, drawing, animation, a layer's values, a window),
    // draws again the pixels that changed and shows them; true when it did. Without a change it
    // draws nothing.
    bool renderIfChanged();
    // The last screen image shown, how many were shown and how many drawn.
    gfx::ImagePtr lastFrame() const { return frames_.frame(); }
    int framesShown() const { return framesShown_; }
    int framesDrawn() const { return frames_.framesDrawn(); }
    // The window's size in window units (the screen's points times the zoom, turned with the
    // interface where the screen stays portrait).
    gfx::Size windowSize() const;
    // Whether any layer of a visible window is animating.
    static bool animationsRunning();

    // Plays a sound file once (WAV, OGG and the like); false when it cannot be read or there is
    // no audio device.
    bool playSound(const std::string& path);

    // The URL opener the desktop host installs: only web and mail addresses, handed to
    // "xdg-open" as its one argument.
    static bool openWithDesktop(const std::string& url);

private:
    void handle(const SDL_Event& event);
    void handleWindowEvent(int event);
    void handleKey(const SDL_Event& event);
    void scroll(int notchesX, int notchesY);
    void shake();
    // The finger under the pointer and its mirror image across the window's vertical middle.
    void injectTwoFingers(ui::TouchPhase phase, int x, int y);
    void becomeActive();
    void resignActive();
    gfx::Point toPoints(int x, int y) const;
    // The interface's size in points, and the turn (degrees clockwise) that shows the screen
    // image upright: a pad turned sideways is shown in a landscape window.
    gfx::Size interfaceSize() const;
    double displayTurn() const;
    void fitWindowToInterface();
    // Draws the whole screen into the frame buffer, without showing it; answers the areas drawn.
    std::vector<gfx::Rect> drawWholeFrame();
    void present(const std::vector<gfx::Rect>& areas);
    void idle();
    void startWatcher();
    void stopWatcher();
    // All of the window's opening after the first checks, on the opening thread.
    bool openOnThisThread(gfx::Size size, base::ErrorPtr* error);

    DesktopOptions options_;
    // SDL, loaded when the window opens.
    const sys::sdl::Functions* sdl_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool sdlStarted_ = false;
    bool quit_ = false;
    bool mouseDown_ = false;
    ui::FrameRenderer frames_;
    // The view tree's change count when the screen was last drawn.
    std::uint64_t drawnChanges_ = 0;
    std::shared_ptr<base::Timer> frameTimer_;
    std::shared_ptr<base::Timer> shakeTimer_;
    int shakeSwings_ = 0;
    bool twoFingersDown_ = false;
    int framesShown_ = 0;
    long eventsHandled_ = 0;
    bool exposed_ = false;
    gfx::Point pointer_;
    bool audio_ = false;
    // The sounds played, by channel, until the next sound or the end frees those that ended.
    std::vector<std::pair<int, Mix_Chunk*>> sounds_;
    // The window system's events and SIGTERM wake the main run loop through this source.
    std::shared_ptr<base::RunLoopSource> wakeSource_;
    std::uint64_t idleObserver_ = 0;
    std::thread watcher_;
    // The opening thread, while the window is being opened; what it found when it failed.
    std::thread opener_;
    std::shared_future<void> opened_;
    base::ErrorPtr openFailure_;
    // What the opening has to say, said once it is over.
    std::vector<std::string> openingLog_;
    int stopPipe_[2] = {-1, -1};
    std::atomic<bool> pumped_{true};
};

}  // namespace host
