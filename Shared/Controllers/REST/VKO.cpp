/*
 * Backs one appliance's record: text fields go to the managed-object store, the password to the
 * keychain under the record's address, and fetched feeds stay in memory. A feed holds a parsed
 * tree, bare figures or neither, and callers ask for its figures without knowing which. One mutex
 * guards the feed dictionary, and readers get copies, so nothing they hold changes under a later
 * refresh.
 */
#include "Shared/Controllers/REST/VKO.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Services/Keychain.h"

namespace vko {

Feed Feed::ofFigures(FeedFigures figures) {
    Feed feed;
    feed.figures_ = std::make_shared<const FeedFigures>(std::move(figures));
    return feed;
}

FeedFigures Feed::figures(const std::string& type) const {
    // Kept figures are returned whatever `type` says; it matters only when they are read off the
    // tree.
    if (figures_) return *figures_;
    return figuresOfFeed(type, root_);
}

std::string Feed::description() const {
    if (isNA()) return "NA";
    // "NA" has already returned, so a missing root here means that figures are held.
    return root_ ? "<" + root_.name() + ">" : std::string("<figures>");
}

void VKO::setText(const std::optional<std::string>& value, const char* key) {
    setValueForKey(value ? base::Value(*value) : base::Value(nullptr), key);
}

void VKO::setDemo(std::optional<long long> value) {
    setValueForKey(value ? base::Value(*value) : base::Value(nullptr), "demo");
}

std::optional<std::string> VKO::password() const {
    auto account = address();
    if (!account) return std::nullopt;
    return sys::Keychain::passwordForService(AppliancePasswordService, *account);
}

void VKO::setPassword(const std::optional<std::string>& value) {
    auto account = address();
    // The address must be set before the password: without one the value is dropped silently.
    if (!account) return;
    if (value) {
        sys::Keychain::setPassword(*value, AppliancePasswordService, *account);
    } else {
        sys::Keychain::deletePasswordForService(AppliancePasswordService, *account);
    }
}

void VKO::awakeFromFetch() {
    // An older store kept the password in the record: move it into the keychain, and clear the
    // record's copy only once the keychain holds it, in the file at once (not at some later save).
    auto legacy = stringForKey("password");
    if (!legacy) return;
    auto account = address();
    // An empty password is cleared without touching the keychain. With no address, or when the
    // keychain refuses, the record keeps its copy and the next fetch tries again.
    if (legacy->empty() || (account && sys::Keychain::setPassword(*legacy, AppliancePasswordService, *account))) {
        setValueForKey(nullptr, "password");
        if (auto context = managedObjectContext()) context->save();
    }
}

std::optional<RestData> VKO::restData() const {
    std::lock_guard lock(fetchStateMutex_);
    return restData_;
}

void VKO::setRestData(std::optional<RestData> data) {
    std::lock_guard lock(fetchStateMutex_);
    restData_ = std::move(data);
}

bool VKO::setRestDataEntry(const std::string& type, Feed feed) {
    std::lock_guard lock(fetchStateMutex_);
    if (!restData_) return false;
    // Overwrites an existing entry, where a plain insert would keep it: "Group" held as "NA"
    // becomes the new feed.
    restData_->insert_or_assign(type, std::move(feed));
    return true;
}

std::optional<Feed> VKO::restDataEntry(const std::string& type) const {
    std::lock_guard lock(fetchStateMutex_);
    if (!restData_) return std::nullopt;
    auto it = restData_->find(type);
    if (it == restData_->end()) return std::nullopt;
    return it->second;
}

std::string VKO::description() const {
    return base::format("<VKO: %p> %@ (%@)", static_cast<const void*>(this), name(), address());
}

sys::EntityDescription VKO::entityDescription() {
    using sys::AttributeType;
    // These names must match the string keys that the accessors pass.
    return {EntityName,
            {{"name", AttributeType::String},
             {"address", AttributeType::String},
             {"username", AttributeType::String},
             // Read only to move an older store's password into the keychain; never written.
             {"password", AttributeType::String},
             {"demo", AttributeType::Integer},
             {"version", AttributeType::String}},
            [] { return std::make_shared<VKO>(); }};
}

}  // namespace vko
