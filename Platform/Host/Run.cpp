#include "Platform/Host/Run.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Host/DesktopHost.h"
#include "Platform/Host/HeadlessHost.h"

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

std::optional<double> number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<sys::DeviceProfile> deviceProfileNamed(const std::string& name) {
    sys::DeviceProfile profile;
    if (name == "phone-tall") return profile;
    if (name == "phone") {
        profile.screenHeight = 480;
        return profile;
    }
    if (name == "pad") {
        profile.model = "Pad";
        profile.idiom = sys::UserInterfaceIdiom::Pad;
        profile.screenWidth = 768;
        profile.screenHeight = 1024;
        return profile;
    }
    return std::nullopt;
}

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string* error) {
    RunOptions options;
    auto fail = [&](const std::string& message) -> std::optional<RunOptions> {
        if (error) *error = message;
        return std::nullopt;
    };
    for (const auto& argument : arguments) {
        auto value = [&](const char* prefix) -> std::optional<std::string> {
            std::string p = prefix;
            if (argument.rfind(p, 0) != 0) return std::nullopt;
            return argument.substr(p.size());
        };
        if (argument == "--headless") {
            options.headless = true;
        } else if (auto device = value("--device=")) {
            auto profile = deviceProfileNamed(*device);
            if (!profile) return fail("unknown device: " + *device);
            options.profile = *profile;
        } else if (auto seconds = value("--run-for=")) {
            auto n = number(*seconds);
            if (!n || *n < 0) return fail("bad duration: " + *seconds);
            options.runFor = *n;
        } else if (auto point = value("--tap=")) {
            auto comma = point->find(',');
            auto x = comma == std::string::npos ? std::nullopt : number(point->substr(0, comma));
            auto y = comma == std::string::npos ? std::nullopt : number(point->substr(comma + 1));
            if (!x || !y) return fail("bad point: " + *point);
            options.taps.push_back({*x, *y});
        } else if (auto path = value("--snapshot=")) {
            if (path->empty()) return fail("empty snapshot path");
            options.snapshotPath = *path;
        } else if (auto zoom = value("--zoom=")) {
            auto n = number(*zoom);
            if (!n || *n <= 0) return fail("bad zoom: " + *zoom);
            options.zoom = *n;
        } else {
            return fail("unknown option: " + argument);
        }
    }
    return options;
}

int runApplication(int argc, char** argv, std::shared_ptr<ui::ApplicationDelegate> delegate) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    if (argc > 0 && argv[0]) base::setProcessName(argv[0]);
    std::string error;
    auto options = parseRunOptions(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options->headless) {
        HostOptions hostOptions;
        hostOptions.profile = options->profile;
        hostOptions.virtualClock = false;
        HeadlessHost host(hostOptions);
        if (!host.launch(std::move(delegate))) return 1;
        double step = options->taps.empty() ? options->runFor : options->runFor / (options->taps.size() + 1);
        for (const auto& point : options->taps) {
            host.advance(step);
            host.tap(point);
        }
        host.advance(step);
        int code = 0;
        if (!options->snapshotPath.empty()) {
            base::ErrorPtr failure;
            if (!host.writeSnapshot(options->snapshotPath, &failure)) {
                std::fprintf(stderr, "cannot write %s: %s\n", options->snapshotPath.c_str(),
                             failure ? failure->localizedDescription().c_str() : "unknown error");
                code = 1;
            }
        }
        host.application().terminate();
        return code;
    }
    DesktopOptions desktopOptions;
    desktopOptions.profile = options->profile;
    desktopOptions.zoom = options->zoom;
    if (argc > 0 && argv[0]) desktopOptions.title = base::processName();
    DesktopHost desktop(desktopOptions);
    base::ErrorPtr failure;
    if (!desktop.open(&failure)) {
        std::fprintf(stderr, "cannot open a window: %s\n",
                     failure ? failure->localizedDescription().c_str() : "unknown error");
        return 1;
    }
    if (!desktop.launch(std::move(delegate))) return 1;
    return desktop.run();
}

}  // namespace host
