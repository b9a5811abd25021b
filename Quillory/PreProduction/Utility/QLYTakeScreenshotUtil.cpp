/*
 * Draws the app's windows into one image, cuts off the status bar strip and turns the result
 * upright. Everything passes through placeScreenShotAt, which must run on the main thread;
 * takeScreenshot brings callers from other threads there and blocks them until the image is ready.
 * The order matters: the strip is cut while the picture still has the screen's fixed axes, and
 * only then is it rotated. Reading the newest saved photo is a separate path that shares none of
 * these steps.
 */
#include "Quillory/PreProduction/Utility/QLYTakeScreenshotUtil.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Services/CameraRoll.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuWindow.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <algorithm>
#include <numbers>

namespace qly {

namespace {

constexpr unsigned int SystemVersion7 = 70000;

// Returns the windows in drawing order, back to front. The stable sort keeps windows of equal
// level in the order the application lists them. A key window absent from that list is added last
// and so is drawn over the others, whatever its level.
std::vector<ui::WindowPtr> windowsToCapture() {
    ui::Application& app = ui::Application::shared();
    std::vector<ui::WindowPtr> windows = app.windows();
    std::stable_sort(windows.begin(), windows.end(), [](const ui::WindowPtr& a, const ui::WindowPtr& b) {
        return a->windowLevel() < b->windowLevel();
    });
    auto key = app.keyWindow();
    if (key && std::find(windows.begin(), windows.end(), key) == windows.end()) windows.push_back(key);
    return windows;
}

// Each window is placed by its centre, transform and anchor point, as the screen shows it.
void drawWindowIntoContext(ui::Window& window, gfx::Context& context) {
    // Older systems are drawn from the model values, without a layout pass first.
    if (QLYUtilities::systemVersion() < SystemVersion7) {
        ui::renderWindow(context, window, ui::RenderValues::Model);
        return;
    }
    // Drawing the view hierarchy after screen updates: pending layout first, the values on screen.
    gfx::Rect bounds = window.bounds();
    if (bounds.size.width == 0 || bounds.size.height == 0) return;
    window.layoutIfNeeded();
    ui::renderWindow(context, window, ui::RenderValues::Presentation);
}

}  // namespace

gfx::ImagePtr QLYTakeScreenshotUtil::takeScreenshot() {
    if (base::Thread::isMainThread()) {
        auto imageView = std::make_shared<ui::ImageView>();
        placeScreenShotAt(imageView);
        return imageView->image();
    }
    // The view, a view like any other, is made on the main thread too.
    auto image = std::make_shared<gfx::ImagePtr>();
    // The image slot and the semaphore are shared with the block, which holds its own references
    // to both. The block writes the image before it signals, and the caller reads it only after
    // the wait, so the two threads never touch it at once.
    auto done = std::make_shared<base::dispatch::Semaphore>(0);
    base::dispatch::async(base::dispatch::mainQueue(), [image, done] {
        auto imageView = std::make_shared<ui::ImageView>();
        placeScreenShotAt(imageView);
        *image = imageView->image();
        done->signal();
    });
    // There is no time limit here: the main queue must be free to run the block, so the main
    // thread must not itself be waiting for this caller.
    done->wait();
    return *image;
}

void QLYTakeScreenshotUtil::placeScreenShotAt(const std::shared_ptr<ui::ImageView>& imageView) {
    if (!base::Thread::isMainThread())
        throw base::Exception("NSInternalInconsistencyException",
                              base::format("Classes(%@) method(%s) is not going in main thread!",
                                           "QLYTakeScreenshotUtil", "placeScreenShotAt:"));
    auto screen = ui::Screen::mainScreen();
    // Without a screen the view keeps the image it had.
    if (!screen) return;
    // Not opaque, and at the screen's scale, so the capture has the screen's pixel resolution.
    gfx::beginImageContext(screen->bounds().size, false, screen->scale());
    if (auto context = gfx::currentContext()) {
        for (const auto& window : windowsToCapture()) {
            if (dynamic_cast<const QLYIssueMenuWindow*>(window.get())) continue;
            // Windows on another screen are left out; a window with no screen set is still drawn.
            if (auto on = window->screen(); on && on != screen) continue;
            drawWindowIntoContext(*window, *context);
        }
    }
    gfx::ImagePtr image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();

    ui::Application& app = ui::Application::shared();
    // This must come before the rotation, because the strip's edge is chosen in unrotated
    // coordinates.
    if (!app.isStatusBarHidden()) image = removeStatusBarFromImage(image);
    // Portrait needs no turn, upside down needs a half turn, and the two landscape cases need
    // quarter turns in opposite directions.
    switch (app.statusBarOrientation()) {
        case ui::InterfaceOrientation::PortraitUpsideDown:
            image = QLYUtilities::imageRotatedByRadians(image, std::numbers::pi, true);
            break;
        case ui::InterfaceOrientation::LandscapeLeft:
            image = QLYUtilities::imageRotatedByRadians(image, std::numbers::pi / 2, true);
            break;
        case ui::InterfaceOrientation::LandscapeRight:
            image = QLYUtilities::imageRotatedByRadians(image, -std::numbers::pi / 2, true);
            break;
        default: break;
    }
    if (imageView) imageView->setImage(image);
}

// Makes a smaller canvas and draws the full picture shifted, so that the strip falls outside it.
// In portrait, a 320 x 480 picture with a bar 20 high becomes 320 x 460, drawn at y = -20. In
// landscape the bar's width is the strip's thickness.
gfx::ImagePtr QLYTakeScreenshotUtil::removeStatusBarFromImage(const gfx::ImagePtr& image) {
    if (!image) return nullptr;
    ui::Application& app = ui::Application::shared();
    gfx::Size bar = app.statusBarFrame().size;
    ui::InterfaceOrientation orientation = app.statusBarOrientation();
    gfx::Size size = image->size();
    bool portrait = orientation == ui::InterfaceOrientation::Portrait ||
                    orientation == ui::InterfaceOrientation::PortraitUpsideDown;
    gfx::Size cut =
        portrait ? gfx::Size{size.width, size.height - bar.height} : gfx::Size{size.width - bar.width, size.height};
    // A bar as large as the picture leaves nothing to draw, so the result is null.
    if (cut.width <= 0 || cut.height <= 0) return nullptr;
    gfx::Point at;
    switch (orientation) {
        case ui::InterfaceOrientation::PortraitUpsideDown:
        // The strip lies at the bottom or right edge here, so drawing at the origin lets the
        // smaller canvas cut it off.
        case ui::InterfaceOrientation::LandscapeRight: break;
        case ui::InterfaceOrientation::LandscapeLeft: at = {-bar.width, 0}; break;
        default: at = {0, -bar.height}; break;
    }
    gfx::beginImageContext(cut, true, image->scale());
    if (auto context = gfx::currentContext()) context->drawImage(*image, gfx::Rect(at, size));
    gfx::ImagePtr result = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return result;
}

gfx::ImagePtr QLYTakeScreenshotUtil::lastScreenShotFromCameraRoll() {
    // The library is read on a global queue, so the answer never needs the waiting thread.
    auto data = sys::newestScreenshotFromCameraRoll(CameraRollWaitLimit);
    // At scale 1.0 the image's size in points equals its size in pixels.
    return data ? gfx::Image::fromData(std::string_view(*data), 1.0) : nullptr;
}

}  // namespace qly
