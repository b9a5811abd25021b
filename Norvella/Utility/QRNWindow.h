#pragma once
// The window class of the SDK's own overlays. Screenshots leave these out, as they leave out any
// window at the SDK's level, and the shake hook ignores shakes that reach them.

#include "Platform/UIKit/Window.h"

namespace qrn {

// The level of the SDK's own windows, the overlay and the toasts: above the host's alerts.
inline constexpr ui::WindowLevel QRNOverlayWindowLevel = ui::WindowLevelAlert + 100;

class QRNWindow : public ui::Window {
public:
    using ui::Window::Window;
    std::string className() const override { return "QRNWindow"; }
};

}  // namespace qrn
