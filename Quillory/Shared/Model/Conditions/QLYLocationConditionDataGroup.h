#pragma once
// Location conditions ("location") and the proxy that learns the device's position from the
// host's own location managers. Once the group's class is loaded, every delegate the host gives a
// location manager is wrapped in a QLYLocationDelegateProxy, which the manager keeps; the proxy
// passes every update on to the host's delegate and announces a position whenever the device has
// moved more than 200 metres from the last one announced. The live group records the announced
// positions (coordinates rounded to 3 decimals unless private data may be sent). Main thread only.

#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Location.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

namespace qly {

class QLYLocationDelegateProxy : public base::Object, public sys::LocationManagerDelegate {
public:
    static constexpr double DistanceFilterMetres = 200.0;

    // A proxy wrapping the host's delegate (not owned), with no saved location.
    static std::shared_ptr<QLYLocationDelegateProxy> proxyWithLocationDelegate(
        const std::shared_ptr<sys::LocationManagerDelegate>& delegate);

    std::shared_ptr<sys::LocationManagerDelegate> containedLocationDelegate() const { return contained_.lock(); }
    const std::optional<sys::Location>& currentSavedLocation() const { return currentSavedLocation_; }
    void setCurrentSavedLocation(std::optional<sys::Location> location) { currentSavedLocation_ = std::move(location); }

    // locationManager:didUpdateToLocation:fromLocation: — passed on to the host's delegate when it
    // takes it, then a new location far enough away is saved and announced.
    void locationManagerDidUpdateToLocation(sys::LocationManager& manager,
                                            const std::optional<sys::Location>& newLocation,
                                            const std::optional<sys::Location>& oldLocation);
    // True for none, for the first location, and for one more than 200.0 m from the saved one.
    bool distanceFilter(const std::optional<sys::Location>& location) const;

    // The manager's questions and every other update go to the host's delegate, so the proxy
    // takes exactly the updates the host's delegate takes.
    bool implementsDidUpdateToLocation() const override;
    void didUpdateToLocation(sys::LocationManager& manager, const sys::Location& newLocation,
                             const std::optional<sys::Location>& oldLocation) override;
    bool implementsDidUpdateLocations() const override;
    void didUpdateLocations(sys::LocationManager& manager, const std::vector<sys::Location>& locations) override;

    // Answered for the host's delegate.
    bool isProxy() const { return true; }
    template <typename T>
    bool isKindOfClass() const {
        return std::dynamic_pointer_cast<T>(containedLocationDelegate()) != nullptr;
    }
    template <typename T>
    bool isMemberOfClass() const {
        auto contained = containedLocationDelegate();
        return contained && typeid(*contained) == typeid(T);
    }
    std::string description() const override;
    std::string debugDescription() const { return description(); }

private:
    std::weak_ptr<sys::LocationManagerDelegate> contained_;
    std::optional<sys::Location> currentSavedLocation_;
};

class QLYLocationConditionDataGroup : public QLYAbstractConditionDataGroup {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr const char* ProxyAssociationKey = "quillory_delegateProxy";

    // Installs the location managers' delegate-setter hook, once for the process.
    static void load();
    // The hook: wraps the delegate in a proxy the manager keeps, and makes the proxy its delegate.
    static void setDelegate(sys::LocationManager& manager,
                            const std::shared_ptr<sys::LocationManagerDelegate>& delegate);
    // Without the location service there is no group (none).
    static std::shared_ptr<QLYLocationConditionDataGroup> make(bool shouldSendPrivateData);
    QLYLocationConditionDataGroup(Private, bool shouldSendPrivateData)
        : QLYAbstractConditionDataGroup(shouldSendPrivateData) {}
    ~QLYLocationConditionDataGroup() override;

    // An empty dictionary: the position is not sent at login.
    static std::optional<base::Value> initialConditionData() { return base::Value::object(); }

    void locationDidChange(const base::Notification& notification);
    // {"longitude", "latitude", "accuracy": {"horizontal", "vertical"}, "altitude"}.
    base::Value conditionsForLocation(const sys::Location& location) const;
    // {"location": {"geo": the recorded conditions}}; none before the first recording.
    std::optional<base::Value> dictionaryRepresentation() const override;
};

}  // namespace qly
