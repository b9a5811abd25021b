#pragma once
// Places a drawing context at a window's spot on the screen, for drawing windows one by one.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Window.h"

namespace qrn {

class QRNCoreGraphicsContextHandler : public base::Object {
public:
    virtual void saveState(gfx::Context& context) { context.saveGState(); }
    virtual void restoreState(gfx::Context& context) { context.restoreGState(); }
    // By the window's centre, then its transform, then back by its anchor point's share of the bounds.
    virtual void translateContext(gfx::Context& context, const ui::Window& window);
};

}  // namespace qrn
