#include "Platform/Host/DesktopHost.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/Mixer.h"
#include "Platform/Services/MotionManager.h"
#include "Platform/Services/SDLLibrary.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"

#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/Window.h"

#include <SDL.h>
#include <SDL_mixer.h>
// The window's X connection, whose socket tells the event watcher that input is waiting.
#ifndef SDL_VIDEO_DRIVER_X11
#define SDL_VIDEO_DRIVER_X11
#endif
#include <SDL_syswm.h>
// X11's None would stand for the platform's enumerators of that name in the files built after this one.
#undef None
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pango/pango.h>
#include <spawn.h>
#include <unicode/uloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>

extern char** environ;

namespace host {

namespace {

constexpr int MouseFinger = 1;
constexpr double FrameInterval = 1.0 / 60.0;
// With no socket to watch (drivers other than X11), events are fetched this often.
constexpr double PollInterval = 1.0 / 60.0;
constexpr double ScrollPerNotch = 40.0;

// SIGTERM writes here; the event watcher turns it into a close on the main thread.
int gSignalPipe[2] = {-1, -1};
std::atomic<bool> gTerminateRequested{false};

void onTerminateSignal(int) {
    gTerminateRequested.store(true);
    if (gSignalPipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto n = write(gSignalPipe[1], &byte, 1);
    }
}

bool anyLayerAnimating(const ui::Layer& layer) {
    if (layer.hasAnimations()) return true;
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer && anyLayerAnimating(*sublayer)) return true;
    }
    return false;
}

// The program's icon (AppIcon.png of its bundle) on the window, for the task bar and the window
// switcher; SDL wants straight alpha, cairo keeps it premultiplied.
void setWindowIcon(const sys::sdl::Functions* sdl, SDL_Window* window) {
    auto path = base::Bundle::mainBundle()->pathForResource("AppIcon", "png");
    auto image = path ? gfx::Image::fromFile(*path) : nullptr;
    cairo_surface_t* surface = image ? image->surface() : nullptr;
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return;
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = row[x], alpha = pixel >> 24;
            auto straight = [&](int shift) {
                std::uint32_t channel = (pixel >> shift) & 0xFF;
                return (alpha ? std::min<std::uint32_t>(255, channel * 255 / alpha) : 0) << shift;
            };
            pixels[static_cast<size_t>(y) * width + x] = alpha << 24 | straight(16) | straight(8) | straight(0);
        }
    }
    SDL_Surface* icon =
        sdl->CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    sdl->SetWindowIcon(window, icon);
    sdl->FreeSurface(icon);
}

base::ErrorPtr sdlError(const sys::sdl::Functions* sdl, const char* what) {
    return std::make_shared<base::Error>(
        "host", 2, base::Value{{base::LocalizedDescriptionKey, std::string(what) + ": " + sdl->GetError()}});
}

}  // namespace

DesktopHost::DesktopHost(DesktopOptions options) : options_(std::move(options)) {
    sys::setCurrentDeviceProfile(options_.profile);
    ui::Application& app = ui::Application::shared();
    app.reset();
    app.setURLOpener(&DesktopHost::openWithDesktop);
    // Typing is the desktop's own keyboard: nothing comes up over the screen.
    app.setHardwareKeyboard(true);
}

DesktopHost::~DesktopHost() {
    finishOpening();
    stopWatcher();
    if (frameTimer_) frameTimer_->invalidate();
    if (shakeTimer_) shakeTimer_->invalidate();
    if (audio_) {
        const auto* mix = sys::mixer::loaded();
        mix->haltChannel(-1);
        for (const auto& sound : sounds_) mix->freeChunk(sound.second);
        mix->closeAudio();
        sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (texture_) sdl_->DestroyTexture(texture_);
    if (renderer_) sdl_->DestroyRenderer(renderer_);
    if (window_) sdl_->DestroyWindow(window_);
    if (sdlStarted_) sdl_->QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ui::Application::shared().reset();
    sys::resetCurrentDeviceProfile();
}

namespace {

// Whether SDL may find a sound output: a driver asked for by name, a sound server's socket or an
// ALSA card. Without any, ALSA's probe writes a screenful of errors to stderr before failing.
bool soundOutputMayExist() {
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    std::error_code error;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(runtime) / socket, error)) return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (entry.path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}

}  // namespace

bool DesktopHost::open(base::ErrorPtr* error) { return openAhead(error) && finishOpening(error); }

bool DesktopHost::openAhead(base::ErrorPtr* error) {
    if (window_ || opener_.joinable()) return true;
    // Without a display SDL's probes print lines of their own before failing; asked by name, it tries.
    auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        if (error)
            *error = std::make_shared<base::Error>(
                "host", 4, base::Value{{base::LocalizedDescriptionKey, "neither DISPLAY nor WAYLAND_DISPLAY is set"}});
        return false;
    }
    // Taken here: the app may turn the interface while the window is being made.
    const gfx::Size size = windowSize();
    // SDL sets the process's locale from the environment around its input method's start; this
    // thread, which goes on to launch the app meanwhile, keeps "C". The process's locale name is
    // read without a lock by the libraries that take their default language from it, once: they
    // read it now, before it changes under them (and frees the name they would be reading).
    base::useCLocaleOnCurrentThread();
    (void)uloc_getDefault();
    (void)pango_language_get_default();
    std::promise<void> opened;
    opened_ = opened.get_future().share();
    sys::mixer::setDeviceOpening(opened_);
    openFailure_ = nullptr;
    opener_ = std::thread([this, size, opened = std::move(opened)]() mutable {
        base::setSystemNameOfCurrentThread("window-opener");
        base::useCLocaleOnCurrentThread();
        base::useAlternateSignalStackOnCurrentThread();
        base::ErrorPtr failure;
        if (!openOnThisThread(size, &failure))
            openFailure_ =
                failure ? failure
                        : std::make_shared<base::Error>(
                              "host", 2, base::Value{{base::LocalizedDescriptionKey, "the window did not open"}});
        opened.set_value();
    });
    return true;
}

bool DesktopHost::finishOpening(base::ErrorPtr* error) {
    if (opener_.joinable()) opener_.join();
    // Said here, on the thread that waited: the log may reach the app, which was launching.
    for (const auto& line : openingLog_) base::log(line);
    openingLog_.clear();
    if (openFailure_ && error) *error = openFailure_;
    return !openFailure_;
}

bool DesktopHost::openOnThisThread(gfx::Size size, base::ErrorPtr* error) {
    sdl_ = sys::sdl::load();
    if (!sdl_) {
        if (error)
            *error = std::make_shared<base::Error>(
                "host", 5, base::Value{{base::LocalizedDescriptionKey, "cannot load SDL2: " + sys::sdl::loadError()}});
        return false;
    }
    if (sdl_->InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = sdlError(sdl_, "SDL_InitSubSystem");
        return false;
    }
    sdlStarted_ = true;
    // SDL falls back to drivers without a screen; a person sees nothing there, so unless asked
    // for by name they count as no display.
    std::string driver = sdl_->GetCurrentVideoDriver() ? sdl_->GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        if (error)
            *error = std::make_shared<base::Error>(
                "host", 3,
                base::Value{
                    {base::LocalizedDescriptionKey, "SDL found only its " + driver + " driver, which shows nothing"}});
        return false;
    }
    int w = std::max(1, static_cast<int>(size.width + 0.5));
    int h = std::max(1, static_cast<int>(size.height + 0.5));
    // On a HiDPI display the drawable has more pixels than the window; the screen image (at the
    // device's scale) is scaled smoothly into it.
    sdl_->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    window_ = sdl_->CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                 SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        if (error) *error = sdlError(sdl_, "SDL_CreateWindow");
        return false;
    }
    setWindowIcon(sdl_, window_);
    // Frames change a few pixels at a time and are drawn by cairo: SDL's software renderer shows
    // them, without an OpenGL driver (which, without a graphics card, renders in software anyway,
    // at many times the cost) and without one for the window's framebuffer.
    sdl_->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = sdl_->CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (error) *error = sdlError(sdl_, "SDL_CreateRenderer");
        return false;
    }
    sdl_->StartTextInput();
    if (!soundOutputMayExist()) {
        openingLog_.push_back("No sound card or sound server found: sound is off.");
        return true;
    }
    // SDL's stand-ins for a sound card (a file, nothing) are no audio device, unless asked for by
    // name: then sound goes where it was asked to.
    const char* audioDriver = sdl_->InitSubSystem(SDL_INIT_AUDIO) == 0 ? sdl_->GetCurrentAudioDriver() : nullptr;
    std::string audioName = audioDriver ? audioDriver : "";
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    const bool standIn = (audioName == "disk" || audioName == "dummy") && !(asked && audioName == asked);
    const sys::mixer::Functions* mix = nullptr;
    if (!audioName.empty() && !standIn && (mix = sys::mixer::load()) &&
        mix->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
        audio_ = true;
    } else {
        openingLog_.push_back(base::format("No audio device (%s): sound is off.", audioName.empty() || standIn
                                                                                      ? std::string("none found")
                                                                                      : std::string(sdl_->GetError())));
        sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }
    return true;
}

bool DesktopHost::playSound(const std::string& path) {
    if (opened_.valid()) opened_.wait();
    if (!audio_) return false;
    const auto* mix = sys::mixer::loaded();
    // Sounds that have ended are freed here, on the main thread: the mixer's own end callback runs
    // on its audio thread, where no mixer call may be made (freeing there ended the sound again,
    // and again).
    std::erase_if(sounds_, [mix](const std::pair<int, Mix_Chunk*>& sound) {
        if (mix->playing(sound.first) && mix->getChunk(sound.first) == sound.second) return false;
        mix->freeChunk(sound.second);
        return true;
    });
    Mix_Chunk* chunk = mix->loadWAV(sdl_->RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk) return false;
    int channel = mix->playChannel(-1, chunk, 0, -1);
    if (channel < 0) {
        mix->freeChunk(chunk);
        return false;
    }
    sounds_.emplace_back(channel, chunk);
    return true;
}

bool DesktopHost::launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const base::Value& options) {
    bool ok = ui::Application::shared().launch(std::move(delegate), options);
    // The first frame is drawn while SDL may still be starting, and shown once the window is there.
    std::vector<gfx::Rect> areas = drawWholeFrame();
    if (!finishOpening()) return false;
    present(areas);
    return ok;
}

gfx::Size DesktopHost::interfaceSize() const {
    auto screen = ui::Screen::mainScreen();
    if (screen->boundsFollowInterfaceOrientation()) return screen->bounds().size;
    gfx::Size fixed = screen->fixedBounds().size;
    if (ui::isLandscape(ui::Application::shared().statusBarOrientation())) return {fixed.height, fixed.width};
    return fixed;
}

double DesktopHost::displayTurn() const {
    auto screen = ui::Screen::mainScreen();
    if (screen->boundsFollowInterfaceOrientation()) return 0;
    // The screen image is in the portrait space; the window shows the interface's.
    gfx::AffineTransform toInterface =
        screen->interfaceToFixed(ui::Application::shared().statusBarOrientation()).inverted();
    return std::round(std::atan2(toInterface.b, toInterface.a) * 180 / M_PI);
}

gfx::Size DesktopHost::windowSize() const {
    double zoom = options_.zoom > 0 ? options_.zoom : 1.0;
    gfx::Size size = interfaceSize();
    return {std::round(size.width * zoom), std::round(size.height * zoom)};
}

void DesktopHost::fitWindowToInterface() {
    if (!window_) return;
    gfx::Size wanted = windowSize();
    int w = 0;
    int h = 0;
    sdl_->GetWindowSize(window_, &w, &h);
    if (w == static_cast<int>(wanted.width) && h == static_cast<int>(wanted.height)) return;
    sdl_->SetWindowSize(window_, static_cast<int>(wanted.width), static_cast<int>(wanted.height));
    exposed_ = true;
}

gfx::Point DesktopHost::toPoints(int x, int y) const {
    int w = 1;
    int h = 1;
    if (window_) sdl_->GetWindowSize(window_, &w, &h);
    gfx::Size size = interfaceSize();
    gfx::Point point{x * size.width / std::max(1, w), y * size.height / std::max(1, h)};
    auto screen = ui::Screen::mainScreen();
    return screen->boundsFollowInterfaceOrientation() ? point : screen->convertPointToFixedCoordinateSpace(point);
}

void DesktopHost::becomeActive() {
    ui::Application& app = ui::Application::shared();
    if (app.applicationState() == base::ApplicationState::Background) app.enterForeground();
    if (app.applicationState() != base::ApplicationState::Active) app.becomeActive();
}

void DesktopHost::resignActive() {
    ui::Application& app = ui::Application::shared();
    if (app.applicationState() == base::ApplicationState::Active) app.resignActive();
}

void DesktopHost::handleWindowEvent(int event) {
    ui::Application& app = ui::Application::shared();
    switch (event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        // On a desktop another window taking the focus leaves the app active (its sound plays on);
        // only minimising makes it inactive.
        case SDL_WINDOWEVENT_FOCUS_GAINED: becomeActive(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
            resignActive();
            if (app.applicationState() != base::ApplicationState::Background) app.enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED: becomeActive(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: exposed_ = true; break;
        default: break;
    }
}

void DesktopHost::handleKey(const SDL_Event& event) {
    ui::Application& app = ui::Application::shared();
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE: app.injectDeleteBackward(); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: app.injectText("\n"); break;
        case SDLK_TAB: app.injectText("\t"); break;
        case SDLK_F8:
            if (!event.key.repeat) shake();
            break;
        case SDLK_F9: {
            if (event.key.repeat || sys::currentDeviceProfile().idiom != sys::UserInterfaceIdiom::Pad) break;
            // A quarter turn clockwise: portrait, landscape left, upside down, landscape right.
            using O = sys::DeviceOrientation;
            O next = O::LandscapeLeft;
            switch (ui::Device::currentDevice()->orientation()) {
                case O::LandscapeLeft: next = O::PortraitUpsideDown; break;
                case O::PortraitUpsideDown: next = O::LandscapeRight; break;
                case O::LandscapeRight: next = O::Portrait; break;
                default: break;
            }
            app.injectDeviceOrientation(next);
            break;
        }
        default: break;
    }
}

void DesktopHost::shake() {
    if (shakeTimer_) return;
    ui::Application::shared().injectMotion(ui::EventSubtype::MotionShake, true);
    // Six hard swings a tenth of a second apart (units of gravity), then rest, as the headless
    // host's shake: the accelerometer is sampled over time, so the swings must be too.
    static const auto accelerometer = sys::MotionManager::deviceAccelerometerSink();
    shakeSwings_ = 1;
    accelerometer(2.5, 2.5, -1);
    shakeTimer_ = base::Timer::scheduled(0.1, true, [this](base::Timer& timer) {
        if (shakeSwings_ < 6) {
            const double s = shakeSwings_++ % 2 == 0 ? 2.5 : -2.5;
            accelerometer(s, s, -1);
            return;
        }
        accelerometer(0, 0, -1);
        timer.invalidate();
        shakeTimer_.reset();
        ui::Application::shared().injectMotion(ui::EventSubtype::MotionShake, false);
    });
}

void DesktopHost::injectTwoFingers(ui::TouchPhase phase, int x, int y) {
    int w = 0;
    int h = 0;
    if (window_) sdl_->GetWindowSize(window_, &w, &h);
    ui::Application::shared().injectTouches(
        {{MouseFinger + 2, phase, toPoints(x, y)}, {MouseFinger + 3, phase, toPoints(w - x, y)}});
}

void DesktopHost::scroll(int notchesX, int notchesY) {
    // The view under the pointer and its nearest ancestor that scrolls or recognises swipes.
    ui::ViewPtr hit;
    auto windows = ui::Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend() && !hit; ++it) {
        if ((*it)->isHidden()) continue;
        hit = (*it)->hitTest((*it)->convertPointFromScreen(pointer_), nullptr);
    }
    for (ui::ViewPtr view = hit; view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (!std::dynamic_pointer_cast<ui::SwipeGestureRecognizer>(recognizer)) continue;
            // One notch, one quick stroke. Sideways the wheel pulls the content the way a finger
            // would; up it strokes up, as it turns a dial (a swipe up raises a value).
            gfx::Point from = pointer_;
            gfx::Point to{from.x - notchesX * 100.0, from.y - notchesY * 100.0};
            ui::Application& app = ui::Application::shared();
            app.injectTouches({{MouseFinger + 1, ui::TouchPhase::Began, from}});
            for (int i = 1; i <= 6; ++i) {
                double t = i / 6.0;
                app.injectTouches({{MouseFinger + 1,
                                    ui::TouchPhase::Moved,
                                    {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}});
            }
            app.injectTouches({{MouseFinger + 1, ui::TouchPhase::Ended, to}});
            return;
        }
        if (auto scrollView = std::dynamic_pointer_cast<ui::ScrollView>(view)) {
            gfx::Point offset = scrollView->contentOffset();
            gfx::Size content = scrollView->contentSize();
            gfx::Size size = scrollView->bounds().size;
            double maxX = std::max(0.0, content.width - size.width);
            double maxY = std::max(0.0, content.height - size.height);
            offset.x = std::clamp(offset.x + notchesX * ScrollPerNotch, 0.0, maxX);
            offset.y = std::clamp(offset.y - notchesY * ScrollPerNotch, 0.0, maxY);
            scrollView->setContentOffset(offset);
            return;
        }
    }
}

void DesktopHost::handle(const SDL_Event& event) {
    ui::Application& app = ui::Application::shared();
    switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT: handleWindowEvent(event.window.event); break;
        case SDL_MOUSEBUTTONDOWN:
            pointer_ = toPoints(event.button.x, event.button.y);
            if (event.button.button == SDL_BUTTON_RIGHT && !twoFingersDown_ && !mouseDown_) {
                twoFingersDown_ = true;
                injectTwoFingers(ui::TouchPhase::Began, event.button.x, event.button.y);
            }
            if (event.button.button != SDL_BUTTON_LEFT || mouseDown_ || twoFingersDown_) break;
            mouseDown_ = true;
            app.injectTouches({{MouseFinger, ui::TouchPhase::Began, pointer_}});
            break;
        case SDL_MOUSEMOTION:
            pointer_ = toPoints(event.motion.x, event.motion.y);
            if (twoFingersDown_) injectTwoFingers(ui::TouchPhase::Moved, event.motion.x, event.motion.y);
            if (!mouseDown_) break;
            app.injectTouches({{MouseFinger, ui::TouchPhase::Moved, pointer_}});
            break;
        case SDL_MOUSEBUTTONUP:
            pointer_ = toPoints(event.button.x, event.button.y);
            if (event.button.button == SDL_BUTTON_RIGHT && twoFingersDown_) {
                twoFingersDown_ = false;
                injectTwoFingers(ui::TouchPhase::Ended, event.button.x, event.button.y);
            }
            if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            app.injectTouches({{MouseFinger, ui::TouchPhase::Ended, pointer_}});
            break;
        case SDL_MOUSEWHEEL: {
            int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            if (event.wheel.x || event.wheel.y) scroll(sign * event.wheel.x, sign * event.wheel.y);
            break;
        }
        case SDL_TEXTINPUT: app.injectText(event.text.text); break;
        case SDL_KEYDOWN: handleKey(event); break;
        default: break;
    }
}

bool DesktopHost::pumpEvents() {
    if (gTerminateRequested.exchange(false)) quit_ = true;
    if (!sdlStarted_) return !quit_;
    SDL_Event event;
    while (sdl_->PollEvent(&event)) {
        handle(event);
        ++eventsHandled_;
    }
    pumped_.store(true);
    return !quit_;
}

bool DesktopHost::animationsRunning() {
    for (const auto& window : ui::Application::shared().windows()) {
        if (!window->isHidden() && anyLayerAnimating(*window->layer())) return true;
    }
    return false;
}

std::vector<gfx::Rect> DesktopHost::drawWholeFrame() {
    frames_.invalidate();
    std::vector<gfx::Rect> areas = frames_.update();
    drawnChanges_ = ui::displayChangeCount();
    return areas;
}

void DesktopHost::renderFrame() { present(drawWholeFrame()); }

bool DesktopHost::renderIfChanged() {
    if (!exposed_ && drawnChanges_ == ui::displayChangeCount() && !animationsRunning()) return false;
    std::vector<gfx::Rect> areas = frames_.update();
    drawnChanges_ = ui::displayChangeCount();
    if (areas.empty() && !exposed_) return false;
    present(areas);
    return true;
}

// Copies the areas drawn into the window's texture and shows it (all of it after an exposure).
void DesktopHost::present(const std::vector<gfx::Rect>& areas) {
    const gfx::ContextPtr& frame = frames_.context();
    if (!frame || !renderer_) return;
    fitWindowToInterface();
    cairo_surface_t* surface = frame->targetSurface();
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<gfx::Rect> changed = areas;
    if (!texture_ || w != textureWidth_ || h != textureHeight_) {
        if (texture_) sdl_->DestroyTexture(texture_);
        // The frame is opaque (cairo's RGB24: 32 bits, the top byte unused).
        texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        textureWidth_ = w;
        textureHeight_ = h;
        if (!texture_) return;
        changed = {gfx::Rect(0, 0, w, h)};
    }
    for (const gfx::Rect& area : changed) {
        SDL_Rect rect{static_cast<int>(area.minX()), static_cast<int>(area.minY()), static_cast<int>(area.width()),
                      static_cast<int>(area.height())};
        sdl_->UpdateTexture(texture_, &rect,
                            pixels + static_cast<size_t>(rect.y) * stride + static_cast<size_t>(rect.x) * 4, stride);
    }
    sdl_->RenderClear(renderer_);
    const double turn = displayTurn();
    if (turn == 0) {
        sdl_->RenderCopy(renderer_, texture_, nullptr, nullptr);
    } else {
        // Turned about the middle of the window, the portrait image fills the landscape window.
        int ow = 0;
        int oh = 0;
        sdl_->GetRendererOutputSize(renderer_, &ow, &oh);
        const bool sideways = std::fmod(std::fabs(turn), 180.0) != 0;
        int dw = sideways ? oh : ow;
        int dh = sideways ? ow : oh;
        SDL_Rect destination{(ow - dw) / 2, (oh - dh) / 2, dw, dh};
        sdl_->RenderCopyEx(renderer_, texture_, nullptr, &destination, turn, nullptr, SDL_FLIP_NONE);
    }
    sdl_->RenderPresent(renderer_);
    ++framesShown_;
    exposed_ = false;
}

// Whenever the main run loop has run out of work: input first, then the screen if it changed,
// and another look in a frame's time while something moves.
void DesktopHost::idle() {
    if (!pumpEvents()) {
        stop();
        return;
    }
    // Drawing talks to the window system, which may queue input meanwhile; that input is handled
    // and drawn now, not at the next wake-up.
    for (int round = 0; round < 3; ++round) {
        renderIfChanged();
        long before = eventsHandled_;
        if (!pumpEvents()) {
            stop();
            return;
        }
        if (eventsHandled_ == before) break;
    }
    bool moving = animationsRunning();
    bool needsPolling = !watcher_.joinable() || stopPipe_[0] < 0;
    if ((moving || needsPolling) && !frameTimer_) {
        frameTimer_ = base::Timer::scheduled(moving ? FrameInterval : PollInterval, false,
                                             [this](base::Timer&) { frameTimer_.reset(); });
    }
}

void DesktopHost::startWatcher() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    int xfd = -1;
    if (window_ && sdl_->GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        xfd = ConnectionNumber(info.info.x11.display);
    if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) gSignalPipe[0] = gSignalPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        stopPipe_[0] = stopPipe_[1] = -1;
        return;
    }
    auto source = wakeSource_;
    int stopFd = stopPipe_[0];
    int signalFd = gSignalPipe[0];
    watcher_ = std::thread([this, source, xfd, stopFd, signalFd] {
        base::useCLocaleOnCurrentThread();
        base::useAlternateSignalStackOnCurrentThread();
        for (;;) {
            // Input already seen is left to the main thread before the socket is watched again.
            pollfd fds[3] = {{stopFd, POLLIN, 0}, {signalFd, POLLIN, 0}, {pumped_.load() ? xfd : -1, POLLIN, 0}};
            int ready = poll(fds, 3, pumped_.load() ? -1 : 5);
            if (ready < 0 && errno != EINTR) return;
            if (fds[0].revents) return;
            bool wake = false;
            if (fds[1].revents & POLLIN) {
                char bytes[16];
                while (read(signalFd, bytes, sizeof bytes) > 0) {}
                wake = true;
            }
            if (fds[2].revents & POLLIN) {
                pumped_.store(false);
                wake = true;
            }
            if (wake) {
                source->signal();
                base::RunLoop::main().wakeUp();
            }
        }
    });
}

void DesktopHost::stopWatcher() {
    if (stopPipe_[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto n = write(stopPipe_[1], &byte, 1);
    }
    if (watcher_.joinable()) watcher_.join();
    for (int& fd : stopPipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (wakeSource_) {
        wakeSource_->invalidate();
        base::RunLoop::main().removeSource(wakeSource_);
        wakeSource_.reset();
    }
    if (idleObserver_) base::RunLoop::main().removeObserver(idleObserver_);
    idleObserver_ = 0;
}

int DesktopHost::run() {
    quit_ = false;
    becomeActive();
    wakeSource_ = std::make_shared<base::RunLoopSource>([this] {
        if (!pumpEvents()) stop();
    });
    base::RunLoop::main().addSource(wakeSource_);
    idleObserver_ = base::RunLoop::main().addBeforeWaitingObserver([this] { idle(); });
    startWatcher();
    base::RunLoop::main().run();
    stopWatcher();
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_.reset();
    if (shakeTimer_) shakeTimer_->invalidate();
    shakeTimer_.reset();
    if (quit_) ui::Application::shared().terminate();
    return 0;
}

void DesktopHost::stop() { base::RunLoop::main().stop(); }

void DesktopHost::raise() {
    if (sdl_ && window_) sdl_->RaiseWindow(window_);
}

bool DesktopHost::openWithDesktop(const std::string& url) {
    const std::string lower = base::asciiLowercase(std::string_view(url).substr(0, 8));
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
    std::thread([pid] {
        base::useAlternateSignalStackOnCurrentThread();
        waitpid(pid, nullptr, 0);
    }).detach();
    return true;
}

}  // namespace host
