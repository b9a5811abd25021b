#pragma once
// Screens of the SDK on headless devices, rendered for a person to look at: the whole screen as
// PNG into the build folder's "gallery/sdk", and a check that the picture holds more than one flat
// colour.

#include "Platform/Graphics/Image.h"
#include "Platform/Host/HeadlessHost.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/ScreenGallery.h"

#include <gtest/gtest.h>

#include <string>

namespace qrntest {

// The devices every gallery draws on, and a headless host on one of them.
using testsupport::GalleryDevice;
using testsupport::GalleryDevices;
using testsupport::headlessDevice;

// Writes the screen as "<name>.png" and fails the test when it looks blank.
inline void saveScreenSnapshot(const std::string& name) { testsupport::saveGallerySnapshot(SDK_GALLERY_DIR, name); }

}  // namespace qrntest
