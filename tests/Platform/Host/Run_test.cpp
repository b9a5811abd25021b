#include "Platform/Host/Run.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Window.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

TEST(HostRunOptions, ReadsTheCommandLine) {
    std::string error;
    auto options = host::parseRunOptions({"--headless", "--device=pad", "--run-for=2.5", "--tap=10,20", "--tap=3.5,4",
                                          "--snapshot=/tmp/x.png"},
                                         &error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->profile.idiom, sys::UserInterfaceIdiom::Pad);
    EXPECT_EQ(options->profile.screenWidth, 768);
    EXPECT_EQ(options->runFor, 2.5);
    EXPECT_EQ(options->taps, std::vector<gfx::Point>({{10, 20}, {3.5, 4}}));
    EXPECT_EQ(options->snapshotPath, "/tmp/x.png");

    auto defaults = host::parseRunOptions({});
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_EQ(defaults->profile, sys::DeviceProfile());

    for (const char* bad : {"--device=watch", "--run-for=-1", "--run-for=soon", "--tap=10", "--tap=a,b",
                            "--snapshot=", "--zoom=0", "--verbose"}) {
        EXPECT_FALSE(host::parseRunOptions({bad}, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    for (const char* needsValue : {"--script", "--snapshot-dir", "--home", "--device", "--snapshot=", "--home="}) {
        EXPECT_FALSE(host::parseRunOptions({needsValue}, &error)) << needsValue;
        EXPECT_NE(error.find("needs"), std::string::npos) << error;
    }
    EXPECT_EQ(host::deviceProfileNamed("phone")->screenHeight, 480);

    // A value after "=" or as the next argument; a tour means headless.
    auto tour = host::parseRunOptions({"--script", "t.txt", "--snapshot-dir=shots", "--home", "/tmp/h", "--help"}, &error);
    ASSERT_TRUE(tour) << error;
    EXPECT_EQ(tour->scriptPath, "t.txt");
    EXPECT_EQ(tour->snapshotDir, "shots");
    EXPECT_EQ(tour->homePath, "/tmp/h");
    EXPECT_TRUE(tour->headless);
    EXPECT_TRUE(tour->help);
    EXPECT_FALSE(host::deviceProfileNamed("tablet"));
}

class Painted : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = ui::Window::make({0, 0, 320, 480});
        window_->setBackgroundColor(gfx::Color::blueColor());
        window_->makeKeyAndVisible();
        return true;
    }

private:
    ui::WindowPtr window_;
};

TEST(HostRunApplication, HeadlessRunWritesTheScreen) {
    testsupport::TempHome home;
    std::string path = home.pathFor("shot.png");
    std::string snapshot = "--snapshot=" + path;
    std::vector<std::string> args = {"app", "--headless", "--device=phone", "--run-for=0.05", "--tap=5,5", snapshot};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(host::runApplication(static_cast<int>(argv.size()), argv.data(), std::make_shared<Painted>()), 0);
    auto data = base::FileManager::defaultManager()->contentsAtPath(path);
    ASSERT_TRUE(data);
    auto image = gfx::Image::fromData(*data);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 960);
    EXPECT_TRUE(graphics_testing::pixelIs(image, 320, 480, gfx::Color::blueColor()));

    std::vector<std::string> bad = {"app", "--nonsense"};
    std::vector<char*> badArgv;
    for (auto& a : bad) badArgv.push_back(a.data());
    EXPECT_EQ(host::runApplication(2, badArgv.data(), std::make_shared<Painted>()), 2);
}

TEST(HostRunApplication, HelpListsTheOptionsAndRunsNothing) {
    std::vector<std::string> args = {"app", "--help"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    auto app = std::make_shared<Painted>();
    testing::internal::CaptureStdout();
    EXPECT_EQ(host::runApplication(2, argv.data(), app), 0);
    std::string out = testing::internal::GetCapturedStdout();
    for (const char* option : {"--headless", "--device", "--home DIR", "--script FILE", "--snapshot-dir DIR", "--run-for",
                               "--tap", "--snapshot=", "--zoom", "--help"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(ui::Application::shared().windows().empty());
}

}  // namespace
