#pragma once
// Screens of the SDK on headless devices, rendered for a person to look at: the whole screen as
// PNG into the build folder's "gallery/sdk", and a check that the picture holds more than one flat
// colour.

#include "Platform/Graphics/Image.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/ScreenGallery.h"

#include <gtest/gtest.h>

#include <string>

namespace qrntest {

// The devices every gallery draws on, and a headless host on one of them.
using testsupport::GalleryDevice;
using testsupport::GalleryDevices;
using testsupport::headlessDevice;

// A host app's screen, a list of grey rows, shown under the SDK's windows; hidden when the answer goes.
class HostAppScreen {
public:
    HostAppScreen() {
        window_->setBackgroundColor(gfx::Color::whiteColor());
        for (int row = 0; row < 24; ++row) {
            auto label = std::make_shared<ui::Label>();
            label->setText("Appliance " + std::to_string(row + 1));
            label->setFrame({16, 30.0 + row * 48, 280, 40});
            label->setBackgroundColor(gfx::Color::withWhite(row % 2 ? 0.92 : 0.85));
            window_->addSubview(label);
        }
        window_->makeKeyAndVisible();
    }
    ~HostAppScreen() { window_->setHidden(true); }
    HostAppScreen(const HostAppScreen&) = delete;
    HostAppScreen& operator=(const HostAppScreen&) = delete;

private:
    ui::WindowPtr window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
};

// Writes the screen as "<name>.png" and fails the test when it looks blank.
inline void saveScreenSnapshot(const std::string& name) { testsupport::saveGallerySnapshot(SDK_GALLERY_DIR, name); }

}  // namespace qrntest
