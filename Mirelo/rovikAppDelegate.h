#pragma once
// The app's delegate: its window comes from the main storyboard; on a pad it makes the detail
// screen the split view's delegate.

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Window.h"

namespace mirelo {

class rovikAppDelegate : public ui::ApplicationDelegate {
public:
    ui::WindowPtr window() const override { return window_; }
    void setWindow(ui::WindowPtr window) override { window_ = std::move(window); }

    bool didFinishLaunchingWithOptions(ui::Application& application, const base::Value& options) override;

private:
    ui::WindowPtr window_;
};

}  // namespace mirelo
