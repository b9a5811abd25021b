#pragma once
// The window class of the SDK's own overlays. Screenshots leave these out and the shake hook
// ignores shakes that reach them.

#include "Platform/UIKit/Window.h"

namespace qrn {

class QRNWindow : public ui::Window {
public:
    using ui::Window::Window;
    std::string className() const override { return "QRNWindow"; }
};

}  // namespace qrn
