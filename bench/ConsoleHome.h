#pragma once
// A fresh app home for the console (its store and keychain) in a temporary folder, removed with
// the store when the object goes, after the appliances and the client; its log lines go nowhere
// and its keychain keeps its file, whatever session bus the shell has.

#include "Platform/Foundation/AppHome.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/VKOLog.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bench {

class ConsoleHome {
public:
    // `name` begins the folder's name.
    explicit ConsoleHome(const std::string& name)
        : home_((std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string()) {
        made_ = mkdtemp(home_.data()) != nullptr;
        if (!made_) return;
        base::AppHome::setRoot(home_);
        // The temporary home's tokens stay out of the user's keyring: the keychain keeps its
        // file, as on a machine without a Secret Service.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvenda-bench-has-no-session-bus", 1);
        vko::setLogSink([](const std::string&, const char*, int, const char*) {});
    }
    ~ConsoleHome() {
        vko::resetManagedObjectContextForTesting();
        if (made_) std::filesystem::remove_all(home_);
    }
    ConsoleHome(const ConsoleHome&) = delete;
    ConsoleHome& operator=(const ConsoleHome&) = delete;

    bool made() const { return made_; }

private:
    std::string home_;
    bool made_ = false;
};

}  // namespace bench
