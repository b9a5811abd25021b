#pragma once
// The UI side of the SDK's utilities: device and screen facts, and the image rotation and merging
// that screenshots and reports use. Main thread only (unchecked: each reads the screen or draws into a canvas of its
// own).

#include "Platform/Graphics/Image.h"

#include <string>
#include <vector>

namespace qrn {

// The image turned about its centre by the angle (radians, clockwise on screen for positive ones),
// on a canvas of the image's scale. The canvas follows the interface orientation, not the angle:
// in a landscape interface it has the image's sides swapped. None for no image.
gfx::ImagePtr QRNImageRotatedByRadians(const gfx::ImagePtr& image, double radians, bool opaque);
gfx::ImagePtr QRNImageRotatedByRadians(const gfx::Image& image, double radians, bool opaque);

// The images drawn over each other in order, each stretched to the first one's size, on an opaque
// canvas of the first one's size and scale; none for an empty list.
gfx::ImagePtr QRNMergeImages(const std::vector<gfx::ImagePtr>& images);

// The current device's idiom is the pad.
bool QRNDeviceIsIPad();
// The status bar stands in portrait or portrait upside down.
bool QRNIsPortrait();
// The main screen's scale is exactly 2.
bool QRNIsRetina();

// The file's image data at the main screen's scale; none when the file holds no image.
gfx::ImagePtr QRNImageFromContentOfFile(const std::string& path);

}  // namespace qrn
