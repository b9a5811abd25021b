#pragma once
// Shared by the UI tests: a headless host on a virtual clock with a 320 x 568 screen at scale 1
// (one pixel per point, so pixel checks read plainly), windows made for the test, and recorders.

#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ViewController.h"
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

// A 768 x 1024 pad at scale 1.
inline host::HostOptions padScreenAtScaleOne() {
    host::HostOptions options = screenAtScaleOne();
    options.profile.idiom = sys::UserInterfaceIdiom::Pad;
    options.profile.screenWidth = 768;
    options.profile.screenHeight = 1024;
    return options;
}

class UIKitTest : public ::testing::Test {
protected:
    UIKitTest() : host(screenAtScaleOne()) {}
    explicit UIKitTest(host::HostOptions options) : host(std::move(options)) {}

    // A visible window, kept until the test ends.
    ui::WindowPtr makeWindow(gfx::Rect frame = {0, 0, 320, 568}, ui::WindowLevel level = ui::WindowLevelNormal,
                             std::optional<gfx::Color> background = gfx::Color::whiteColor()) {
        auto window = std::make_shared<ui::Window>(frame);
        window->setWindowLevel(level);
        window->setBackgroundColor(background);
        window->setHidden(false);
        windows.push_back(window);
        return window;
    }

    static ui::ViewPtr makeView(gfx::Rect frame, std::optional<gfx::Color> background = std::nullopt) {
        auto view = std::make_shared<ui::View>(frame);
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

// A controller that writes its appearance calls, with its name, into a shared log.
class AppearanceLogger : public ui::ViewController {
public:
    AppearanceLogger(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void viewWillAppear(bool) override { log_->push_back(name_ + " will appear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + " did disappear"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// The first visible button (depth first, last windows first) whose title is the text, none when
// there is none.
inline std::shared_ptr<ui::Button> findButton(const ui::ViewPtr& root, const std::string& title) {
    if (!root || root->isHidden()) return nullptr;
    if (auto button = std::dynamic_pointer_cast<ui::Button>(root); button && button->currentTitle() == title) {
        return button;
    }
    for (auto& sub : root->subviews()) {
        if (auto found = findButton(sub, title)) return found;
    }
    return nullptr;
}

inline std::shared_ptr<ui::Button> findButton(const std::string& title) {
    auto windows = ui::Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if (auto found = findButton(*it, title)) return found;
    }
    return nullptr;
}

// Taps the button with that title where it shows on screen; false when there is none or the tap
// did not land on it.
inline bool tapButton(host::HeadlessHost& host, const std::string& title) {
    auto button = findButton(title);
    return button && host.tap(button);
}

}  // namespace uikit_testing
