/*
 * Drives the host's entry point in-process and checks what a shell would see: exit codes, standard
 * output, error text and the PNG left behind. Option parsing is checked first on its own, then
 * runs go through `host::runApplication` with `Painted`, a delegate whose one blue window gives a
 * snapshot a known colour. Several tests share `run`, which builds the argument array and captures
 * both streams around one call. Environment variables, the main bundle path and the shared
 * application belong to the whole process, so tests that change the first two put them back before
 * they end. Files go into a temporary home made by the test that needs it.
 */
#include "Platform/Host/Run.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Window.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(HostRunOptions, ReadsTheCommandLine) {
    std::string error;
    auto options = host::parseRunOptions(
        {"--headless", "--device=pad", "--run-for=2.5", "--tap=10,20", "--tap=3.5,4", "--snapshot=/tmp/x.png"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->profile.idiom, sys::UserInterfaceIdiom::Pad);
    EXPECT_EQ(options->profile.screenWidth, 768);
    EXPECT_EQ(options->runFor, 2.5);
    // Repeated `--tap` options add up and keep their command-line order: 10,20 comes first, then
    // 3.5,4, with fractions preserved.
    EXPECT_EQ(options->taps, std::vector<gfx::Point>({{10, 20}, {3.5, 4}}));
    EXPECT_EQ(options->snapshotPath, "/tmp/x.png");

    // The error argument can be left out by a caller that only wants to know whether parsing
    // worked. No arguments at all is valid input and yields the defaults.
    auto defaults = host::parseRunOptions({});
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_EQ(defaults->profile, sys::DeviceProfile());

    // One bad value per option: an unknown device, a negative or non-numeric time, a point with
    // one coordinate or with letters, an empty path, a zoom of zero and an option that does not
    // exist. Each is parsed alone, so no neighbouring option can be the cause of the refusal.
    for (const char* bad : {"--device=watch", "--run-for=-1", "--run-for=soon", "--tap=10", "--tap=a,b",
                            "--snapshot=", "--zoom=0", "--verbose"}) {
        EXPECT_FALSE(host::parseRunOptions({bad}, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Two ways of giving no value must both say "needs": the option name as the last argument, and
    // a name whose "=" is followed by nothing.
    for (const char* needsValue : {"--script", "--snapshot-dir", "--home", "--device", "--snapshot=", "--home="}) {
        EXPECT_FALSE(host::parseRunOptions({needsValue}, &error)) << needsValue;
        EXPECT_NE(error.find("needs"), std::string::npos) << error;
    }
    EXPECT_EQ(host::deviceProfileNamed("phone")->screenHeight, 480);

    // A value after "=" or as the next argument; a tour means headless.
    auto tour =
        host::parseRunOptions({"--script", "t.txt", "--snapshot-dir=shots", "--home", "/tmp/h", "--help"}, &error);
    ASSERT_TRUE(tour) << error;
    EXPECT_EQ(tour->scriptPath, "t.txt");
    EXPECT_EQ(tour->snapshotDir, "shots");
    EXPECT_EQ(tour->homePath, "/tmp/h");
    EXPECT_TRUE(tour->headless);
    // Help is just a flag to the parser. It sits beside the other values it read, and acting on it
    // is left to the caller.
    EXPECT_TRUE(tour->help);
    // An unknown name gives an empty result instead of falling back to a default device, which is
    // how the parser can refuse `--device=watch`.
    EXPECT_FALSE(host::deviceProfileNamed("tablet"));
}

// The smallest app with something to see: a 320 x 480 window filled with blue. The delegate keeps
// the window in a member because a local pointer would give up its hold as soon as the launch
// method returned.
class Painted : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 480});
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
    // All the steps of a headless run in one command: the time to run, a tap and a snapshot at the
    // end. The phone profile is named outright because the pixel size checked below depends on it.
    std::vector<std::string> args = {"app", "--headless", "--device=phone", "--run-for=0.05", "--tap=5,5", snapshot};
    std::vector<char*> argv;
    // The pointers borrow the characters of `args`, so the vector must neither grow nor go away
    // before the run is over.
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(host::runApplication(static_cast<int>(argv.size()), argv.data(), std::make_shared<Painted>()), 0);
    auto data = base::FileManager::defaultManager()->contentsAtPath(path);
    ASSERT_TRUE(data);
    auto image = gfx::Image::fromData(*data);
    ASSERT_TRUE(image);
    // The phone screen is 320 x 480 points and the image has two pixels to the point: 320 * 2 =
    // 640 and 480 * 2 = 960. The pixel tested below, 320,480, is therefore the middle of the
    // picture.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 960);
    EXPECT_TRUE(graphics_testing::pixelIs(image, 320, 480, gfx::Color::blueColor()));

    std::vector<std::string> bad = {"app", "--nonsense"};
    std::vector<char*> badArgv;
    for (auto& a : bad) badArgv.push_back(a.data());
    // A command line that cannot be understood ends with 2, which keeps it apart from the 1 of a
    // run that was understood but failed.
    EXPECT_EQ(host::runApplication(2, badArgv.data(), std::make_shared<Painted>()), 2);
}

// The program's process as a test sees it: its exit code and what it wrote.
struct Outcome {
    int code;
    std::string out, err;
};

// Runs the app once with the given options and returns its exit code and output. "app" is put in
// front as the program name, which is why the expected error messages start with "app:". The name
// has to go in before the pointers are taken, since inserting moves the strings. Calls cannot be
// nested: googletest allows one capture per stream at a time, and fetching the text is what ends
// it.
Outcome run(std::vector<std::string> args, const std::shared_ptr<ui::ApplicationDelegate>& app) {
    args.insert(args.begin(), "app");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = host::runApplication(static_cast<int>(argv.size()), argv.data(), app);
    std::string err = testing::internal::GetCapturedStderr();
    return {code, testing::internal::GetCapturedStdout(), err};
}

// Start-up benchmarks watch for the line: it comes only when asked, and only once the PNG is there.
TEST(HostRunApplication, SaysFirstFrameOnlyWhenAskedAndTheSnapshotWasWritten) {
    // `asked` decides whether the environment variable is set, and `writable` whether the
    // snapshot's folder exists. The third row matters most: the line was asked for, but the PNG
    // failed, so the output stays empty and the code is 1.
    struct Case {
        const char* name;
        bool asked;
        bool writable;
        int code;
        const char* out;
    } cases[] = {
        {"asked", true, true, 0, "first frame\n"},
        {"not asked", false, true, 0, ""},
        {"asked, the PNG cannot be written", true, false, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        // The folder `missing` is never made, so writing a file inside it fails without any change
        // to permissions.
        std::string path = c.writable ? home.pathFor("shot.png") : home.pathFor("missing/shot.png");
        if (c.asked)
            setenv("ORVENDA_FIRST_FRAME_EXIT", "1", 1);
        else
            unsetenv("ORVENDA_FIRST_FRAME_EXIT");
        auto outcome = run({"--headless", "--run-for=0", "--snapshot=" + path}, std::make_shared<Painted>());
        // Cleared straight after the run, so neither the next row nor a later test inherits the
        // request.
        unsetenv("ORVENDA_FIRST_FRAME_EXIT");
        EXPECT_EQ(outcome.code, c.code) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        // The file is there exactly when its folder was, so a failed snapshot does not create the
        // missing folder on the way.
        EXPECT_EQ(base::FileManager::defaultManager()->fileExistsAtPath(path), c.writable);
    }
}

// Without a display, and with no way to open a window, for the life of the object.
class NoDisplay {
public:
    // Variables that are set are remembered and then all three are removed. The value is copied
    // into a string first, because the pointer from `getenv` may no longer be good after
    // `unsetenv`.
    NoDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            unsetenv(name);
        }
    }
    // Only variables that had a value come back; one that was unset at the start stays unset.
    ~NoDisplay() {
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// A program that cannot do what it was asked says why on stderr and ends with a code that is not 0.
TEST(HostRunApplication, FailuresSayWhyAndEndWithACodeThatIsNotZero) {
    testsupport::TempHome home;
    auto files = base::FileManager::defaultManager();
    // An ordinary file, used below as a home path that exists but is not a folder.
    ASSERT_TRUE(files->createFileAtPath(home.pathFor("a-file"), "x"));
    NoDisplay noDisplay;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string message;
        // How many newlines stderr must hold. One line is the rule; the unknown option prints two,
        // and the run that succeeds prints none.
        long lines = 1;
    } cases[] = {
        {"an unknown option", {"--nonsense"}, 2, "app: unknown option: --nonsense", 2},
        {"a home whose parent is missing",
         {"--headless", "--home", home.pathFor("gone/home")},
         2,
         "app: cannot use " + home.pathFor("gone/home") + " as the home folder: its parent folder " +
             home.pathFor("gone") + " does not exist"},
        {"a home that is a file",
         {"--headless", "--home", home.pathFor("a-file")},
         2,
         "app: cannot use " + home.pathFor("a-file") + " as the home folder: it is not a folder"},
        {"a home nothing can be written in",
         {"--headless", "--home", "/proc"},
         2,
         "app: cannot use /proc as the home folder: nothing can be written in it"},
        {"a window without a display", {"--home", home.pathFor("windowed")}, 1, "app: no display to open a window on"},
        {"a new home in a folder that is there",
         {"--headless", "--run-for=0", "--home", home.pathFor("new")},
         0,
         "",
         0},
    };
    // The message is compared as a prefix, so text may follow it, while the line count keeps that
    // extra text in bounds. An empty message is stricter and demands an empty stderr.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto outcome = run(c.args, std::make_shared<Painted>());
        EXPECT_EQ(outcome.code, c.code);
        if (c.message.empty())
            EXPECT_EQ(outcome.err, "");
        else
            EXPECT_EQ(outcome.err.rfind(c.message, 0), 0u) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), c.lines) << outcome.err;
    }
    // A home is created when only its last folder is missing. With `gone/home` the parent is
    // missing too, and the refused run must not have made `gone` either.
    EXPECT_TRUE(files->fileExistsAtPath(home.pathFor("new")));
    EXPECT_FALSE(files->fileExistsAtPath(home.pathFor("gone")));
}

// Two instances started at once with the same new home both start: the one whose folder the
// other made a moment before uses it.
TEST(HostRunApplication, InstancesStartedTogetherShareANewHome) {
    testsupport::TempHome home;
    constexpr int Instances = 8;
    for (int round = 0; round < 20; ++round) {
        // Each round needs a path that does not exist yet, since the race is over who creates the
        // folder. Twenty rounds give the threads more chances to collide.
        const std::string path = home.pathFor("together-" + std::to_string(round));
        // Holds the threads back until all eight have arrived, so that they reach the folder check
        // as close together as possible. The count must equal the number of threads, or they would
        // wait for ever.
        std::latch start(Instances);
        std::vector<std::optional<std::string>> answers(Instances);
        std::vector<std::thread> instances;
        for (int i = 0; i < Instances; ++i) {
            // `i` is captured by value because the loop goes on changing it. Each thread writes
            // its own element of a vector that was sized beforehand, so no lock is needed.
            instances.emplace_back([&, i] {
                start.arrive_and_wait();
                answers[i] = host::unusableHome(path);
            });
        }
        // Every thread is joined before the first answer is read. An empty answer means the home
        // can be used; otherwise it holds the reason, which is printed only when the check fails.
        for (auto& instance : instances) instance.join();
        for (const auto& answer : answers) EXPECT_EQ(answer, std::nullopt) << *answer;
    }
}

// --help and --version tell of the program its bundle names, and of nothing in the sources.
TEST(HostRunApplication, HelpAndVersionNameTheProgramOfTheBundle) {
    testsupport::TempHome home;
    auto files = base::FileManager::defaultManager();
    ASSERT_TRUE(files->createFileAtPath(home.pathFor("Info.json"),
                                        R"({"CFBundleName": "Sampler", "CFBundleDisplayName": "sampler",
                                            "CFBundleShortVersionString": "2.5"})"));
    // This path is process-wide. It is reset near the end of the test so that later tests get
    // their program name from the arguments again.
    base::Bundle::setMainBundlePath(home.path());
    host::ProgramInfo info{"a sample program.", {{"SAMPLE_COLOUR", "the panel's colour"}}};
    // The two names in the bundle differ only in the capital, which shows that the display name is
    // taken before `CFBundleName`. The "app" passed in is the fallback for when no bundle gives a
    // name.
    EXPECT_EQ(host::productName("app"), "sampler");
    EXPECT_EQ(host::versionText("app"), "sampler 2.5");
    auto version = run({"--version"}, std::make_shared<Painted>());
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "sampler 2.5\n");
    std::string help = host::helpText("app", info);
    EXPECT_EQ(help.rfind("sampler: a sample program.\n", 0), 0u) << help;
    for (const char* part : {"--home DIR", "--version", "~/.local/share/orvenda/", "ORVENDA_HOME", "XDG_DATA_HOME",
                             "DISPLAY", "SAMPLE_COLOUR", "the panel's colour", "F8", "F9"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // Fragments of file names and source paths that would show up if the help text pointed its
    // reader to the code.
    for (const char* source : {".h)", ".h ", ".cpp", "Platform/"})
        EXPECT_EQ(help.find(source), std::string::npos) << source;
    base::Bundle::setMainBundlePath({});
    EXPECT_EQ(host::productName("app"), "app") << "without a bundle, the program's name";
}

// A program's work ahead of its launch (libraries it loads on other threads) is for a launch only:
// asking for the version or the options, or a home that cannot be used, starts none of it.
TEST(HostRunApplication, WorkAheadOfTheLaunchIsStartedOnlyForALaunch) {
    testsupport::TempHome home;
    int started = 0;
    host::ProgramInfo info;
    // Counts how often the work is started. The counter is captured by reference, so it has to
    // outlive every run below.
    info.loadAhead = [&started] { ++started; };
    // Does the same as `run` but also passes `info`, which carries the hook. The captured text is
    // fetched only to end the capture and is thrown away.
    auto runWith = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "app");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code =
            host::runApplication(static_cast<int>(argv.size()), argv.data(), std::make_shared<Painted>(), info);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return code;
    };
    ASSERT_TRUE(base::FileManager::defaultManager()->createFileAtPath(home.pathFor("a-file"), "not a folder"));
    EXPECT_EQ(runWith({"--version"}), 0);
    EXPECT_EQ(runWith({"--help"}), 0);
    EXPECT_EQ(runWith({"--headless", "--home", home.pathFor("a-file"), "--run-for=0"}), 2);
    // Checked once after the three runs: a single start in any of them would already show here.
    // The launch that follows must then raise the count to exactly 1.
    EXPECT_EQ(started, 0);
    EXPECT_EQ(runWith({"--headless", "--home", home.pathFor("app-home"), "--run-for=0"}), 0);
    EXPECT_EQ(started, 1);
}

TEST(HostRunApplication, HelpListsTheOptionsAndRunsNothing) {
    std::vector<std::string> args = {"app", "--help"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The delegate is held in a variable until the end of the test, so a window it had made would
    // not vanish with it before the last check.
    auto app = std::make_shared<Painted>();
    testing::internal::CaptureStdout();
    EXPECT_EQ(host::runApplication(2, argv.data(), app), 0);
    std::string out = testing::internal::GetCapturedStdout();
    for (const char* option : {"--headless", "--device", "--home DIR", "--script FILE", "--snapshot-dir DIR",
                               "--run-for", "--tap", "--snapshot=", "--zoom", "--help"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
    // `Painted` shows a window as soon as it is launched, so an empty list means that help
    // returned without launching it.
    EXPECT_TRUE(ui::Application::shared().windows().empty());
}

}  // namespace
