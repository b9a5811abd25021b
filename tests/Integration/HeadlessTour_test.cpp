// The headless runner end to end: the sample app's command line with a tour file, a snapshot
// folder and a home folder.
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Host/Run.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"
#include "tests/Platform/Host/SampleApp.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the host's command line in-process: a test passes options to run, then checks the exit
// code, the text on stderr, the shots left behind and the state of the app object. The same app
// object is handed to every run within a test, so its screen can still be inspected once the run
// has returned. The exit codes are 0 for a tour played through, 1 for a step that fails while
// playing and 2 for a command line or tour that is refused before the app launches.
class HeadlessTour : public testsupport::TempHomeTest {
protected:
    int run(std::vector<std::string> args, std::string* errors = nullptr) {
        // The program name takes slot 0, so the options begin at index 1. It goes in before the
        // pointers are taken, because an insertion may move the strings.
        args.insert(args.begin(), "orvenda_sample");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // GoogleTest allows one stderr capture at a time, so it has to end before the next run in
        // a loop begins.
        testing::internal::CaptureStderr();
        int code = host::runApplication(static_cast<int>(argv.size()), argv.data(), app);
        std::string written = testing::internal::GetCapturedStderr();
        if (errors) *errors = written;
        return code;
    }
    std::string writeTour(const std::string& text) {
        std::string path = home.pathFor("tour.txt");
        base::FileManager::defaultManager()->createFileAtPath(path, text);
        return path;
    }
    // A missing file gives a null image, which callers rule out before they read pixels.
    gfx::ImagePtr shot(const std::string& path) {
        auto data = base::FileManager::defaultManager()->contentsAtPath(path);
        return data ? gfx::Image::fromData(*data) : nullptr;
    }
    std::shared_ptr<sample::SampleApp> app = std::make_shared<sample::SampleApp>();
};

TEST_F(HeadlessTour, PlaysTheScriptAndLeavesANumberedShotOfEachStep) {
    std::string tour = writeTour("tap \"Add\"\ntap \"Name\"\ntype \"Ada\"\ntap \"Reset\"\n");
    std::string shots = home.pathFor("shots");
    std::string appHome = home.pathFor("app");
    std::string errors;
    ASSERT_EQ(run({"--script", tour, "--snapshot-dir", shots, "--home", appHome, "--run-for=0"}, &errors), 0) << errors;
    auto names = base::FileManager::defaultManager()->contentsOfDirectoryAtPath(shots);
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    // A shot's name is the step's three-digit position and its verb, so the third step, a type,
    // gives 003-type.png.
    EXPECT_EQ(*names, std::vector<std::string>({"001-tap.png", "002-tap.png", "003-type.png", "004-tap.png"}));
    // Point (10, 30) is on the panel: green once counted, grey again after the reset.
    auto counted = shot(shots + "/001-tap.png");
    auto reset = shot(shots + "/004-tap.png");
    ASSERT_TRUE(counted && reset);
    // The shots have two pixels to a point: 10 x 2 and 30 x 2 give pixel (20, 60).
    EXPECT_TRUE(graphics_testing::pixelIs(counted, 20, 60, sample::PanelCounted));
    EXPECT_TRUE(graphics_testing::pixelIs(reset, 20, 60, sample::PanelIdle));
    // Read after the Reset step, so this also shows that a reset leaves the greeting alone.
    EXPECT_EQ(app->screen->greeting->text(), "Hello, Ada");
    // The app's home was the folder given.
    EXPECT_EQ(base::AppHome::root(), appHome);
    EXPECT_TRUE(base::FileManager::defaultManager()->isDirectoryAtPath(base::documentsDirectory()));
    // A search limited to position 0 returns 0 only when the path begins with appHome.
    EXPECT_EQ(base::documentsDirectory().rfind(appHome, 0), 0u);
}

TEST_F(HeadlessTour, AMissingLabelFailsTheRunWithItsMessage) {
    std::string tour = writeTour("tap \"Add\"\n\ntap \"Send feedback\"\ntap \"Add\"\n");
    std::string shots = home.pathFor("shots");
    std::string errors;
    EXPECT_EQ(run({"--script=" + tour, "--snapshot-dir=" + shots, "--run-for=0"}, &errors), 1);
    EXPECT_NE(errors.find("line 3: tap \"Send feedback\": no view with the accessibility label \"Send feedback\" "
                          "is on screen"),
              std::string::npos)
        << errors;
    // One, not two: the run ends at the failed step, so the last Add is not played.
    EXPECT_EQ(app->screen->count, 1);
    auto names = base::FileManager::defaultManager()->contentsOfDirectoryAtPath(shots);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>({"001-tap.png"}));
}

TEST_F(HeadlessTour, CommandLineMistakesExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option: --frobnicate"},
        {{"--script"}, "--script needs a tour file"},
        {{"--script", "/nonexistent/tour.txt"}, "cannot read the tour /nonexistent/tour.txt"},
        {{"--script", writeTour("tap \"Add\"\nhop\n")}, "tour.txt, line 2: unknown step: hop"},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(run(c.args, &errors), 2) << c.message;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // Still null after all four cases, although the last tour opens with a valid tap: a tour is
    // checked as a whole before its first step is played.
    EXPECT_EQ(app->screen, nullptr) << "the app never launched";
}

}  // namespace
