#pragma once
// A program's entry into a host: the desktop host by default; with "--headless" the headless host
// on the real clock, which runs the app for a while, taps where told and can write the screen to
// a PNG file.
//
//   --headless               no window
//   --device=phone|phone-tall|pad
//                            a 320 x 480 phone, a 320 x 568 phone (the default) or a 768 x 1024 pad
//   --run-for=SECONDS        headless: how long to run (default 1)
//   --tap=X,Y                headless: a tap at a screen point after launch (repeatable, in order)
//   --snapshot=PATH          headless: the screen as a PNG file at the end
//   --zoom=FACTOR            desktop: window pixels per point

#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct RunOptions {
    bool headless = false;
    sys::DeviceProfile profile;
    double runFor = 1.0;
    std::vector<gfx::Point> taps;
    std::string snapshotPath;
    double zoom = 1.0;
};

// Reads the options from the command line; none (with a message in `error`) for one it does not know.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string* error = nullptr);

// The profile of a device name ("phone", "phone-tall", "pad"); none for another name.
std::optional<sys::DeviceProfile> deviceProfileNamed(const std::string& name);

// Runs the app and answers the process's exit code.
int runApplication(int argc, char** argv, std::shared_ptr<ui::ApplicationDelegate> delegate);

}  // namespace host
