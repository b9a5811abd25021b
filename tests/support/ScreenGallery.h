#pragma once
// Screens rendered for a person to look at, shared by every edition's gallery: the devices they
// are drawn on, a headless host on one, and a check that no visible control leaves the window
// (the picture itself is written by GallerySnapshot.h).

#include "Platform/Graphics/Image.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/View.h"
#include "tests/support/GallerySnapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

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

// Every visible control under the view lies within the window (above its top by at most
// `aboveTop` points).
inline void expectControlsInside(const ui::View& window, const ui::View& view, const std::string& what,
                                 double aboveTop = 0) {
    for (const auto& subview : view.subviews()) {
        if (subview->isHidden() || subview->alpha() == 0) continue;
        auto frame = subview->convertRectToView(subview->bounds(), &window);
        if (std::dynamic_pointer_cast<ui::Control>(subview) && frame.size.height > 0) {
            EXPECT_GE(frame.minY(), -aboveTop - 0.5) << what << " " << subview->description();
            EXPECT_LE(frame.maxY(), window.bounds().size.height + 0.5) << what << " " << subview->description();
            EXPECT_GE(frame.minX(), -0.5) << what << " " << subview->description();
            EXPECT_LE(frame.maxX(), window.bounds().size.width + 0.5) << what << " " << subview->description();
        }
        expectControlsInside(window, *subview, what, aboveTop);
    }
}

}  // namespace testsupport
