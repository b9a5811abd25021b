/*
 * Observes the locations the host app receives, without requesting any. A hook on the location
 * manager's delegate setter wraps each delegate in a proxy, which passes callbacks on and posts a
 * notification when the device has moved far enough. A live group listens for that notification,
 * turns the location into conditions and hands them to the base class. Proxy and group know each
 * other only through the notification center, so both must use the same one.
 */
#include "Norvella/Model/Conditions/QRNLocationConditionDataGroup.h"

#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Format.h"

#include <cmath>
#include <mutex>

namespace qrn {

namespace {

// Loading the SDK installs the hook, as the platform loads a class.
[[maybe_unused]] const bool hookInstalledAtLoad = (QRNLocationConditionDataGroup::load(), true);

// The injector's center is preferred; the default center serves when there is no injector or it
// supplies none.
std::shared_ptr<base::NotificationCenter> defaultInjectorCenter() {
    if (auto injector = di::defaultInjector())
        if (auto center = injector->getObject<base::NotificationCenter>()) return center;
    return base::NotificationCenter::defaultCenter().sharedAs<base::NotificationCenter>();
}

// 52.5163 becomes 52516.3, then 52516, then 52.516. A step of 0.001 degrees of latitude is about
// 111 metres.
double roundedToThreeDecimals(double degrees) { return std::round(degrees * 1000.0) / 1000.0; }

}  // namespace

// With no center given, the default one is used, so considerLocation can post without a check.
std::shared_ptr<QRNLocationDelegateProxy> QRNLocationDelegateProxy::proxyWithLocationDelegate(
    const std::shared_ptr<sys::LocationManagerDelegate>& delegate,
    const std::shared_ptr<base::NotificationCenter>& notificationCenter) {
    auto proxy = std::make_shared<QRNLocationDelegateProxy>();
    proxy->contained_ = delegate;
    proxy->notificationCenter_ = notificationCenter
                                     ? notificationCenter
                                     : base::NotificationCenter::defaultCenter().sharedAs<base::NotificationCenter>();
    return proxy;
}

// Answers for the wrapped delegate, not for the proxy, so whoever asks which callback is supported
// gets the host's own answer. Without a delegate the answer is no.
bool QRNLocationDelegateProxy::implementsDidUpdateLocations() const {
    auto contained = containedLocationDelegate();
    return contained && contained->implementsDidUpdateLocations();
}

bool QRNLocationDelegateProxy::implementsDidUpdateToLocation() const {
    auto contained = containedLocationDelegate();
    return contained && contained->implementsDidUpdateToLocation();
}

// Only the last location is considered, as the platform orders them from oldest to newest. The
// delegate gets the full list, whatever the distance filter decides.
void QRNLocationDelegateProxy::didUpdateLocations(sys::LocationManager& manager,
                                                  const std::vector<sys::Location>& locations) {
    if (!locations.empty()) considerLocation(locations.back());
    auto contained = containedLocationDelegate();
    if (contained && contained->implementsDidUpdateLocations()) contained->didUpdateLocations(manager, locations);
}

// The older callback form follows the same path, and both forms share one saved location.
void QRNLocationDelegateProxy::didUpdateToLocation(sys::LocationManager& manager, const sys::Location& newLocation,
                                                   const std::optional<sys::Location>& oldLocation) {
    considerLocation(newLocation);
    auto contained = containedLocationDelegate();
    if (contained && contained->implementsDidUpdateToLocation())
        contained->didUpdateToLocation(manager, newLocation, oldLocation);
}

// The first location passes. Later ones are measured from the last one posted, not the last
// received, so small steps add up: on a straight line, two steps of 0.6 times DistanceFilter are
// held back once and pass at 1.2. Exactly DistanceFilter is not enough.
bool QRNLocationDelegateProxy::distanceFilter(const sys::Location& location) const {
    return !currentSavedLocation_ || location.distanceFromLocation(*currentSavedLocation_) > DistanceFilter;
}

// The saved location moves only when a notification is posted, and before posting, so an update
// arriving during the post is already measured from the new place.
void QRNLocationDelegateProxy::considerLocation(const sys::Location& location) {
    if (!distanceFilter(location)) return;
    currentSavedLocation_ = location;
    base::Value userInfo = base::Value::object();
    userInfo[QRNLocationConditionDataGroupLocationDidChangeLocationKey] =
        QRNLocationConditionDataGroup::valueFromLocation(location);
    // shared_from_this needs a proxy owned by a shared pointer, as proxyWithLocationDelegate makes
    // it.
    notificationCenter_->post(QRNLocationConditionDataGroupLocationDidChangeNotification, shared_from_this(), userInfo);
}

// Shows the wrapped delegate's description where it has one, so the proxy does not appear in its
// place.
std::string QRNLocationDelegateProxy::description() const {
    auto contained = containedLocationDelegate();
    if (auto object = std::dynamic_pointer_cast<base::Object>(contained)) return object->description();
    return base::Object::description();
}

// Runs during static initialization through hookInstalledAtLoad; the flag makes further calls
// harmless.
void QRNLocationConditionDataGroup::load() {
    static std::once_flag once;
    std::call_once(once,
                   [] { sys::LocationManager::setDelegateSetterHook(&QRNLocationConditionDataGroup::setDelegate); });
}

// Stands in for the manager's delegate setter, which is why it stores through setDelegateDirectly:
// the ordinary setter would lead back here. Each delegate set gets a new proxy with no saved
// location, so its first location is posted.
void QRNLocationConditionDataGroup::setDelegate(sys::LocationManager& manager,
                                                const std::shared_ptr<sys::LocationManagerDelegate>& delegate) {
    if (!delegate) {
        manager.setAssociatedObject(ProxyAssociationKey, nullptr);
        manager.setDelegateDirectly(nullptr);
        return;
    }
    auto proxy = QRNLocationDelegateProxy::proxyWithLocationDelegate(delegate, defaultInjectorCenter());
    // Ties the proxy's life to the manager; the local pointer ends with this function, and the
    // platform's managers do not own their delegates.
    manager.setAssociatedObject(ProxyAssociationKey, proxy);
    manager.setDelegateDirectly(proxy);
}

bool QRNLocationConditionDataGroup::isAvailable() { return sys::LocationManager::locationServicesEnabled(); }

// Wraps the conditions in two levels, {"location": {"geo": {...}}}, and answers none while there
// are no conditions.
std::optional<base::Value> QRNLocationConditionDataGroup::dictionaryRepresentation() const {
    if (!conditionsDictionary()) return std::nullopt;
    base::Value geo = base::Value::object();
    geo["geo"] = *conditionsDictionary();
    base::Value dictionary = base::Value::object();
    dictionary["location"] = std::move(geo);
    return dictionary;
}

void QRNLocationConditionDataGroup::awakeFromInjection() {
    QRNAbstractConditionDataGroup::awakeFromInjection();
    center().addObserver(sharedAs<QRNLocationConditionDataGroup>(), &QRNLocationConditionDataGroup::didChangeLocation,
                         QRNLocationConditionDataGroupLocationDidChangeNotification);
}

// A notification without a location, or with one that cannot be read back, is dropped and the last
// conditions stay.
void QRNLocationConditionDataGroup::didChangeLocation(const base::Notification& notification) {
    const base::Value* value =
        base::find(notification.userInfo(), QRNLocationConditionDataGroupLocationDidChangeLocationKey);
    if (!value) return;
    auto location = locationFromValue(*value);
    if (!location) return;
    updateConditionsAndPostNotificationIfNeeded(updateConditionsDictionaryToLocation(*location));
}

// Without leave to send private data, latitude 52.5163 and longitude 13.3777 become 52.516 and
// 13.378; altitude and accuracies are passed on unchanged either way. The setting is read once, so
// both coordinates are treated alike.
base::Value QRNLocationConditionDataGroup::updateConditionsDictionaryToLocation(const sys::Location& location) const {
    const bool exact = shouldSendPrivateData();
    base::Value accuracy = base::Value::object();
    accuracy["horizontal"] = location.horizontalAccuracy;
    accuracy["vertical"] = location.verticalAccuracy;
    base::Value conditions = base::Value::object();
    conditions["latitude"] = exact ? location.latitude : roundedToThreeDecimals(location.latitude);
    conditions["longitude"] = exact ? location.longitude : roundedToThreeDecimals(location.longitude);
    conditions["accuracy"] = std::move(accuracy);
    conditions["altitude"] = location.altitude;
    return conditions;
}

// Notification data is a base::Value, so the proxy packs the location here and the group unpacks
// it with locationFromValue; the two must stay inverse to each other.
base::Value QRNLocationConditionDataGroup::valueFromLocation(const sys::Location& location) {
    return location.valueRepresentation();
}

std::optional<sys::Location> QRNLocationConditionDataGroup::locationFromValue(const base::Value& value) {
    return sys::Location::fromValue(value);
}

}  // namespace qrn
