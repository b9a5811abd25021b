#include "Shared/Application/CoreDataStack.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/VKO.h"

#include <mutex>

namespace vko {

namespace {

std::mutex& stackMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<sys::ManagedObjectContext>& sharedContext() {
    static std::shared_ptr<sys::ManagedObjectContext> context;
    return context;
}

}  // namespace

std::shared_ptr<const sys::ManagedObjectModel> managedObjectModel() {
    static const auto model = std::make_shared<const sys::ManagedObjectModel>(
        ModelName, std::vector<sys::EntityDescription>{VKO::entityDescription()});
    return model;
}

std::shared_ptr<sys::ManagedObjectContext> managedObjectContext() {
    std::lock_guard lock(stackMutex());
    auto& context = sharedContext();
    if (context) return context;
    std::string path = base::documentsDirectory() + "/" + StoreFileName;
    base::ErrorPtr error;
    context = sys::ManagedObjectContext::open(managedObjectModel(), path, &error);
    if (!context) {
        VKOLog("Unresolved error %@, the appliances are kept in memory only", error);
        context = sys::ManagedObjectContext::openInMemory(managedObjectModel());
    }
    return context;
}

bool startEmptyStore() {
    std::lock_guard lock(stackMutex());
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
}

}  // namespace vko
