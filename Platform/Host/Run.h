#pragma once
// A program's entry into a host: the desktop host by default; with "--headless" the headless host
// on the real clock, which plays a tour, runs the app for a while, taps where told and can write
// the screen to PNG files. The options (a value follows "=" or comes as the next argument) are
// those of usageText().

#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct RunOptions {
    bool headless = false;
    sys::DeviceProfile profile;
    double runFor = 1.0;
    std::vector<gfx::Point> taps;
    std::string snapshotPath;
    double zoom = 1.0;
    // Headless: a tour file to play after launch, and a folder for a numbered PNG after each step.
    std::string scriptPath;
    std::string snapshotDir;
    // The app's home (its sandbox) instead of the per-user one.
    std::string homePath;
    bool help = false;
    bool version = false;
};

// What --help tells of a program besides the options.
struct ProgramInfo {
    // What the program is, in one sentence.
    std::string summary;
    // The environment variables only this program reads: name and meaning.
    std::vector<std::pair<std::string, std::string>> environment;
    // Work the program starts on other threads for its launch (libraries, tables), once it is sure
    // to launch and after the host's own threads are made: a thread made while a library loads
    // waits for the whole load.
    std::function<void()> loadAhead;
};

// The options, one a line, for --help.
std::string usageText(const std::string& program);
// The whole of --help: the program's name and what it is, its options, its default home, the
// environment variables it reads and the window's keys.
std::string helpText(const std::string& program, const ProgramInfo& info);
// The product name of the main bundle (its display name, else its name), else `program`.
std::string productName(const std::string& program);
// "<product> <version>" from the main bundle.
std::string versionText(const std::string& program);
// Why a folder cannot be the app's home (its parent is missing, it is no folder, nothing can be
// written in it), or none when it can; a missing folder whose parent exists is made (mode 0700).
std::optional<std::string> unusableHome(const std::string& path);

// Whether this process runs on the headless host (known once runApplication has read the options).
bool runsHeadless();

// Reads the options from the command line; none (with a message in `error`) for one it does not know.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string* error = nullptr);

// The profile of a device name ("phone", "phone-tall", "pad"); none for another name.
std::optional<sys::DeviceProfile> deviceProfileNamed(const std::string& name);

// Runs the app and answers the process's exit code: 0; 1 when the app or a tour step failed, when
// --help or --version cannot be written, when there is no display for the window (without
// --headless) or the home folder cannot be used; 2 for a
// command line (a --home among them) or tour file that cannot be used. Each failure says why on
// stderr. It ends with the platform's exit steps (ProcessExit.h), as a program's main does once:
// the platform's threads are stopped on return.
int runApplication(int argc, char** argv, std::shared_ptr<ui::ApplicationDelegate> delegate,
                   const ProgramInfo& info = {});

}  // namespace host
