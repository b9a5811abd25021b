#pragma once
// Screens of the SDK on headless devices, rendered for a person to look at: the whole screen as
// PNG into the build folder's "gallery/sdk", and a check that the picture holds more than one flat
// colour.

#include "Platform/Graphics/Image.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Rendering.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/GallerySnapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qrntest {

// The devices every gallery draws on.
struct GalleryDevice {
    const char* name;
    sys::UserInterfaceIdiom idiom;
    double width, height;
};
inline constexpr GalleryDevice GalleryDevices[] = {{"phone", sys::UserInterfaceIdiom::Phone, 320, 568},
                                                   {"pad", sys::UserInterfaceIdiom::Pad, 768, 1024}};

// A headless phone (320 x 568) or pad (768 x 1024). Held sideways it runs a system whose screen
// bounds follow the status bar, so that its pictures stand upright; the caller turns the bar.
inline host::HostOptions headlessDevice(sys::UserInterfaceIdiom idiom, bool landscape) {
    host::HostOptions options;
    options.profile.idiom = idiom;
    options.profile.screenWidth = idiom == sys::UserInterfaceIdiom::Pad ? 768 : 320;
    options.profile.screenHeight = idiom == sys::UserInterfaceIdiom::Pad ? 1024 : 568;
    if (landscape) options.profile.systemVersion = "8.0";
    return options;
}

// Writes the screen as "<name>.png" and fails the test when it looks blank.
inline void saveScreenSnapshot(const std::string& name) { testsupport::saveGallerySnapshot(SDK_GALLERY_DIR, name); }

}  // namespace qrntest
