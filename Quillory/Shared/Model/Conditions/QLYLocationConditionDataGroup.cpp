/*
 * Watches the host's location updates by standing between each location manager and its delegate.
 * The setter hook, installed at load, wraps each delegate in a proxy; the proxy forwards an update
 * first, then applies the distance filter and posts the position as a notification. The live group
 * observes those notifications, builds conditions from the position and hands them to the base for
 * comparison and announcement. Proxies and group know nothing of each other beyond the
 * notification, so the proxies work whether or not a group exists.
 */
#include "Quillory/Shared/Model/Conditions/QLYLocationConditionDataGroup.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Quillory/Shared/Services/QLYNotifications.h"

#include <cmath>
#include <mutex>

namespace qly {

namespace {

// Loading the library installs the hook, as the platform loads a class.
[[maybe_unused]] const bool qlyLocationHookAtLoad = (QLYLocationConditionDataGroup::load(), true);

// Scales, rounds half away from zero and scales back: 52.37403 becomes 52374.03, then 52374, then
// 52.374. A thousandth of a degree of latitude is about 111 metres.
double qlyRoundedToThreeDecimals(double degrees) { return std::round(degrees * 1000.0) / 1000.0; }

}  // namespace

// ---- The proxy

std::shared_ptr<QLYLocationDelegateProxy> QLYLocationDelegateProxy::proxyWithLocationDelegate(
    const std::shared_ptr<sys::LocationManagerDelegate>& delegate) {
    auto proxy = std::make_shared<QLYLocationDelegateProxy>();
    // Kept as a weak pointer, so wrapping a delegate does not prolong its life; each use must lock
    // it and allow for null.
    proxy->contained_ = delegate;
    return proxy;
}

void QLYLocationDelegateProxy::locationManagerDidUpdateToLocation(sys::LocationManager& manager,
                                                                  const std::optional<sys::Location>& newLocation,
                                                                  const std::optional<sys::Location>& oldLocation) {
    // The locked pointer keeps the host's delegate alive during the call below, even if the host
    // lets go of it there.
    auto contained = containedLocationDelegate();
    // The platform's delegate message always carries a new location: without one there is nothing
    // to pass on.
    if (contained && newLocation && contained->implementsDidUpdateToLocation())
        contained->didUpdateToLocation(manager, *newLocation, oldLocation);
    // The filter applies to the announcement alone; the host's delegate has already received the
    // update, however small the move.
    if (!newLocation || !distanceFilter(newLocation)) return;
    // The saved position moves on with each announcement, not with each update, so short steps add
    // up. With updates at 0, 150 and 300 metres along a line, the first and third are announced.
    currentSavedLocation_ = newLocation;
    base::NotificationCenter::defaultCenter().post(
        QLYLocationConditionDataGroupLocationDidChangeNotification, shared_from_this(),
        base::Value{{QLYLocationConditionDataGroupLocationDidChangeLocationKey, newLocation->valueRepresentation()}});
}

bool QLYLocationDelegateProxy::distanceFilter(const std::optional<sys::Location>& location) const {
    if (!location || !currentSavedLocation_) return true;
    // The comparison is strict: exactly 200.0 metres is not far enough.
    return location->distanceFromLocation(*currentSavedLocation_) > DistanceFilterMetres;
}

// Asks the delegate afresh each time, so the answer turns to false once the host's delegate is
// gone.
bool QLYLocationDelegateProxy::implementsDidUpdateToLocation() const {
    auto contained = containedLocationDelegate();
    return contained && contained->implementsDidUpdateToLocation();
}

void QLYLocationDelegateProxy::didUpdateToLocation(sys::LocationManager& manager, const sys::Location& newLocation,
                                                   const std::optional<sys::Location>& oldLocation) {
    locationManagerDidUpdateToLocation(manager, newLocation, oldLocation);
}

bool QLYLocationDelegateProxy::implementsDidUpdateLocations() const {
    auto contained = containedLocationDelegate();
    return contained && contained->implementsDidUpdateLocations();
}

void QLYLocationDelegateProxy::didUpdateLocations(sys::LocationManager& manager,
                                                  const std::vector<sys::Location>& locations) {
    if (auto contained = containedLocationDelegate()) contained->didUpdateLocations(manager, locations);
}

// The delegate interface itself has no description, so the text comes from the delegate's
// base::Object side; a delegate that is gone or is not such an object gives "(null)".
std::string QLYLocationDelegateProxy::description() const {
    if (auto object = std::dynamic_pointer_cast<base::Object>(containedLocationDelegate()))
        return object->description();
    return "(null)";
}

// ---- The group

void QLYLocationConditionDataGroup::load() {
    base::assertMainThread();
    // Guards against repeated calls, since load() is public and also runs while the library loads.
    static std::once_flag once;
    std::call_once(once,
                   [] { sys::LocationManager::setDelegateSetterHook(&QLYLocationConditionDataGroup::setDelegate); });
}

void QLYLocationConditionDataGroup::setDelegate(sys::LocationManager& manager,
                                                const std::shared_ptr<sys::LocationManagerDelegate>& delegate) {
    base::assertMainThread();
    // Every call makes a new proxy without a saved position, so the first update after a delegate
    // is set passes the filter. A null delegate gives a null proxy, which clears both the
    // association and the delegate.
    auto proxy = delegate ? QLYLocationDelegateProxy::proxyWithLocationDelegate(delegate) : nullptr;
    // The proxy is handed to the manager's keeping before it becomes the delegate; the local
    // pointer ends with this function and could not keep it alive.
    manager.setAssociatedObject(ProxyAssociationKey, proxy);
    manager.setDelegateDirectly(proxy);
}

std::shared_ptr<QLYLocationConditionDataGroup> QLYLocationConditionDataGroup::make(bool shouldSendPrivateData) {
    // Checked when the group is made: if the service is turned on later, make() has to be called
    // again.
    if (!sys::LocationManager::locationServicesEnabled()) return nullptr;
    auto group = std::make_shared<QLYLocationConditionDataGroup>(Private{}, shouldSendPrivateData);
    std::weak_ptr<QLYLocationConditionDataGroup> weak = group;
    // No sender is named, so the group hears the proxies of all location managers. Two managers
    // reporting an identical position in a row lead to one announcement, because the base drops
    // equal conditions.
    base::NotificationCenter::defaultCenter().addObserver(
        group,
        [weak](const base::Notification& notification) {
            if (auto self = weak.lock()) self->locationDidChange(notification);
        },
        QLYLocationConditionDataGroupLocationDidChangeNotification);
    return group;
}

QLYLocationConditionDataGroup::~QLYLocationConditionDataGroup() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

void QLYLocationConditionDataGroup::locationDidChange(const base::Notification& notification) {
    base::assertMainThread();
    const base::Value* value =
        base::find(notification.userInfo(), QLYLocationConditionDataGroupLocationDidChangeLocationKey);
    // A notification without the location key, or with a value that does not convert back to a
    // location, is ignored and leaves the last conditions in place.
    auto location = value ? sys::Location::fromValue(*value) : std::nullopt;
    if (location) checkIfShouldPostNotificationAfterConditionsUpdate(conditionsForLocation(*location));
}

// Private-data permission affects the coordinates alone; accuracy and altitude go out as measured
// in both cases. A move too small to alter the rounded coordinates can still count as a change
// through those values.
base::Value QLYLocationConditionDataGroup::conditionsForLocation(const sys::Location& location) const {
    base::assertMainThread();
    const bool exact = shouldSendPrivateData();
    base::Value conditions = base::Value::object();
    conditions["longitude"] = exact ? location.longitude : qlyRoundedToThreeDecimals(location.longitude);
    conditions["latitude"] = exact ? location.latitude : qlyRoundedToThreeDecimals(location.latitude);
    conditions["accuracy"] =
        base::Value{{"horizontal", location.horizontalAccuracy}, {"vertical", location.verticalAccuracy}};
    conditions["altitude"] = location.altitude;
    return conditions;
}

std::optional<base::Value> QLYLocationConditionDataGroup::dictionaryRepresentation() const {
    base::assertMainThread();
    // An empty dictionary means no position has been recorded yet, so the caller gets none and not
    // an empty "geo" entry.
    if (conditionsDictionary().empty()) return std::nullopt;
    return base::Value{{"location", {{"geo", conditionsDictionary()}}}};
}

}  // namespace qly
