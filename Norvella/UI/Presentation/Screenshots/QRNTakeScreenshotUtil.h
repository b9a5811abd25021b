#pragma once
// The picture a report starts from: the host app's visible windows, or, with the setting
// screenShotsFromDoruvez on, the newest screenshot saved in the camera roll.

#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Utility/Screenshots/QRNVisibleWindowsRenderer.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"

#include <memory>

namespace qrn {

class QRNCameraRollImageProvider : public base::Object {
public:
    // What a report waits for the camera roll at most.
    static constexpr double CameraRollWaitLimit = 2.0;

    // The newest camera-roll photo without Exif metadata, at scale 1; none when there is none, the
    // photos cannot be read or the read takes longer than the limit.
    virtual gfx::ImagePtr lastScreenShotFromCameraRoll();
};

class QRNTakeScreenshotUtil : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("settings", &QRNTakeScreenshotUtil::settings),
                di::property("visibleWindowsRenderer", &QRNTakeScreenshotUtil::visibleWindowsRenderer),
                di::property("cameraRollImageProvider", &QRNTakeScreenshotUtil::cameraRollImageProvider)};
    }

    // The camera roll's image when the settings ask for it and there is one; else the windows.
    gfx::ImagePtr screenshotForCurrentSettings();
    // Always the windows.
    gfx::ImagePtr imageOfVisibleScreen();

    std::shared_ptr<QRNInternalSettings> settings;
    std::shared_ptr<QRNVisibleWindowsRenderer> visibleWindowsRenderer;
    std::shared_ptr<QRNCameraRollImageProvider> cameraRollImageProvider;
};

}  // namespace qrn
