/*
 * Draws the app's visible windows one over another into a single bitmap of the main screen. The
 * render opens an image context, takes the windows from the lowest level up, skips the SDK's own
 * and hands the rest to a window renderer, which has a context handler move the origin to each
 * window's place. The windows share that one context, so each must leave its graphics state as it
 * found it, or the next would land elsewhere. The finished image is turned last, where the system
 * needs it.
 */
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Norvella/Utility/QRNWindow.h"
#include "Norvella/Utility/Screenshots/QRNVisibleWindowsRenderer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

#include <algorithm>
#include <numbers>

namespace qrn {

namespace {
constexpr unsigned int SystemVersion8 = 80000;
}

// The order counts: the last shift runs in the window's own transformed coordinates, so the
// transform turns about the anchor and not a corner. A 320 by 480 window centred at (160, 240)
// with anchor (0.5, 0.5) and no transform moves by (160, 240), then (-160, -240), and draws from
// (0, 0).
void QRNCoreGraphicsContextHandler::translateContext(gfx::Context& context, const ui::Window& window) {
    gfx::Point centre = window.center();
    context.translateCTM(centre.x, centre.y);
    context.concatCTM(window.transform());
    gfx::Rect bounds = window.bounds();
    gfx::Point anchor = window.layer()->anchorPoint();
    context.translateCTM(-bounds.size.width * anchor.x, -bounds.size.height * anchor.y);
}

bool QRNWindowRenderer::shouldRenderWindow(const ui::Window& window) {
    gfx::Rect bounds = window.bounds();
    return bounds.size.width != 0 && bounds.size.height != 0;
}

void QRNWindowRenderer::renderWindow(ui::Window& window, gfx::Context& context) {
    if (!shouldRenderWindow(window)) return;
    auto handler = contextHandler ? contextHandler : std::make_shared<QRNCoreGraphicsContextHandler>();
    handler->saveState(context);
    handler->translateContext(context, window);
    // drawViewHierarchyInRect takes no context and draws into the current one, so this one is made
    // current around the call.
    gfx::pushContext(std::static_pointer_cast<gfx::Context>(context.shared_from_this()));
    bool drawn = window.drawViewHierarchyInRect(window.bounds(), true);
    gfx::popContext();
    // The fallback draws the layer tree into the same moved context, so it lands at the same
    // place.
    if (!drawn) window.layer()->renderInContext(context);
    handler->restoreState(context);
}

std::vector<ui::WindowPtr> QRNVisibleWindowsRenderer::sortedVisibleWindowsByWindowLevel() const {
    base::assertMainThread();
    std::vector<ui::WindowPtr> windows;
    for (auto& window : ui::Application::shared().windows())
        if (window && !window->isHidden()) windows.push_back(window);
    // Stable, so windows of one level keep the application's order: levels 0, 2000, 0 become 0, 0,
    // 2000 with the two zeros as they stood.
    std::stable_sort(windows.begin(), windows.end(), [](const ui::WindowPtr& a, const ui::WindowPtr& b) {
        return a->windowLevel() < b->windowLevel();
    });
    return windows;
}

std::vector<ui::WindowPtr> QRNVisibleWindowsRenderer::appendKeyWindowIfNeeded(
    std::vector<ui::WindowPtr> windows) const {
    base::assertMainThread();
    auto key = ui::Application::shared().keyWindow();
    // Not sorted in again: a key window added here is drawn over the others whatever its level.
    if (key && std::find(windows.begin(), windows.end(), key) == windows.end()) windows.push_back(key);
    return windows;
}

std::vector<ui::WindowPtr> QRNVisibleWindowsRenderer::currentVisibleWindows() const {
    base::assertMainThread();
    return appendKeyWindowIfNeeded(sortedVisibleWindowsByWindowLevel());
}

bool QRNVisibleWindowsRenderer::shouldDrawWindow(const ui::Window& window) const {
    base::assertMainThread();
    if (dynamic_cast<const QRNWindow*>(&window) || window.windowLevel() == QRNOverlayWindowLevel) return false;
    auto screen = window.screen();
    return !screen || screen == ui::Screen::mainScreen();
}

gfx::ImagePtr QRNVisibleWindowsRenderer::rotateImageIfNeeded(gfx::ImagePtr image) const {
    base::assertMainThread();
    if (!image || QRNUtilities::systemVersion() >= SystemVersion8) return image;
    switch (ui::Application::shared().statusBarOrientation()) {
        case ui::InterfaceOrientation::LandscapeLeft:
            return QRNImageRotatedByRadians(image, std::numbers::pi / 2, true);
        case ui::InterfaceOrientation::LandscapeRight:
            return QRNImageRotatedByRadians(image, -std::numbers::pi / 2, true);
        default: return image;
    }
}

gfx::ImagePtr QRNVisibleWindowsRenderer::renderVisibleWindowsIntoImage() {
    if (!base::Thread::isMainThread()) {
        base::log(base::format("Classes(%@) method(%s) is not going in main thread!", className(),
                               "renderVisibleWindowsIntoImage"));
        return nullptr;
    }
    auto screen = ui::Screen::mainScreen();
    if (!screen) return nullptr;
    gfx::beginImageContext(screen->bounds().size, false, screen->scale());
    auto context = gfx::currentContext();
    if (context) {
        auto renderer = windowRenderer ? windowRenderer : std::make_shared<QRNWindowRenderer>();
        for (auto& window : currentVisibleWindows())
            if (shouldDrawWindow(*window)) renderer->renderWindow(*window, *context);
    }
    // Read before the context ends. Both calls also run when there was no context, to match the
    // begin above.
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return rotateImageIfNeeded(image);
}

}  // namespace qrn
