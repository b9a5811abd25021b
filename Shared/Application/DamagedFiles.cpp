/*
 * Keeps damaged settings from being overwritten and collects what the launch has to tell the user.
 * Files that fail the JSON check are renamed beside their old place, and each rename is noted in
 * one process-wide record, which other code can add to through noteLaunchProblem. The notice is
 * built from that record and shown on the main queue at most once. Setting aside must run before
 * the files are read, and the notice should follow the noting, since problems noted after it was
 * told are not shown.
 */
#include "Shared/Application/DamagedFiles.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Services/Keychain.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/UIKit/AlertController.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Views/Settings/Passcode.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace vko {

namespace {

constexpr const char* AsideSuffix = ".unreadable-";

// The mutex guards both fields. It is not recursive, so code that holds it must not call a
// function here that locks it again.
struct Noted {
    std::mutex mutex;
    std::set<LaunchProblem> problems;
    bool told = false;
};

Noted& noted() {
    static Noted& state = *new Noted;  // never destroyed: threads read it while the process quits
    return state;
}

// Moves a file that is there and readable but holds no JSON object, or a folder where the file
// belongs (nothing could be saved there), to the first free "<path>.unreadable-<n>"; true when it
// moved one.
bool setAsideUnlessJSONObject(const std::string& path) {
    auto files = base::FileManager::defaultManager();
    bool folder = false;
    if (!files->fileExistsAtPath(path, &folder)) return false;
    if (!folder) {
        auto bytes = files->contentsAtPath(path);
        if (!bytes) return false;  // unreadable: then nothing overwrites it either
        auto document = base::parseJSON(*bytes);
        // Valid JSON is not enough: a file holding [1, 2] parses but is an array, so it is moved
        // aside.
        if (document && document->is_object()) return false;
    }
    // Counting up keeps earlier copies: with "-1" and "-2" taken, the file goes to "-3". A failed
    // move returns false, so the caller notes no problem.
    for (int n = 1;; ++n) {
        std::string aside = base::format("%@%s%d", path, AsideSuffix, n);
        if (files->fileExistsAtPath(aside)) continue;
        return files->moveItemAtPath(path, aside);
    }
}

std::vector<std::string> setAsideKeychains() {
    std::vector<std::string> found;
    std::filesystem::path store = sys::Keychain::storePath();
    std::error_code error;
    const std::string prefix = store.filename().string() + AsideSuffix;
    // Matching by prefix finds copies of earlier launches even when their numbers have gaps. With
    // the error code, a folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(store.parent_path(), error)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path().string());
    }
    return found;
}

}  // namespace

void setAsideDamagedSettings() {
    if (setAsideUnlessJSONObject(base::UserDefaults::pathForSuite(base::UserDefaults::standardSuiteName()))) {
        // The suite may have been read already: it reads the (now missing) file again.
        base::UserDefaults::standard()->synchronize();
        noteLaunchProblem(LaunchProblem::DefaultsSetAside);
    }
    if (setAsideUnlessJSONObject(sys::Keychain::storePath())) noteLaunchProblem(LaunchProblem::KeychainSetAside);
}

void noteLaunchProblem(LaunchProblem problem) {
    std::lock_guard lock(noted().mutex);
    // A set, so noting the same problem twice still gives one line in the notice.
    noted().problems.insert(problem);
}

bool launchHadProblem(LaunchProblem problem) {
    std::lock_guard lock(noted().mutex);
    return noted().problems.contains(problem);
}

bool setAsideKeychainExists() { return !setAsideKeychains().empty(); }

void removeSetAsideKeychains() {
    // The paths are collected before the first removal, so the folder is not changed while it is
    // being listed.
    for (const auto& path : setAsideKeychains()) base::FileManager::defaultManager()->removeItemAtPath(path);
}

std::string launchProblemsMessage() {
    std::lock_guard lock(noted().mutex);
    const auto& problems = noted().problems;
    std::vector<std::string> lines;
    if (problems.contains(LaunchProblem::DefaultsSetAside))
        lines.push_back("The settings were damaged and start afresh.");
    if (problems.contains(LaunchProblem::KeychainSetAside)) {
        lines.push_back("The saved passwords and the passcode were damaged: enter the appliances' passwords again.");
        // The gate stays while the damaged file may hold the passcode: the user learns the way past it.
        if (requirePassword())
            lines.push_back(
                "The passcode is still asked for. If it is lost, tap Reset Passcode: that clears all of myVKO's "
                "data and opens it without a passcode.");
    }
    if (problems.contains(LaunchProblem::StoreSetAside))
        lines.push_back("The list of appliances was damaged and starts empty: add the appliances again.");
    if (problems.contains(LaunchProblem::StoreBusy))
        lines.push_back(
            "The list of appliances is in use by another program and was not opened, so that no change is "
            "lost: quit that program and start myVKO again.");
    // StoreBusy is left out because that store was not moved; with it alone, this line would be
    // untrue.
    if (problems.contains(LaunchProblem::DefaultsSetAside) || problems.contains(LaunchProblem::KeychainSetAside) ||
        problems.contains(LaunchProblem::StoreSetAside))
        lines.push_back("The damaged files were kept beside the new ones.");
    std::string message;
    // The newline goes before each line but the first, so two lines give "a\nb" with none at the
    // end.
    for (const auto& line : lines) message += (message.empty() ? "" : "\n") + line;
    return message;
}

void tellLaunchProblemsOnce() {
    // Built before the lock below is taken, because launchProblemsMessage locks the same mutex and
    // would deadlock inside it.
    std::string message = launchProblemsMessage();
    {
        std::lock_guard lock(noted().mutex);
        // Checking and setting the flag under one lock lets a single caller through when two
        // arrive together. An empty message leaves the flag unset, so a problem noted later can
        // still be told.
        if (message.empty() || noted().told) return;
        noted().told = true;
    }
    VKOLog("%@: %@", std::string(LaunchProblemsTitle), message);
    // Once the launch has settled which screen is in front (the gate may give way to a new one).
    base::dispatch::async(base::dispatch::mainQueue(), [message] {
        auto window = ui::Application::shared().keyWindow();
        // The alert goes on the last controller of the presentation chain, as one that already
        // presents another cannot present it.
        auto top = window ? window->rootViewController() : nullptr;
        while (top && top->presentedViewController()) top = top->presentedViewController();
        if (!top) return;
        auto alert =
            std::make_shared<ui::AlertController>(LaunchProblemsTitle, message, ui::AlertControllerStyle::Alert);
        alert->addAction(std::make_shared<ui::AlertAction>("OK", ui::AlertActionStyle::Default));
        top->presentViewController(alert, true, nullptr);
    });
}

void resetLaunchProblemsForTesting() {
    std::lock_guard lock(noted().mutex);
    noted().problems.clear();
    noted().told = false;
}

}  // namespace vko
