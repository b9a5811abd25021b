#pragma once
// The desktop host: a real window (SDL2) that shows the composited screen and turns the mouse into
// touches (the left button is one finger) and typed text into text for the first responder. The
// app runs on the real clock in the main run loop; the window redraws about 30 times a second.
// URLs the app opens go to the desktop's opener as an argument vector, never through a shell.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace base {
class Timer;
}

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
    bool launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const base::Value& options = base::Value::object());
    // Runs the main run loop until the window is closed or stop() is called; answers the exit code.
    int run();
    void stop();

    // One pass of the window: pending window events become input; false once it was closed.
    bool pumpEvents();
    // Draws the screen into the window now.
    void renderFrame();
    // The last screen image shown.
    const gfx::ImagePtr& lastFrame() const { return frame_; }

    // The URL opener the desktop host installs: only web and mail addresses, handed to
    // "xdg-open" as its one argument.
    static bool openWithDesktop(const std::string& url);

private:
    void handle(const SDL_Event& event);
    gfx::Point toPoints(int x, int y) const;

    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool sdlStarted_ = false;
    bool quit_ = false;
    bool mouseDown_ = false;
    gfx::ImagePtr frame_;
    std::shared_ptr<base::Timer> frameTimer_;
};

}  // namespace host
