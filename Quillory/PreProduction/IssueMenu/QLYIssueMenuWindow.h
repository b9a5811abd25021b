#pragma once
// The issue menu's own window, above the host's windows with the SDK's other windows. It never
// takes key status, so the host's key window keeps the keyboard and the recognizer's home.

#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

#include <memory>

namespace qly {

class QLYIssueMenuWindow : public ui::Window {
public:
    // init: a black background (the manager makes its window with a frame and clears it).
    explicit QLYIssueMenuWindow(const gfx::Rect& frame = {});
    std::string className() const override { return "QLYIssueMenuWindow"; }

    // Unhides the window with the controller at its root; nothing when it already is the root.
    void presentViewController(const ui::ViewControllerPtr& controller);
    void makeKeyWindow() override {}
};

}  // namespace qly
