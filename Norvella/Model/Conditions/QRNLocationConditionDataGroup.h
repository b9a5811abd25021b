#pragma once
// Location conditions ("location"). Every delegate the host gives a location manager is wrapped
// in a QRNLocationDelegateProxy (the manager's delegate-setter hook, installed by load() for the
// rest of the process, whether or not the SDK runs). The proxy passes every update on to the
// host's delegate unchanged and posts the locations more than 200 m from the last one it posted;
// the live group turns those into change reports. Coordinates are rounded to three decimals
// unless private data may be sent. The group adds nothing to the initial conditions, and there is
// no group at all without the location service.

#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"
#include "Platform/Services/Location.h"

#include <memory>
#include <optional>

namespace qrn {

inline constexpr const char* QRNLocationConditionDataGroupLocationDidChangeNotification =
    "QRNLocationConditionDataGroupLocationDidChangeNotification";
inline constexpr const char* QRNLocationConditionDataGroupLocationDidChangeLocationKey =
    "QRNLocationConditionDataGroupLocationDidChangeLocationKey";

class QRNLocationDelegateProxy : public base::Object, public sys::LocationManagerDelegate {
public:
    static constexpr double DistanceFilter = 200.0;

    // A missing centre means the default one.
    static std::shared_ptr<QRNLocationDelegateProxy> proxyWithLocationDelegate(
        const std::shared_ptr<sys::LocationManagerDelegate>& delegate,
        const std::shared_ptr<base::NotificationCenter>& notificationCenter);

    // The host's delegate, held weakly like the manager would hold it.
    std::shared_ptr<sys::LocationManagerDelegate> containedLocationDelegate() const { return contained_.lock(); }
    const std::optional<sys::Location>& currentSavedLocation() const { return currentSavedLocation_; }

    // The proxy takes exactly the updates the host's delegate takes.
    bool implementsDidUpdateLocations() const override;
    void didUpdateLocations(sys::LocationManager& manager, const std::vector<sys::Location>& locations) override;
    bool implementsDidUpdateToLocation() const override;
    void didUpdateToLocation(sys::LocationManager& manager, const sys::Location& newLocation,
                             const std::optional<sys::Location>& oldLocation) override;

    // True for the first location, and for one more than 200.0 m from the saved one.
    bool distanceFilter(const sys::Location& location) const;

    std::string description() const override;

private:
    void considerLocation(const sys::Location& location);

    std::weak_ptr<sys::LocationManagerDelegate> contained_;
    std::shared_ptr<base::NotificationCenter> notificationCenter_;
    std::optional<sys::Location> currentSavedLocation_;
};

class QRNLocationConditionDataGroup : public QRNAbstractConditionDataGroup {
public:
    static constexpr const char* ProxyAssociationKey = "norvella_delegateProxy";

    // Installs the delegate-setter hook (once for the process).
    static void load();
    // The hook body: wraps the delegate in a proxy that the manager keeps, and makes the proxy the
    // manager's delegate.
    static void setDelegate(sys::LocationManager& manager,
                            const std::shared_ptr<sys::LocationManagerDelegate>& delegate);
    // alloc answers nil without the location service: the handler makes no group then.
    static bool isAvailable();

    static std::optional<base::Value> initialConditionDataWithSettings(const std::shared_ptr<QRNPrivateSetting>&) {
        return base::Value::object();
    }

    std::string groupName() const override { return "location"; }
    // {"location": {"geo": <last conditions>}}
    std::optional<base::Value> dictionaryRepresentation() const override;
    void awakeFromInjection() override;

    void didChangeLocation(const base::Notification& notification);
    base::Value updateConditionsDictionaryToLocation(const sys::Location& location) const;

    // A location in a notification's user info, and back.
    static base::Value valueFromLocation(const sys::Location& location);
    static std::optional<sys::Location> locationFromValue(const base::Value& value);
};

}  // namespace qrn
