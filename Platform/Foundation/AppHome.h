#pragma once
// The app's home folder (its sandbox) and the standard folders inside it: "Documents", "Library",
// "Library/Caches" and "tmp". Each accessor creates its folder (with parents) when it is missing.
//
// The home is, in this order: the folder the host set (command line, tests), the environment
// variable ORVENDA_HOME, or the per-user data folder ($XDG_DATA_HOME or ~/.local/share)/orvenda/<app name>.

#include <string>

namespace base {

class AppHome {
public:
    // An empty path returns to the environment or per-user choice.
    static void setRoot(std::string path);
    // The folder set with setRoot, or empty.
    static std::string explicitRoot();

    // The app's name: set by the host, else the executable's file name.
    static void setAppName(std::string name);
    static std::string appName();

    // The home an app of this name has when none is set: the environment's or the per-user
    // folder, not created (empty when there is none).
    static std::string defaultRoot();

    // The chosen home folder, created on demand (mode 0700 when this creates it). Empty only when
    // no folder could be chosen at all (no home directory and nothing set).
    static std::string root();
    // The folder root() answers, not created: for a path that is only read, or made later.
    static std::string rootPath();
};

std::string homeDirectory();
std::string documentsDirectory();
std::string libraryDirectory();
std::string cachesDirectory();
std::string temporaryDirectory();

}  // namespace base
