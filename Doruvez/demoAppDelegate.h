#pragma once
// The demo host's application delegate: its window comes from the main storyboard; at launch it
// installs the older edition's uncaught-exception handler. It never starts the SDK.

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Window.h"

namespace doruvez {

class demoAppDelegate : public ui::ApplicationDelegate {
public:
    ui::WindowPtr window() const override { return window_; }
    void setWindow(ui::WindowPtr window) override { window_ = std::move(window); }

    bool didFinishLaunchingWithOptions(ui::Application& application, const base::Value& options) override;

private:
    ui::WindowPtr window_;
};

}  // namespace doruvez
