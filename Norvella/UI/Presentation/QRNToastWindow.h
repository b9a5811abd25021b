#pragma once
// The window of the SDK's toasts, one per injector, at the overlay's level. It is shown while a
// toast is on screen and takes touches only on its toasts: elsewhere they reach the windows below.
// The key-window logic never takes it for the app's window, by its class name.

#include "Platform/UIKit/Window.h"

namespace qrn {

class QRNToastWindow : public ui::Window {
public:
    using ui::Window::Window;
    std::string className() const override { return "QRNToastWindow"; }

    ui::ViewPtr hitTest(gfx::Point point, const ui::Event* event) override {
        auto hit = ui::Window::hitTest(point, event);
        return hit.get() == this ? nullptr : hit;
    }
};

}  // namespace qrn
