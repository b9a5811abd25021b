#pragma once
// The older edition's device id: a random UUID kept in the keychain under the service
// "QLYUniqueKeychainAttributeServiceIdentifier", so it stays the same for the application on this
// device until it is cleared.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qly {

class QLYAppSpecificUDID : public base::Object {
public:
    static constexpr const char* KeychainServiceIdentifier = "QLYUniqueKeychainAttributeServiceIdentifier";

    // Sets the base query {class: generic password, service: the identifier}.
    QLYAppSpecificUDID();

    // The stored id, or a new one stored now; none when the keychain fails for another reason
    // than a missing item.
    std::optional<std::string> applicationUDID();
    // A new UUID's text (upper-case hex with dashes) as UTF-8 bytes.
    static std::string generateUDID();
    bool writeDataToKeychain(const std::string& data);
    // Deletes the items of the base query.
    void clearUDID();

    const base::Value& baseQuery() const { return baseQuery_; }
    void setBaseQuery(base::Value query) { baseQuery_ = std::move(query); }

private:
    std::string service() const;
    base::Value baseQuery_;
};

}  // namespace qly
