#pragma once
// The older edition's service locator: one factory for the process that hands out one shared
// service object per protocol name, made from its class name on first request and kept for good.

#include "Platform/Foundation/Object.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qly {

inline constexpr const char* QLYNetworkServiceProtocolName = "QLYNetworkServiceProtocol";
inline constexpr const char* QLYAuthenticationServiceProtocolName = "QLYAuthenticationServiceProtocol";

class QLYServiceFactory : public base::Object {
public:
    // Made once, under a lock, on first use; never freed.
    static QLYServiceFactory& sharedInstance();

    // The shared service for the protocol name; a name outside the table raises "No such service".
    base::ObjectPtr serviceWithProtocolName(const std::string& protocolName);
    template <typename T>
    std::shared_ptr<T> service(const std::string& protocolName) {
        return std::dynamic_pointer_cast<T>(serviceWithProtocolName(protocolName));
    }

    // Protocol name to class name.
    const std::map<std::string, std::string>& serviceProtocolsAndClasses() const { return serviceProtocolsAndClasses_; }

    QLYServiceFactory(const QLYServiceFactory&) = delete;
    QLYServiceFactory& operator=(const QLYServiceFactory&) = delete;

private:
    QLYServiceFactory();
    std::map<std::string, std::string> serviceProtocolsAndClasses_;
    // Class name to the one instance; the factory is its only owner.
    std::map<std::string, base::ObjectPtr> serviceInstances_;
};

}  // namespace qly
