#include "Platform/Host/DesktopHost.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"

#include <SDL.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

extern char** environ;

namespace host {

namespace {

constexpr int kMouseFinger = 1;
constexpr double kFrameInterval = 1.0 / 30.0;

base::ErrorPtr sdlError(const char* what) {
    return base::Error::make("host", 2, {{base::LocalizedDescriptionKey, std::string(what) + ": " + SDL_GetError()}});
}

}  // namespace

DesktopHost::DesktopHost(DesktopOptions options) : options_(std::move(options)) {
    sys::setCurrentDeviceProfile(options_.profile);
    ui::Application& app = ui::Application::shared();
    app.reset();
    app.setURLOpener(&DesktopHost::openWithDesktop);
}

DesktopHost::~DesktopHost() {
    if (frameTimer_) frameTimer_->invalidate();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ui::Application::shared().reset();
    sys::resetCurrentDeviceProfile();
}

bool DesktopHost::open(base::ErrorPtr* error) {
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = sdlError("SDL_InitSubSystem");
        return false;
    }
    sdlStarted_ = true;
    // SDL falls back to drivers without a screen; a person sees nothing there, so unless asked
    // for by name they count as no display.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        if (error) *error = base::Error::make("host", 3, {{base::LocalizedDescriptionKey, "SDL found only its " + driver + " driver, which shows nothing"}});
        return false;
    }
    gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    double zoom = options_.zoom > 0 ? options_.zoom : 1.0;
    int w = std::max(1, static_cast<int>(bounds.size.width * zoom + 0.5));
    int h = std::max(1, static_cast<int>(bounds.size.height * zoom + 0.5));
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                               SDL_WINDOW_SHOWN);
    if (!window_) {
        if (error) *error = sdlError("SDL_CreateWindow");
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (error) *error = sdlError("SDL_CreateRenderer");
        return false;
    }
    SDL_StartTextInput();
    return true;
}

bool DesktopHost::launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const base::Value& options) {
    bool ok = ui::Application::shared().launch(std::move(delegate), options);
    renderFrame();
    return ok;
}

gfx::Point DesktopHost::toPoints(int x, int y) const {
    int w = 1;
    int h = 1;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    return {x * bounds.size.width / std::max(1, w), y * bounds.size.height / std::max(1, h)};
}

void DesktopHost::handle(const SDL_Event& event) {
    ui::Application& app = ui::Application::shared();
    switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            app.injectTouches({{kMouseFinger, ui::TouchPhase::Began, toPoints(event.button.x, event.button.y)}});
            break;
        case SDL_MOUSEMOTION:
            if (!mouseDown_) break;
            app.injectTouches({{kMouseFinger, ui::TouchPhase::Moved, toPoints(event.motion.x, event.motion.y)}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            app.injectTouches({{kMouseFinger, ui::TouchPhase::Ended, toPoints(event.button.x, event.button.y)}});
            break;
        case SDL_TEXTINPUT: app.injectText(event.text.text); break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE) app.injectDeleteBackward();
            break;
        default: break;
    }
}

bool DesktopHost::pumpEvents() {
    if (!sdlStarted_) return !quit_;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    return !quit_;
}

void DesktopHost::renderFrame() {
    frame_ = ui::snapshotScreen();
    if (!frame_ || !renderer_) return;
    cairo_surface_t* surface = frame_->surface();
    cairo_surface_flush(surface);
    int w = frame_->pixelWidth();
    int h = frame_->pixelHeight();
    Uint32 format = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? SDL_PIXELFORMAT_RGB888
                                                                                  : SDL_PIXELFORMAT_ARGB8888;
    if (!texture_ || w != textureWidth_ || h != textureHeight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        textureWidth_ = w;
        textureHeight_ = h;
        if (!texture_) return;
    }
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

int DesktopHost::run() {
    quit_ = false;
    frameTimer_ = base::Timer::scheduled(kFrameInterval, true, [this](base::Timer&) {
        if (!pumpEvents()) {
            stop();
            return;
        }
        renderFrame();
    });
    base::RunLoop::main().run();
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_.reset();
    if (quit_) ui::Application::shared().terminate();
    return 0;
}

void DesktopHost::stop() { base::RunLoop::main().stop(); }

bool DesktopHost::openWithDesktop(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    bool allowed = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
    if (!allowed) {
        base::log(base::format("Not opening a URL of that kind on the desktop: %s", url));
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // The opener's exit is collected off the main thread.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace host
