/*
 * Reads device, screen and orientation facts from the shared UI objects at each call and hands
 * image work to the graphics library. Nothing is cached here, so a turned interface shows in the
 * next call.
 */
#include "Norvella/Utility/QRNUtilities+UI.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

gfx::ImagePtr QRNImageRotatedByRadians(const gfx::ImagePtr& image, double radians, bool opaque) {
    return image ? QRNImageRotatedByRadians(*image, radians, opaque) : nullptr;
}

gfx::ImagePtr QRNImageRotatedByRadians(const gfx::Image& image, double radians, bool opaque) {
    // Read at the time of the call, so equal arguments can give another canvas once the interface
    // has turned.
    bool landscape = ui::isLandscape(ui::Application::shared().statusBarOrientation());
    return image.rotatedByRadians(radians, opaque, landscape);
}

gfx::ImagePtr QRNMergeImages(const std::vector<gfx::ImagePtr>& images) { return gfx::Image::merged(images); }

bool QRNDeviceIsIPad() {
    auto device = ui::Device::currentDevice();
    return device && device->userInterfaceIdiom() == sys::UserInterfaceIdiom::Pad;
}

bool QRNIsPortrait() { return ui::isPortrait(ui::Application::shared().statusBarOrientation()); }

bool QRNIsRetina() {
    auto screen = ui::Screen::mainScreen();
    // A screen of scale 3 answers false, as does having no screen.
    return screen && screen->scale() == 2.0;
}

gfx::ImagePtr QRNImageFromContentOfFile(const std::string& path) {
    auto screen = ui::Screen::mainScreen();
    return gfx::Image::fromFile(path, screen ? screen->scale() : 1.0);
}

}  // namespace qrn
