#pragma once
// Draws one window into a context already in screen coordinates.

#include "Norvella/Utility/Screenshots/QRNCoreGraphicsContextHandler.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Window.h"

#include <memory>

namespace qrn {

class QRNWindowRenderer : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("contextHandler", &QRNWindowRenderer::contextHandler)};
    }

    // Nothing for a window without area.
    virtual void renderWindow(ui::Window& window, gfx::Context& context);
    static bool shouldRenderWindow(const ui::Window& window);

    std::shared_ptr<QRNCoreGraphicsContextHandler> contextHandler;
};

}  // namespace qrn
