/*
 * Passes location updates from a provider to the delegates of the managers that asked for them,
 * and measures the distance between locations. Starting a manager puts a weak reference to it in a
 * process-wide list; a delivery takes the live managers from that list, and each stores the newest
 * location before it tells its delegate. The list, the delegate-setter hook and a manager's own
 * fields have separate mutexes, and the hook and the delegate callbacks run with none of them held
 * here, so they may call back into the manager. Availability is only an answer to callers and does
 * not gate a delivery.
 */
#include "Platform/Services/Location.h"

#include "Platform/Services/ProviderSlot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sys {

namespace {

// Allocated once and never freed, so the slot can still be used by code that runs during static
// destruction.
ProviderSlot<LocationProvider>& locationSlot() {
    static auto& slot = *new ProviderSlot<LocationProvider>([] { return std::make_shared<SystemLocationProvider>(); });
    return slot;
}

struct HookTable {
    std::mutex mutex;
    LocationManager::DelegateSetter setter;
};

HookTable& hooks() {
    static auto* table = new HookTable;
    return *table;
}

// The managers between start and stop. An entry does not keep its manager alive; entries of
// managers that are gone are dropped at the next start or stop.
struct UpdatingManagers {
    std::mutex mutex;
    std::vector<std::weak_ptr<LocationManager>> managers;
};

UpdatingManagers& updating() {
    static auto* list = new UpdatingManagers;
    return *list;
}

}  // namespace

base::Value Location::valueRepresentation() const {
    return base::Value{{"latitude", latitude},
                       {"longitude", longitude},
                       {"altitude", altitude},
                       {"horizontalAccuracy", horizontalAccuracy},
                       {"verticalAccuracy", verticalAccuracy},
                       {"timestamp", timestamp}};
}

std::optional<Location> Location::fromValue(const base::Value& value) {
    auto latitude = base::numberFor(value, "latitude"), longitude = base::numberFor(value, "longitude");
    if (!latitude || !longitude) return std::nullopt;
    Location location;
    location.latitude = *latitude;
    location.longitude = *longitude;
    location.altitude = base::numberFor(value, "altitude").value_or(0);
    location.horizontalAccuracy = base::numberFor(value, "horizontalAccuracy").value_or(0);
    location.verticalAccuracy = base::numberFor(value, "verticalAccuracy").value_or(0);
    location.timestamp = base::numberFor(value, "timestamp").value_or(0);
    return location;
}

// The haversine formula on a sphere. One degree of latitude on the same meridian gives dLon = 0
// and a = sin²(0.5°), about 0.0000762, so the angle comes back as 0.0174533 radians and the result
// is about 111195 metres.
double Location::distanceFromLocation(const Location& other) const {
    constexpr double EarthRadius = 6371000.0;
    constexpr double Radians = std::numbers::pi / 180.0;
    double lat1 = latitude * Radians, lat2 = other.latitude * Radians;
    double dLat = lat2 - lat1, dLon = (other.longitude - longitude) * Radians;
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * EarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

bool FakeLocationProvider::isAvailable() {
    std::lock_guard lock(mutex_);
    return available_;
}

void FakeLocationProvider::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void FakeLocationProvider::deliver(const std::vector<Location>& locations) {
    LocationManager::deliverToUpdatingManagers(locations);
}

std::shared_ptr<LocationProvider> locationProvider() { return locationSlot().get(); }
void setLocationProvider(std::shared_ptr<LocationProvider> provider) { locationSlot().set(std::move(provider)); }

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled() { return locationProvider()->isAvailable(); }

void LocationManager::setDelegateSetterHook(DelegateSetter setter) {
    std::lock_guard lock(hooks().mutex);
    hooks().setter = std::move(setter);
}

bool LocationManager::hasDelegateSetterHook() {
    std::lock_guard lock(hooks().mutex);
    return static_cast<bool>(hooks().setter);
}

void LocationManager::setDelegate(const std::shared_ptr<LocationManagerDelegate>& delegate) {
    // The setter is copied under the lock and called after it is released, so a hook may itself
    // install, remove or query the hook without deadlocking.
    DelegateSetter setter;
    {
        std::lock_guard lock(hooks().mutex);
        setter = hooks().setter;
    }
    if (setter)
        setter(*this, delegate);
    else
        setDelegateDirectly(delegate);
}

void LocationManager::setDelegateDirectly(const std::shared_ptr<LocationManagerDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

std::shared_ptr<LocationManagerDelegate> LocationManager::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void LocationManager::setAssociatedObject(const std::string& key, base::ObjectPtr object) {
    // Declared before the lock so that it is destroyed after the unlock: releasing the old object
    // may run a destructor that calls back into this manager and needs the same mutex.
    base::ObjectPtr previous;
    std::lock_guard lock(mutex_);
    auto it = associated_.find(key);
    if (it != associated_.end()) {
        previous = std::move(it->second);
        associated_.erase(it);
    }
    if (object) associated_[key] = std::move(object);
}

base::ObjectPtr LocationManager::associatedObject(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = associated_.find(key);
    return it == associated_.end() ? nullptr : it->second;
}

void LocationManager::startUpdatingLocation() {
    auto self = sharedAs<LocationManager>();
    std::lock_guard lock(updating().mutex);
    auto& list = updating().managers;
    // Removing the manager's own entry first keeps it in the list once however often it is
    // started, so it gets a delivery once; a restart moves it to the end.
    std::erase_if(list, [&](const auto& weak) { return weak.expired() || weak.lock() == self; });
    list.push_back(self);
}

void LocationManager::stopUpdatingLocation() {
    std::lock_guard lock(updating().mutex);
    std::erase_if(updating().managers, [this](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == this;
    });
}

std::optional<Location> LocationManager::location() const {
    std::lock_guard lock(mutex_);
    return location_;
}

void LocationManager::deliverLocations(const std::vector<Location>& locations) {
    if (locations.empty()) return;
    // The location before this delivery, for the old-style callback. With Z stored and A, B
    // delivered, that callback gets B as new and Z as old, and A is not reported; before any
    // delivery the old one is none.
    std::optional<Location> previous;
    {
        std::lock_guard lock(mutex_);
        previous = location_;
        location_ = locations.back();
    }
    // The manager's lock must be released by now, because delegate() takes it too. The strong
    // pointer keeps the delegate alive through the callback.
    auto target = delegate();
    if (!target) return;
    if (target->implementsDidUpdateLocations()) {
        target->didUpdateLocations(*this, locations);
    } else if (target->implementsDidUpdateToLocation()) {
        target->didUpdateToLocation(*this, locations.back(), previous);
    }
}

void LocationManager::deliverToUpdatingManagers(const std::vector<Location>& locations) {
    // Strong references are collected under the lock and used after it, so a delegate may start or
    // stop managers during the round. A manager stopped by an earlier callback of the same round
    // still gets these locations.
    std::vector<std::shared_ptr<LocationManager>> managers;
    {
        std::lock_guard lock(updating().mutex);
        for (const auto& weak : updating().managers)
            if (auto strong = weak.lock()) managers.push_back(std::move(strong));
    }
    for (const auto& manager : managers) manager->deliverLocations(locations);
}

}  // namespace sys
