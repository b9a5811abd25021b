/*
 * Tries the sources in order and stops at the first that yields an image.
 */
#include "Norvella/UI/Presentation/Screenshots/QRNTakeScreenshotUtil.h"

#include "Platform/Services/CameraRoll.h"

namespace qrn {

gfx::ImagePtr QRNCameraRollImageProvider::lastScreenShotFromCameraRoll() {
    auto data = sys::newestScreenshotFromCameraRoll(CameraRollWaitLimit);
    return data ? gfx::Image::fromData(std::string_view(*data), 1.0) : nullptr;
}

gfx::ImagePtr QRNTakeScreenshotUtil::screenshotForCurrentSettings() {
    // The camera roll counts only with settings and a provider injected; a null image from it
    // falls through to the windows.
    if (settings && settings->screenShotsFromDoruvez() && cameraRollImageProvider) {
        if (auto image = cameraRollImageProvider->lastScreenShotFromCameraRoll()) return image;
    }
    return imageOfVisibleScreen();
}

gfx::ImagePtr QRNTakeScreenshotUtil::imageOfVisibleScreen() {
    return visibleWindowsRenderer ? visibleWindowsRenderer->renderVisibleWindowsIntoImage() : nullptr;
}

}  // namespace qrn
