#pragma once
// The picture a problem report or a crash issue starts from: a live capture of the app's windows
// as the user sees them (upright, without the status bar and without the issue menu), or the
// newest saved photo without camera (Exif) data, for testers who take the screenshot with the
// system first.

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/ImageView.h"

#include <memory>

namespace qly {

class QLYTakeScreenshotUtil {
public:
    // What a caller waits for the photo library at most; the main thread must never wait longer.
    static constexpr double CameraRollWaitLimit = 2.0;

    // A live capture from any thread: the capture runs on the main thread (at once when the
    // caller is on it), and a caller on another thread waits for it.
    static gfx::ImagePtr takeScreenshot();
    // Captures and sets the result as the view's image. Main thread only: another thread is a
    // programming error ("NSInternalInconsistencyException").
    static void placeScreenShotAt(const std::shared_ptr<ui::ImageView>& imageView);
    // The capture without the strip the status bar covers in it.
    static gfx::ImagePtr removeStatusBarFromImage(const gfx::ImagePtr& image);
    // The newest saved photo without Exif data; none when there is none, the library cannot be
    // read or it does not answer within the limit.
    static gfx::ImagePtr lastScreenShotFromCameraRoll();
};

}  // namespace qly
