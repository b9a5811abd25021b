#include "Shared/Application/CoreDataStack.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Shared/Application/DamagedFiles.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/VKO.h"

#include <chrono>
#include <filesystem>
#include <mutex>

namespace vko {

namespace {

std::mutex& stackMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<sys::ManagedObjectContext>& sharedContext() {
    // Never destroyed: the queue's workers read records through it while the process quits.
    static auto& context = *new std::shared_ptr<sys::ManagedObjectContext>;
    return context;
}

// Set once the store was found busy: this run opens none.
bool& storeUnavailable() {
    static bool unavailable = false;
    return unavailable;
}

bool isBusy(const base::ErrorPtr& error) {
    if (!error || error->domain() != sys::SQLiteErrorDomain) return false;
    long primary = error->code() & 0xff;
    return primary == 5 || primary == 6;  // SQLITE_BUSY, SQLITE_LOCKED
}

// The store's files moved aside so far, "<store>.unreadable-<n>".
size_t storesSetAside(const std::string& path) {
    size_t count = 0;
    auto files = base::FileManager::defaultManager();
    for (int n = 1; files->fileExistsAtPath(base::format("%@.unreadable-%d", path, n)); ++n) ++count;
    return count;
}

// SQLite takes an empty file for a new database, but the store is never empty once made: a file
// cut to nothing (as a full disk can leave it) is a damaged store, set aside like any other.
void setAsideIfEmpty(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) != 0 || error) return;
    if (auto aside = sys::ManagedObjectContext::moveStoreAside(path))
        VKOLog("The store %@ was empty; moved it to %@ and started a new store", path, *aside);
}

}  // namespace

std::shared_ptr<const sys::ManagedObjectModel> managedObjectModel() {
    static const auto& model =
        *new std::shared_ptr<const sys::ManagedObjectModel>(std::make_shared<const sys::ManagedObjectModel>(
            ModelName,
            std::vector<sys::EntityDescription>{VKO::entityDescription()}));  // never destroyed, as the context
    return model;
}

std::shared_ptr<sys::ManagedObjectContext> managedObjectContext() {
    std::lock_guard lock(stackMutex());
    auto& context = sharedContext();
    if (context || storeUnavailable()) return context;
    std::string path = base::documentsDirectory() + "/" + StoreFileName;
    size_t asideBefore = storesSetAside(path);
    setAsideIfEmpty(path);
    base::ErrorPtr error;
    // Each try waits for the lock a while itself.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(StoreLockWait);
    do {
        error.reset();
        context = sys::ManagedObjectContext::open(managedObjectModel(), path, &error);
    } while (!context && isBusy(error) && std::chrono::steady_clock::now() < giveUp);
    if (storesSetAside(path) > asideBefore) noteLaunchProblem(LaunchProblem::StoreSetAside);
    if (!context && isBusy(error)) {
        storeUnavailable() = true;
        noteLaunchProblem(LaunchProblem::StoreBusy);
        return nullptr;
    }
    if (!context) {
        VKOLog("Unresolved error %@, the appliances are kept in memory only", error);
        context = sys::ManagedObjectContext::openInMemory(managedObjectModel());
    }
    return context;
}

bool startEmptyStore() {
    std::lock_guard lock(stackMutex());
    // Another program's store is not this run's to remove.
    if (storeUnavailable()) return false;
    sharedContext().reset();
    auto files = base::FileManager::defaultManager();
    std::string path = base::documentsDirectory() + "/" + StoreFileName;
    bool removed = true;
    // SQLite's side files go with the store, or the next open would replay them.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::string file = path + suffix;
        if (files->fileExistsAtPath(file) && !files->removeItemAtPath(file)) removed = false;
    }
    return removed;
}

void resetManagedObjectContextForTesting() {
    std::lock_guard lock(stackMutex());
    sharedContext().reset();
    storeUnavailable() = false;
}

}  // namespace vko
