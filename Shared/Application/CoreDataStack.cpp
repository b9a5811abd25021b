#include "Shared/Application/CoreDataStack.h"

#include "Platform/Foundation/AppHome.h"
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

void resetManagedObjectContextForTesting() {
    std::lock_guard lock(stackMutex());
    sharedContext().reset();
}

}  // namespace vko
