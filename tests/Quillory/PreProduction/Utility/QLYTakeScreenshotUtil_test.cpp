// Screenshots of the older edition: the live capture of the app's windows without the issue menu
// and without the status bar's strip, turned upright for the interface, the capture from another
// thread, and the newest saved photo without Exif data.

#include "Platform/Foundation/Exception.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Services/CameraRoll.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ViewController.h"
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuWindow.h"
#include "Quillory/PreProduction/Utility/QLYTakeScreenshotUtil.h"
#include "tests/Quillory/PreProduction/Utility/QLYCameraRollTestSupport.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <map>

namespace {

using namespace qly;

bool screenshotColourNear(const gfx::Color& a, const gfx::Color& b) {
    return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
}

const gfx::Color screenshotRed{1, 0, 0}, screenshotBlue{0, 0, 1}, screenshotGreen{0, 1, 0}, screenshotWhite{1, 1, 1};

class QLYTakeScreenshotUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared().reset();
        // The app: red, with a blue 20-point strip under the status bar (portrait top) and a white
        // one along the device's right edge.
        app = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        app->setBackgroundColor(screenshotRed);
        auto top = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 20});
        top->setBackgroundColor(screenshotBlue);
        app->addSubview(top);
        auto right = std::make_shared<ui::View>(gfx::Rect{300, 20, 20, 548});
        right->setBackgroundColor(screenshotWhite);
        app->addSubview(right);
        app->makeKeyAndVisible();
    }
    void TearDown() override {
        sys::setCameraRollProvider(nullptr);
        ui::Application::shared().reset();
    }
    ui::WindowPtr app;
};

TEST_F(QLYTakeScreenshotUtilTest, ThePortraitCaptureLeavesOutTheStatusBarAndTheIssueMenu) {
    auto menu = std::make_shared<QLYIssueMenuWindow>(gfx::Rect(0, 0, 320, 568));
    menu->setWindowLevel(ui::WindowLevelAlert + 100);
    menu->presentViewController(std::make_shared<ui::ViewController>());
    ASSERT_FALSE(menu->isHidden());
    EXPECT_FALSE(menu->isKeyWindow()) << "the menu window never takes key status";

    auto image = QLYTakeScreenshotUtil::takeScreenshot();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{320, 548}));
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_TRUE(screenshotColourNear(image->colorAt(20, 2), screenshotRed)) << "the blue strip was cut off";
    EXPECT_TRUE(screenshotColourNear(image->colorAt(20, 500), screenshotRed)) << "no black menu over the app";

    ui::Application::shared().setStatusBarHidden(true);
    image = QLYTakeScreenshotUtil::takeScreenshot();
    EXPECT_EQ(image->size(), (gfx::Size{320, 568})) << "with the status bar hidden nothing is cut";
    EXPECT_TRUE(screenshotColourNear(image->colorAt(20, 2), screenshotBlue));
}

TEST_F(QLYTakeScreenshotUtilTest, EachInterfaceOrientationCutsItsStripAndTurnsThePictureUpright) {
    struct Case {
        ui::InterfaceOrientation orientation;
        gfx::Size size;
        // A pixel (in points of the result) that must show the white right-hand strip, when it stays.
        std::optional<gfx::Point> white;
    };
    const std::map<const char*, Case> cases = {
        // The status bar along the device's right edge: the white strip goes, the rest turns by −π/2.
        {"landscape right", {ui::InterfaceOrientation::LandscapeRight, {568, 300}, std::nullopt}},
        // Along the left edge: the white strip stays and, turned by π/2, lies at the bottom.
        {"landscape left", {ui::InterfaceOrientation::LandscapeLeft, {568, 300}, gfx::Point{300, 295}}},
        // Along the bottom edge: the strip kept is the top one, turned by π to the bottom.
        {"upside down", {ui::InterfaceOrientation::PortraitUpsideDown, {320, 548}, gfx::Point{5, 300}}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        auto image = QLYTakeScreenshotUtil::takeScreenshot();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        EXPECT_TRUE(screenshotColourNear(image->colorAt(200, 150), screenshotRed));
        int whites = 0;
        for (int x = 0; x < image->pixelWidth(); x += 4)
            for (int y = 0; y < image->pixelHeight(); y += 4)
                whites += screenshotColourNear(image->colorAt(x, y), screenshotWhite);
        EXPECT_EQ(whites > 0, c.white.has_value());
        if (c.white)
            EXPECT_TRUE(screenshotColourNear(
                image->colorAt(static_cast<int>(c.white->x * 2), static_cast<int>(c.white->y * 2)), screenshotWhite));
    }
}

TEST_F(QLYTakeScreenshotUtilTest, WindowsAreDrawnByLevelAndOnlyFromTheMainThread) {
    // A green window of a higher level, shown before the app's, still lies over it.
    auto over = std::make_shared<ui::Window>(gfx::Rect{0, 300, 320, 100});
    over->setBackgroundColor(screenshotGreen);
    over->setWindowLevel(ui::WindowLevelAlert);
    over->setHidden(false);
    app->setHidden(true);
    app->makeKeyAndVisible();
    auto empty = std::make_shared<ui::Window>(gfx::Rect{0, 0, 0, 0});
    empty->setHidden(false);

    std::future<gfx::ImagePtr> taken =
        std::async(std::launch::async, [] { return QLYTakeScreenshotUtil::takeScreenshot(); });
    ASSERT_TRUE(peers::runMainLoopUntil([&] {
        return taken.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    })) << "a caller on another thread waits for the main thread's capture";
    auto image = taken.get();
    ASSERT_TRUE(image);
    EXPECT_TRUE(screenshotColourNear(image->colorAt(40, 2 * (350 - 20)), screenshotGreen));
    EXPECT_TRUE(screenshotColourNear(image->colorAt(40, 2 * 100), screenshotRed));

    auto view = std::make_shared<ui::ImageView>();
    auto offMain = std::async(std::launch::async, [view] {
        try {
            QLYTakeScreenshotUtil::placeScreenShotAt(view);
        } catch (const base::Exception& e) {
            return e.reason();
        }
        return std::string();
    });
    EXPECT_EQ(offMain.get(), "Classes(QLYTakeScreenshotUtil) method(placeScreenShotAt:) is not going in main thread!");
    EXPECT_EQ(view->image(), nullptr);
}

using qlycameraroll::bluePhotoPNG;
using qlycameraroll::ListedCameraRoll;

TEST_F(QLYTakeScreenshotUtilTest, TheCameraRollAnswersItsNewestPictureWithoutExifData) {
    struct Case {
        const char* what;
        std::optional<std::vector<sys::SavedPhoto>> photos;
        int width;  // 0: no image
    };
    const Case cases[] = {
        {"camera photo skipped",
         std::vector<sys::SavedPhoto>{{"/camera.jpg", 3, true}, {"/new.png", 2, false}, {"/old.png", 1, false}}, 30},
        {"only camera photos", std::vector<sys::SavedPhoto>{{"/camera.jpg", 3, true}}, 0},
        {"empty library", std::vector<sys::SavedPhoto>{}, 0},
        {"library failure", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto roll = std::make_shared<ListedCameraRoll>();
        roll->photos = c.photos;
        roll->data = {
            {"/camera.jpg", bluePhotoPNG(50)}, {"/new.png", bluePhotoPNG(30)}, {"/old.png", bluePhotoPNG(40)}};
        sys::setCameraRollProvider(roll);
        auto image = QLYTakeScreenshotUtil::lastScreenShotFromCameraRoll();
        EXPECT_EQ(image ? image->pixelWidth() : 0, c.width);
        if (image) EXPECT_EQ(image->scale(), 1.0);
    }
}

}  // namespace
