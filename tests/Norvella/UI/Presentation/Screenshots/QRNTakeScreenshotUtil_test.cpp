// The screenshot source: the windows, or with screenShotsFromDoruvez the camera roll's newest
// screenshot, falling back to the windows when the roll has none.

#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/UI/Presentation/Screenshots/QRNTakeScreenshotUtil.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Services/CameraRoll.h"
#include "Platform/UIKit/Application.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace qrn;
namespace fs = std::filesystem;

// The pictures folder lies in the test's temporary home, and its path alone is set up here; the
// folder appears only when something is saved.
class QRNTakeScreenshotUtilTest : public testsupport::TempHomeTest {
protected:
    // The camera roll provider and the application are shared by the whole process, so both are
    // put back for the tests that follow.
    void TearDown() override {
        sys::setCameraRollProvider(nullptr);
        ui::Application::shared().reset();
    }
    void save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // Created on demand, so that a case which saves nothing really runs without a folder.
        fs::create_directories(folder);
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string folder = home.pathFor("Pictures");
};

TEST_F(QRNTakeScreenshotUtilTest, TheSettingChoosesTheCameraRollWhenItHasAScreenshot) {
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    // Red, so a picture of the window cannot be taken for the blue screenshot. At 320 points and
    // scale 2 it is 640 pixels wide.
    window->setBackgroundColor(gfx::Color{1, 0, 0});
    window->setHidden(false);
    // A camera photo: a JPEG with an Exif segment right after its start.
    auto jpeg = imagetest::solid(8, 8, {0, 1, 0})->jpegData(0.9);
    const std::vector<std::uint8_t> exif{0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0};
    // The offset of 2 skips the JPEG's two-byte start marker, which has to remain first for the
    // file to count as a JPEG.
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());

    // The case "setting on" saves a camera photo after the screenshot, so taking simply the newest
    // picture would fail: the photo has to be passed over.
    struct Case {
        const char* name;
        bool fromCameraRoll;
        bool screenshotSaved;
        bool cameraPhotoSaved;
        int expectedWidth;  // 640: the windows at scale 2; 30: the saved screenshot at scale 1
    } cases[] = {
        {"setting off", false, true, false, 640},
        {"setting on", true, true, true, 30},
        {"only camera photos", true, false, true, 640},
        {"no pictures folder", true, false, false, 640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case saved, which would otherwise count as a screenshot in the
        // cases that expect none.
        fs::remove_all(folder);
        if (c.screenshotSaved) save("screen.png", imagetest::solid(30, 20, {0, 0, 1})->pngData());
        if (c.cameraPhotoSaved) save("camera.jpg", jpeg);
        // A new provider for each case, set after the files are in place.
        sys::setCameraRollProvider(std::make_shared<sys::SystemCameraRollProvider>(folder));

        auto settings = std::make_shared<QRNInternalSettings>();
        settings->setScreenShotsFromDoruvez(c.fromCameraRoll);
        auto module = std::make_shared<QRNDefaultModule>();
        module->setSettings(settings);
        auto taker = di::createInjector(module)->getObject<QRNTakeScreenshotUtil>();
        ASSERT_TRUE(taker && taker->cameraRollImageProvider && taker->visibleWindowsRenderer);

        auto image = taker->screenshotForCurrentSettings();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.expectedWidth);
        if (c.expectedWidth == 30) {
            EXPECT_EQ(image->scale(), 1.0);
            EXPECT_TRUE(imagetest::near(image->colorAt(5, 5), {0, 0, 1}));
        }
        // This method ignores the setting, even in the case where the call above answered the
        // saved screenshot.
        EXPECT_EQ(taker->imageOfVisibleScreen()->pixelWidth(), 640) << "always the windows";
    }
}

}  // namespace
