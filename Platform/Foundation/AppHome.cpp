/*
 * Picks the app's home folder and creates the standard folders inside it as they are asked for. A
 * root set by the host wins; otherwise the choice is worked out again on each call, so a changed
 * variable or app name changes the answer. The host's two settings share one mutex and are copied
 * out before any folder is touched. An empty string passed up to the folder accessors means no
 * home could be chosen.
 */
#include "Platform/Foundation/AppHome.h"

#include "Platform/Foundation/Environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace base {

namespace fs = std::filesystem;

namespace {

// The mutex is not recursive, so code holding it must not call explicitRoot() or appName(), which
// lock it themselves.
struct HomeState {
    std::mutex mutex;
    std::string root;
    std::string appName;
};

HomeState& homeState() {
    static HomeState& s = *new HomeState;  // never destroyed: threads read it while the process quits
    return s;
}

std::string executableName() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.filename().empty()) return "orvenda";
    return exe.filename().string();
}

std::string userHomeFolder() {
    if (auto home = environmentVariable("HOME"); home && !home->empty()) return *home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no limit to state; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null `found`, so both are checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string perUserRoot() {
    if (auto env = environmentVariable("ORVENDA_HOME"); env && !env->empty()) return *env;
    fs::path data;
    // A relative XDG_DATA_HOME is invalid by its own rules and is ignored.
    if (auto xdg = environmentVariable("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') {
        data = *xdg;
    } else {
        std::string home = userHomeFolder();
        if (home.empty()) return {};
        data = fs::path(home) / ".local" / "share";
    }
    // With HOME /home/u, neither of the other variables set and the app name viewer, this gives
    // /home/u/.local/share/orvenda/viewer.
    return (data / "orvenda" / AppHome::appName()).string();
}

// Creates the folder and its parents; the newly made home itself is private to the user.
void ensureFolder(const fs::path& folder, bool isHome) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    // Only the last folder gets this mode, not parents made on the way; a folder that already
    // existed returned above with its mode kept.
    if (isHome && !ec) ::chmod(folder.c_str(), 0700);
}

std::string inHome(const char* relative) {
    // Going through root() makes the home first, with its private mode; ensureFolder below would
    // otherwise create it as an ordinary parent.
    std::string home = AppHome::root();
    if (home.empty()) return {};
    fs::path folder = fs::path(home) / relative;
    ensureFolder(folder, false);
    return folder.string();
}

}  // namespace

void AppHome::setRoot(std::string path) {
    std::lock_guard lock(homeState().mutex);
    homeState().root = std::move(path);
}

std::string AppHome::explicitRoot() {
    std::lock_guard lock(homeState().mutex);
    return homeState().root;
}

void AppHome::setAppName(std::string name) {
    std::lock_guard lock(homeState().mutex);
    homeState().appName = std::move(name);
}

std::string AppHome::appName() {
    {
        std::lock_guard lock(homeState().mutex);
        if (!homeState().appName.empty()) return homeState().appName;
    }
    return executableName();
}

std::string AppHome::defaultRoot() { return perUserRoot(); }

std::string AppHome::rootPath() {
    std::string chosen = explicitRoot();
    return chosen.empty() ? perUserRoot() : chosen;
}

std::string AppHome::root() {
    std::string chosen = rootPath();
    if (chosen.empty()) return {};
    ensureFolder(chosen, true);
    return chosen;
}

std::string homeDirectory() { return AppHome::root(); }
std::string documentsDirectory() { return inHome("Documents"); }
std::string libraryDirectory() { return inHome("Library"); }
std::string cachesDirectory() { return inHome("Library/Caches"); }
std::string temporaryDirectory() { return inHome("tmp"); }

}  // namespace base
