#pragma once
// Draws every visible window of the host app into one image at the main screen's scale, leaving
// out the SDK's own windows (its overlay and its toasts). Main thread only: the others check it; a render asked from
// another thread logs and answers none.

#include "Norvella/Utility/Screenshots/QRNWindowRenderer.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNVisibleWindowsRenderer : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("windowRenderer", &QRNVisibleWindowsRenderer::windowRenderer)};
    }

    // The picture; none when the screen has no area or off the main thread.
    virtual gfx::ImagePtr renderVisibleWindowsIntoImage();

    // Lowest level first, with the key window last when it was not among them.
    std::vector<ui::WindowPtr> currentVisibleWindows() const;
    std::vector<ui::WindowPtr> sortedVisibleWindowsByWindowLevel() const;
    std::vector<ui::WindowPtr> appendKeyWindowIfNeeded(std::vector<ui::WindowPtr> windows) const;
    // Not the SDK's overlay windows (by class), nor any window at their level (the toast window's).
    bool shouldDrawWindow(const ui::Window& window) const;
    // Turned upright for a landscape interface on systems before 8.0, which draw in portrait.
    gfx::ImagePtr rotateImageIfNeeded(gfx::ImagePtr image) const;

    std::shared_ptr<QRNWindowRenderer> windowRenderer;
};

}  // namespace qrn
