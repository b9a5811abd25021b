#pragma once
// VKO: the stored record of one appliance (entity "VKO" of the model "Orvenda") with its in-memory
// fetch state.
//
// Stored: name, address, username, demo, version. The password is not kept in the record: it
// lives in the keychain item of service "AppliancePassword" and account the address, and so does
// the saved session token (service "ApplianceToken"). A password that an older store still holds
// in the record is moved into the keychain when the record is first read.
//
// The fetch state (restData, the two counts, isOnline, completedFetch) is written by background
// continuations and read on the main thread: each property is read and written atomically, so a
// reader sees the old or the new value, never a part of one.

#include "Platform/Components/XML/Element.h"
#include "Shared/Controllers/REST/FeedFigures.h"
#include "Platform/Services/ManagedObjectContext.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vko {

inline constexpr const char* AppliancePasswordService = "AppliancePassword";
inline constexpr const char* ApplianceTokenService = "ApplianceToken";

// One entry of restData: a parsed feed root, the figures of a feed whose tree was let go, or "NA"
// for a feed that failed in the last refresh.
class Feed {
public:
    static Feed notAvailable() { return Feed(); }
    explicit Feed(xml::Element root) : root_(std::move(root)) {}
    // A feed of only its figures, whose tree is not kept.
    static Feed ofFigures(FeedFigures figures);

    bool isNA() const { return !root_ && !figures_; }
    // Whether the tree is kept (a feed of figures only has none).
    bool hasTree() const { return static_cast<bool>(root_); }
    // The root element; no element for "NA" or a feed of figures only.
    const xml::Element& root() const { return root_; }
    // Its figures as a feed of that type: those kept, else read off the tree.
    FeedFigures figures(const std::string& type) const;
    // "NA", the root element's name in angle brackets, or "<figures>".
    std::string description() const;

private:
    Feed() = default;
    xml::Element root_;
    std::shared_ptr<const FeedFigures> figures_;
};

// Feed type ("ManagedSystem", ...) to its feed.
using RestData = std::map<std::string, Feed>;

class VKO : public sys::ManagedObject {
public:
    static constexpr const char* EntityName = "VKO";

    std::optional<std::string> name() const { return stringForKey("name"); }
    void setName(const std::optional<std::string>& value) { setText(value, "name"); }
    std::optional<std::string> address() const { return stringForKey("address"); }
    void setAddress(const std::optional<std::string>& value) { setText(value, "address"); }
    std::optional<std::string> username() const { return stringForKey("username"); }
    void setUsername(const std::optional<std::string>& value) { setText(value, "username"); }
    std::optional<std::string> version() const { return stringForKey("version"); }
    void setVersion(const std::optional<std::string>& value) { setText(value, "version"); }
    // The demo number; 1 marks the built-in demo appliance.
    std::optional<long long> demo() const { return integerForKey("demo"); }
    void setDemo(std::optional<long long> value);
    bool isDemo() const { return demo() == 1; }

    // The keychain item of the address. Setting none removes it. An appliance without an address
    // has no password.
    std::optional<std::string> password() const;
    void setPassword(const std::optional<std::string>& value);

    // The fetch state; none of it is stored.
    std::optional<RestData> restData() const;
    void setRestData(std::optional<RestData> data);
    // Replaces one entry, only when the record has a restData dictionary; answers whether it had.
    bool setRestDataEntry(const std::string& type, Feed feed);
    // The entry of a type; none when there is no dictionary or no such entry.
    std::optional<Feed> restDataEntry(const std::string& type) const;

    long numMSErrors() const { return numMSErrors_.load(); }
    void setNumMSErrors(long count) { numMSErrors_.store(count); }
    long numMSLEDs() const { return numMSLEDs_.load(); }
    void setNumMSLEDs(long count) { numMSLEDs_.store(count); }
    bool isOnline() const { return isOnline_.load(); }
    void setIsOnline(bool online) { isOnline_.store(online); }
    bool completedFetch() const { return completedFetch_.load(); }
    void setCompletedFetch(bool completed) { completedFetch_.store(completed); }

    // "<VKO: 0x...> name (address)"; never the password.
    std::string description() const override;

    // The entity of the model.
    static sys::EntityDescription entityDescription();

protected:
    void awakeFromFetch() override;

private:
    void setText(const std::optional<std::string>& value, const char* key);

    mutable std::mutex fetchStateMutex_;
    std::optional<RestData> restData_;
    std::atomic<long> numMSErrors_{0};
    std::atomic<long> numMSLEDs_{0};
    std::atomic<bool> isOnline_{false};
    std::atomic<bool> completedFetch_{false};
};

using VKOPtr = std::shared_ptr<VKO>;

}  // namespace vko
