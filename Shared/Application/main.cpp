// Placeholder entry of the console app until its start-up lands: one screen that says what the
// build holds, shown in a window or headless through the runner.
#include "Platform/Graphics/Font.h"
#include "Platform/Host/Run.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

namespace {

class PlaceholderScreen : public ui::ViewController {
public:
    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::whiteColor());
        gfx::Rect bounds = view()->bounds();
        auto title = ui::Label::make({20, 60, bounds.size.width - 40, 40});
        title->setFont(gfx::Font::boldSystemFont(26));
        title->setText("myVKO");
        title->setAccessibilityLabel("myVKO");
        view()->addSubview(title);
        auto note = ui::Label::make({20, 110, bounds.size.width - 40, 0});
        note->setFont(gfx::Font::systemFont(16));
        note->setNumberOfLines(0);
        note->setText(
            "The console app is not built yet. This build holds the platform layer (foundation, services, "
            "graphics, UI kit, headless and desktop hosts), the feedback SDK's core and UI groundwork, and this "
            "app's appliance data core (REST client, store, demo data).");
        // As tall as its lines at this width, so it starts right under the title.
        note->setFrame({20, 110, bounds.size.width - 40, note->sizeThatFits({bounds.size.width - 40, 10000}).height});
        view()->addSubview(note);
    }
};

class PlaceholderApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = ui::Window::make(ui::Screen::mainScreen()->bounds());
        window_->setRootViewController(std::make_shared<PlaceholderScreen>());
        window_->makeKeyAndVisible();
        return true;
    }
    ui::WindowPtr window() const override { return window_; }

private:
    ui::WindowPtr window_;
};

}  // namespace

int main(int argc, char** argv) { return host::runApplication(argc, argv, std::make_shared<PlaceholderApp>()); }
