/*
 * Resolves a protocol name in two steps, first to a class name and then to one cached object,
 * which the class registry builds on the first request. The constructor fills the name table and
 * registers both classes, so a lookup through sharedInstance() finds them registered.
 */
#include "Quillory/Shared/Services/QLYServiceFactory.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"

namespace qly {

QLYServiceFactory& QLYServiceFactory::sharedInstance() {
    // Never destroyed: the services and the network thread live until the process ends.
    static QLYServiceFactory* instance = new QLYServiceFactory();
    return *instance;
}

QLYServiceFactory::QLYServiceFactory()
    : serviceProtocolsAndClasses_{{QLYNetworkServiceProtocolName, "QLYNetworkService"},
                                  {QLYAuthenticationServiceProtocolName, "QLYAuthenticationService"}} {
    // Registered here, so the classes are known wherever the factory is linked.
    base::ClassRegistry::shared().registerClass("QLYNetworkService", [] {
        auto service = std::make_shared<QLYNetworkService>();
        // Started inside the creating function, so whoever gets the service from the registry has
        // one that is already started.
        service->start();
        return service;
    });
    base::registerClass<QLYAuthenticationService>("QLYAuthenticationService");
}

base::ObjectPtr QLYServiceFactory::serviceWithProtocolName(const std::string& protocolName) {
    auto entry = serviceProtocolsAndClasses_.find(protocolName);
    if (entry == serviceProtocolsAndClasses_.end())
        throw base::Exception("No such service", base::format("There is no such service profided(%@)!", protocolName));
    const std::string& className = entry->second;
    // The cache is keyed by class name, so two protocol names mapped to one class would share an
    // object.
    if (auto made = serviceInstances_.find(className); made != serviceInstances_.end()) return made->second;
    auto found = base::classNamed(className);
    base::ObjectPtr instance = found ? found->newObject() : nullptr;
    // A null result is stored too, so a class that was not found is not looked up again.
    serviceInstances_[className] = instance;
    return instance;
}

}  // namespace qly
