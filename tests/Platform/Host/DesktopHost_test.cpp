#include "Platform/Host/DesktopHost.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UIKit/Control.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// A desktop host on SDL's dummy video driver, one pixel a point.
host::DesktopOptions dummyDesktop() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    host::DesktopOptions options;
    options.profile.screenScale = 1;
    return options;
}

void openWindow(host::DesktopHost& desktop) {
    base::ErrorPtr error;
    ASSERT_TRUE(desktop.open(&error)) << (error ? error->description() : "");
}

class ButtonApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        window_->setBackgroundColor(gfx::Color::whiteColor());
        button = std::make_shared<ui::Control>(gfx::Rect(0, 0, 160, 100));
        button->setBackgroundColor(gfx::Color::redColor());
        button->addTarget(
            nullptr, [this](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
        window_->addSubview(button);
        window_->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<ui::Control> button;
    int presses = 0;

private:
    ui::WindowPtr window_;
};

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// The desktop host on SDL's display-less driver: a window exists, frames are drawn, and pushed
// mouse events arrive as touches.
TEST(HostDesktop, ShowsTheScreenAndTurnsClicksIntoTouches) {
    auto options = dummyDesktop();
    options.zoom = 2;
    host::DesktopHost desktop(options);
    ASSERT_NO_FATAL_FAILURE(openWindow(desktop));
    auto app = std::make_shared<ButtonApp>();
    ASSERT_TRUE(desktop.launch(app));
    ASSERT_TRUE(desktop.lastFrame());
    EXPECT_TRUE(graphics_testing::pixelIs(desktop.lastFrame(), 50, 50, gfx::Color::redColor()));
    EXPECT_TRUE(graphics_testing::pixelIs(desktop.lastFrame(), 250, 300, gfx::Color::whiteColor()));

    // Window pixels are two per point: (100, 100) is the point (50, 50), on the button.
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    pushMouse(SDL_MOUSEMOTION, 110, 110);
    pushMouse(SDL_MOUSEBUTTONUP, 110, 110);
    EXPECT_TRUE(desktop.pumpEvents());
    EXPECT_EQ(app->presses, 1);
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    pushMouse(SDL_MOUSEBUTTONUP, 500, 900);  // released off the button
    desktop.pumpEvents();
    EXPECT_EQ(app->presses, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(desktop.pumpEvents());
}

// A view that recognises swipes up and down, as a dial that a swipe up raises.
class DialApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        auto dial = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 568});
        for (unsigned direction : {ui::SwipeGestureRecognizerDirectionUp, ui::SwipeGestureRecognizerDirectionDown}) {
            auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
            swipe->setDirection(direction);
            swipe->addTarget(nullptr, [this, direction](ui::GestureRecognizer&) {
                value += direction == ui::SwipeGestureRecognizerDirectionUp ? 1 : -1;
            });
            dial->addGestureRecognizer(swipe);
        }
        window_->addSubview(dial);
        window_->makeKeyAndVisible();
        return true;
    }
    int value = 0;

private:
    ui::WindowPtr window_;
};

TEST(HostDesktop, TheWheelTurnsADialItsWay) {
    host::DesktopHost desktop(dummyDesktop());
    ASSERT_NO_FATAL_FAILURE(openWindow(desktop));
    auto app = std::make_shared<DialApp>();
    ASSERT_TRUE(desktop.launch(app));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 160;
    move.motion.y = 300;
    SDL_PushEvent(&move);
    auto wheel = [](int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = y;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
    };
    wheel(1);
    desktop.pumpEvents();
    EXPECT_EQ(app->value, 1) << "wheel up raises";
    wheel(-1);
    wheel(-1);
    desktop.pumpEvents();
    EXPECT_EQ(app->value, -1) << "wheel down lowers";
}

// The window opens on a thread of its own while the app launches on the main thread; the first
// frame is shown once the window is there, and an opening that failed fails the launch with its
// reason.
TEST(HostDesktop, OpensWhileTheAppLaunches) {
    struct Case {
        const char* what;
        const char* driver;
        bool opens;
    } cases[] = {
        {"a driver that opens", "dummy", true},
        {"a driver SDL does not have", "no-such-driver", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("SDL_VIDEODRIVER", c.driver, 1);
        host::DesktopOptions options;
        options.profile.screenScale = 1;
        host::DesktopHost desktop(options);
        base::ErrorPtr error;
        ASSERT_TRUE(desktop.openAhead(&error)) << (error ? error->description() : "");
        auto app = std::make_shared<ButtonApp>();
        EXPECT_EQ(desktop.launch(app), c.opens);
        EXPECT_TRUE(app->button) << "the app launched meanwhile";
        if (c.opens) {
            EXPECT_FALSE(desktop.openFailure());
            EXPECT_EQ(desktop.framesShown(), 1);
            EXPECT_TRUE(graphics_testing::pixelIs(desktop.lastFrame(), 50, 50, gfx::Color::redColor()));
        } else {
            ASSERT_TRUE(desktop.openFailure());
            EXPECT_NE(desktop.openFailure()->description().find("SDL_InitSubSystem"), std::string::npos)
                << desktop.openFailure()->description();
            EXPECT_EQ(desktop.framesShown(), 0);
        }
    }
}

// With no sound card and no sound server, opening the window says so in one line, and nothing
// probes for a card (whose library would fill stderr with its own errors).
TEST(HostDesktop, NoSoundOutputIsOneLine) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound cards";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER", "XDG_RUNTIME_DIR"}) {
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        unsetenv(name);
    }
    std::vector<std::string> logged;
    base::setLogHook([&](const std::string& line) { logged.push_back(line); });
    testing::internal::CaptureStderr();
    {
        host::DesktopHost desktop;
        base::ErrorPtr error;
        EXPECT_TRUE(desktop.open(&error)) << (error ? error->description() : "");
    }
    std::string err = testing::internal::GetCapturedStderr();
    base::setLogHook({});
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(err, "");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "No sound card or sound server found: sound is off.");
}

// SDL's stand-in for a sound card, asked for by name, is where the sound goes: the window says
// nothing of a missing device, and a sound plays (into nothing).
TEST(HostDesktop, ADummySoundDriverAskedForByNameIsTheDevice) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> logged;
    base::setLogHook([&](const std::string& line) { logged.push_back(line); });
    {
        host::DesktopHost desktop;
        base::ErrorPtr error;
        EXPECT_TRUE(desktop.open(&error)) << (error ? error->description() : "");
        const std::string wav = testing::TempDir() + "/desktop-host-click.wav";
        {
            // A tenth of a second of silence: 44-byte header, 8-bit mono at 8 kHz.
            std::string data(800, '\x80');
            auto le = [](std::uint32_t v, int bytes) {
                std::string out;
                for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
                return out;
            };
            std::string file = "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                               le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(data.size(), 4) + data;
            std::FILE* out = std::fopen(wav.c_str(), "wb");
            ASSERT_TRUE(out);
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
        EXPECT_TRUE(desktop.playSound(wav));
    }
    base::setLogHook({});
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    for (const auto& line : logged) EXPECT_EQ(line.find("No audio device"), std::string::npos) << line;
}

// A frame is drawn only after the view tree changed, and an idle pass draws and shows nothing.
TEST(HostDesktop, DrawsAFrameOnlyAfterAChange) {
    host::DesktopHost desktop(dummyDesktop());
    ASSERT_NO_FATAL_FAILURE(openWindow(desktop));
    auto app = std::make_shared<ButtonApp>();
    ASSERT_TRUE(desktop.launch(app));
    const int drawn = desktop.framesDrawn();
    const int shown = desktop.framesShown();
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(desktop.renderIfChanged()) << "idle pass " << pass;
    EXPECT_EQ(desktop.framesDrawn(), drawn);
    EXPECT_EQ(desktop.framesShown(), shown);

    app->button->setNeedsLayout();
    EXPECT_FALSE(desktop.renderIfChanged()) << "a layout that moves nothing draws nothing";
    app->button->setBackgroundColor(gfx::Color::blueColor());
    EXPECT_TRUE(desktop.renderIfChanged());
    EXPECT_EQ(desktop.framesDrawn(), drawn + 1);
    EXPECT_EQ(desktop.framesShown(), shown + 1);
    EXPECT_TRUE(graphics_testing::pixelIs(desktop.lastFrame(), 50, 50, gfx::Color::blueColor()));
    EXPECT_FALSE(desktop.renderIfChanged());
    EXPECT_EQ(desktop.framesDrawn(), drawn + 1);
}

// A screen that turns with the device, with a button at the interface's top left corner.
class TurningApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 768, 1024});
        auto controller = std::make_shared<ui::ViewController>();
        window_->setRootViewController(controller);
        controller->view()->setBackgroundColor(gfx::Color::whiteColor());
        button = std::make_shared<ui::Control>(gfx::Rect(0, 0, 100, 100));
        button->setBackgroundColor(gfx::Color::redColor());
        button->addTarget(
            nullptr, [this](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
        controller->view()->addSubview(button);
        window_->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<ui::Control> button;
    int presses = 0;

private:
    ui::WindowPtr window_;
};

// On a pad, F9 turns the device; the window turns with the interface and shows it upright, and
// clicks land where the window shows things.
TEST(HostDesktop, APadTurnedSidewaysGetsALandscapeWindow) {
    base::VirtualClock clock;
    auto options = dummyDesktop();
    options.profile.idiom = sys::UserInterfaceIdiom::Pad;
    options.profile.screenWidth = 768;
    options.profile.screenHeight = 1024;
    host::DesktopHost desktop(options);
    ASSERT_NO_FATAL_FAILURE(openWindow(desktop));
    auto app = std::make_shared<TurningApp>();
    ASSERT_TRUE(desktop.launch(app));
    SDL_Window* window = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    auto windowSize = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return std::to_string(w) + "x" + std::to_string(h);
    };
    // The colour the window shows at a window pixel.
    auto shownAt = [&](int x, int y) {
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        Uint32 pixel = 0;
        SDL_Rect rect{x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGB888, &pixel, 4);
        return pixel & 0xFFFFFF;
    };
    EXPECT_EQ(windowSize(), "768x1024");

    const struct {
        const char* turn;
        const char* size;
    } turns[] = {{"landscape left", "1024x768"},
                 {"upside down", "768x1024"},
                 {"landscape right", "1024x768"},
                 {"portrait", "768x1024"}};
    int presses = 0;
    for (const auto& turn : turns) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F9;
        SDL_PushEvent(&key);
        desktop.pumpEvents();
        clock.advance(2);
        desktop.renderIfChanged();
        EXPECT_EQ(windowSize(), turn.size) << turn.turn;
        EXPECT_EQ(shownAt(50, 50), 0xFF0000u) << turn.turn;
        EXPECT_EQ(shownAt(300, 300), 0xFFFFFFu) << turn.turn;
        pushMouse(SDL_MOUSEBUTTONDOWN, 50, 50);
        pushMouse(SDL_MOUSEBUTTONUP, 50, 50);
        desktop.pumpEvents();
        EXPECT_EQ(app->presses, ++presses) << turn.turn;
    }
}

// The desktop window's keyboard is the desktop's own: a field that takes the focus gets the
// keyboard's notifications with a frame of no height at the bottom, so nothing makes room for it;
// the headless host keeps the simulated on-screen keyboard.
TEST(HostDesktop, TheKeyboardIsAHardwareOneInTheWindowOnly) {
    struct Case {
        const char* host;
        double height;
    } cases[] = {{"desktop", 0}, {"headless", 216}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        base::VirtualClock clock;
        auto options = dummyDesktop();
        std::unique_ptr<host::DesktopHost> desktop;
        std::unique_ptr<host::HeadlessHost> headless;
        if (std::string(c.host) == "desktop") {
            desktop = std::make_unique<host::DesktopHost>(options);
        } else {
            headless = std::make_unique<host::HeadlessHost>(host::HostOptions{options.profile, false});
        }
        auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 10, 200, 30});
        window->addSubview(field);
        window->makeKeyAndVisible();
        std::vector<base::Value> shown;
        auto observer = std::make_shared<base::Object>();
        base::NotificationCenter::defaultCenter().addObserver(
            observer, [&](const base::Notification& note) { shown.push_back(note.userInfo()); },
            ui::KeyboardWillShowNotification);
        ASSERT_TRUE(field->becomeFirstResponder());
        ASSERT_EQ(shown.size(), 1u);
        auto frame = ui::rectFromValue(shown[0][ui::KeyboardFrameEndUserInfoKey]);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->height(), c.height);
        EXPECT_EQ(frame->maxY(), 568);
        EXPECT_EQ(ui::keyboardTakesRoom(shown[0]), c.height > 0);
        base::NotificationCenter::defaultCenter().removeObserver(observer.get());
        field->resignFirstResponder();
        window->setHidden(true);
    }
}

// On a desktop only minimising makes the app inactive: another window taking the focus leaves it
// active (a sound it plays goes on), and restoring the window brings it back.
TEST(HostDesktop, OnlyMinimisingMakesTheAppInactive) {
    host::DesktopHost desktop(dummyDesktop());
    ASSERT_NO_FATAL_FAILURE(openWindow(desktop));
    ASSERT_TRUE(desktop.launch(std::make_shared<ButtonApp>()));
    ui::Application& app = ui::Application::shared();
    ASSERT_EQ(app.applicationState(), base::ApplicationState::Active);
    const struct {
        const char* what;
        Uint8 event;
        base::ApplicationState state;
    } steps[] = {
        {"another window takes the focus", SDL_WINDOWEVENT_FOCUS_LOST, base::ApplicationState::Active},
        {"the focus comes back", SDL_WINDOWEVENT_FOCUS_GAINED, base::ApplicationState::Active},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, base::ApplicationState::Background},
        {"restored", SDL_WINDOWEVENT_RESTORED, base::ApplicationState::Active},
    };
    for (const auto& step : steps) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = step.event;
        SDL_PushEvent(&event);
        desktop.pumpEvents();
        EXPECT_EQ(app.applicationState(), step.state) << step.what;
    }
}

TEST(HostDesktop, OpensOnlyWebAndMailAddresses) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "custom-scheme://x", "ftp://example.test/"}) {
        EXPECT_FALSE(host::DesktopHost::openWithDesktop(url)) << url;
    }
}

}  // namespace
