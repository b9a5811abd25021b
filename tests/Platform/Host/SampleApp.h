/*
 * Builds a small screen whose controls turn input into text and colour that a test can read back.
 * `SingleScreenApp` creates the window and the screen at launch; the screen's root view comes from
 * `PhoneScreen`, and `SampleScreen` fills it once it has loaded. Button presses go through
 * `setCount`, while typing, gestures, shakes and turns write straight to a label. The views are
 * found either by accessibility label or through the screen's public members, which are null until
 * the view has loaded.
 */
#pragma once
// The hosts' sample app: one screen of a 320 x 568 phone with a panel that counts presses of "Add"
// (grey at none, green after), a "Reset" button, a "Name" text field whose text is greeted below,
// and a status line that says what the last swipe, long press, shake or turn was. Tests drive it
// through the headless and desktop hosts; `orvenda_sample` runs it as a program.

#include "Platform/Graphics/Font.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

#include <string>

namespace sample {

// Named so that a test can compare a snapshot's pixels with the same value the screen paints.
inline const gfx::Color PanelIdle = gfx::Color::rgb(0xB0B0B0);
inline const gfx::Color PanelCounted = gfx::Color::rgb(0x2E9E4F);

// A screen whose view is a white 320 x 568 phone screen; the hosts' test screens start from it.
class PhoneScreen : public ui::ViewController {
public:
    // Creates the root and hands it over with `setView`. `viewDidLoad` of a derived screen can
    // then add to `view()`.
    void loadView() override {
        auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 568});
        root->setBackgroundColor(gfx::Color::whiteColor());
        setView(root);
    }
};

class SampleScreen : public PhoneScreen {
public:
    void viewDidLoad() override {
        // The handlers below are stored in controls and recognizers that the screen itself holds.
        // A strong pointer in them would close a circle and keep the screen alive for ever, so
        // each one locks this weak pointer and does nothing if the screen is gone.
        auto weak = weakAs<SampleScreen>();
        panel = std::make_shared<ui::View>(gfx::Rect{0, 20, 320, 200});
        panel->setBackgroundColor(PanelIdle);
        panel->setAccessibilityLabel("Panel");
        view()->addSubview(panel);
        // The frame is relative to the panel, not the screen: the panel starts at y 20, so the
        // counter lies at 20 + 80 = 100. It is built by hand because `makeLabel` adds to the root
        // view.
        counter = std::make_shared<ui::Label>(gfx::Rect{20, 80, 280, 40});
        counter->setFont(gfx::Font::boldSystemFont(28));
        counter->setTextAlignment(gfx::TextAlignment::Center);
        counter->setAccessibilityLabel("Counter");
        panel->addSubview(counter);

        add = makeButton("Add", {20, 240, 130, 60}, gfx::Color::rgb(0x1F5FBF));
        add->addTarget(
            nullptr,
            [weak](ui::Control&, const ui::Event*) {
                if (auto self = weak.lock()) self->setCount(self->count + 1);
            },
            ui::ControlEventTouchUpInside);
        // Not kept in a member: the view tree holds the button, and nothing needs to reach it
        // later except by its label.
        auto reset = makeButton("Reset", {170, 240, 130, 60}, gfx::Color::rgb(0x8A3B3B));
        reset->addTarget(
            nullptr,
            [weak](ui::Control&, const ui::Event*) {
                if (auto self = weak.lock()) self->setCount(0);
            },
            ui::ControlEventTouchUpInside);

        name = std::make_shared<ui::TextField>(gfx::Rect{20, 320, 280, 40});
        name->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        name->setPlaceholder("Your name");
        name->setAccessibilityLabel("Name");
        // The greeting is rewritten from the field's whole text at each edit, so it stays blank
        // until the first one. After typing "Ada" it reads "Hello, Ada".
        name->addTarget(
            nullptr,
            [weak](ui::Control&, const ui::Event*) {
                if (auto self = weak.lock()) self->greeting->setText("Hello, " + self->name->text());
            },
            ui::ControlEventEditingChanged);
        view()->addSubview(name);
        greeting = makeLabel({20, 370, 280, 30}, "Greeting");
        status = makeLabel({20, 410, 280, 30}, "Status");

        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
        swipe->addTarget(nullptr, [weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->status->setText("Swiped left");
        });
        panel->addGestureRecognizer(swipe);
        // A long press reports several states as it goes on. Reacting to `Began` alone sets the
        // status once, while the finger is still down.
        auto hold = std::make_shared<ui::LongPressGestureRecognizer>();
        hold->addTarget(nullptr, [weak](ui::GestureRecognizer& g) {
            auto self = weak.lock();
            if (self && g.state() == ui::GestureRecognizerState::Began) self->status->setText("Held");
        });
        panel->addGestureRecognizer(hold);
        // Comes after the counter and the panel exist, since it writes to both. It gives the
        // screen its first state, "Taps: 0" on grey.
        setCount(0);
    }

    void motionEnded(ui::EventSubtype motion, const ui::Event*) override {
        if (motion == ui::EventSubtype::MotionShake) status->setText("Shaken");
    }

    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation) override { status->setText("Turned"); }

    // Keeps the number, the counter's text and the panel's colour in step. `count` is public for
    // reading; assigning it directly would leave the other two showing the old value.
    void setCount(int value) {
        count = value;
        counter->setText("Taps: " + std::to_string(count));
        panel->setBackgroundColor(count > 0 ? PanelCounted : PanelIdle);
    }

    int count = 0;
    ui::ViewPtr panel;
    std::shared_ptr<ui::Label> counter;
    std::shared_ptr<ui::Button> add;
    std::shared_ptr<ui::TextField> name;
    std::shared_ptr<ui::Label> greeting;
    std::shared_ptr<ui::Label> status;

private:
    // Places the button in `view()` as well as returning it, so it can be called only once the
    // root view is there. The title doubles as the accessibility label, which is what lets a tour
    // say `tap "Add"`.
    std::shared_ptr<ui::Button> makeButton(const std::string& title, const gfx::Rect& frame, const gfx::Color& colour) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setBackgroundColor(colour);
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
        button->setAccessibilityLabel(title);
        view()->addSubview(button);
        return button;
    }

    std::shared_ptr<ui::Label> makeLabel(const gfx::Rect& frame, const std::string& accessibility) {
        auto label = std::make_shared<ui::Label>(frame);
        label->setFont(gfx::Font::systemFont(17));
        label->setAccessibilityLabel(accessibility);
        view()->addSubview(label);
        return label;
    }
};

// An app of one phone-sized window whose root is the given screen.
template <class Screen>
class SingleScreenApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        // The screen is made at launch and not with the app, so `screen` is null until then. It
        // becomes the window's root before the window is shown, so the first frame already has
        // content.
        screen = std::make_shared<Screen>();
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return true;
    }
    ui::WindowPtr window() const override { return window_; }
    std::shared_ptr<Screen> screen;

private:
    ui::WindowPtr window_;
};

using SampleApp = SingleScreenApp<SampleScreen>;

}  // namespace sample
