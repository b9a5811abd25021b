#pragma once
// Shared by the UI tests: a headless host on a virtual clock with a 320 x 568 screen at scale 1
// (one pixel per point, so pixel checks read plainly), windows made for the test, and recorders.

#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uikit_testing {

using graphics_testing::colorNear;
using graphics_testing::pixelIs;

inline host::HostOptions screenAtScaleOne() {
    host::HostOptions options;
    options.profile.screenScale = 1;
    return options;
}

class UIKitTest : public ::testing::Test {
protected:
    UIKitTest() : host(screenAtScaleOne()) {}
    explicit UIKitTest(host::HostOptions options) : host(std::move(options)) {}

    // A visible window, kept until the test ends.
    ui::WindowPtr makeWindow(gfx::Rect frame = {0, 0, 320, 568}, ui::WindowLevel level = ui::WindowLevelNormal,
                             std::optional<gfx::Color> background = gfx::Color::whiteColor()) {
        auto window = ui::Window::make(frame);
        window->setWindowLevel(level);
        window->setBackgroundColor(background);
        window->setHidden(false);
        windows.push_back(window);
        return window;
    }

    static ui::ViewPtr makeView(gfx::Rect frame, std::optional<gfx::Color> background = std::nullopt) {
        auto view = ui::View::make(frame);
        view->setBackgroundColor(background);
        return view;
    }

    void advance(double seconds) { host.advance(seconds); }

    host::HeadlessHost host;
    std::vector<ui::WindowPtr> windows;
};

// Records what an animation delegate hears, with the clock's time since the recorder was made.
class AnimationRecorder : public ui::AnimationDelegate {
public:
    void animationDidStart(ui::Animation&) override { events.push_back("start"); }
    void animationDidStop(ui::Animation&, bool finished) override {
        events.push_back(finished ? "stop finished" : "stop cut off");
    }
    std::vector<std::string> events;
};

}  // namespace uikit_testing
