#pragma once
// Location services: locations, location managers that hand updates to their delegate, and the
// provider that produces the updates. Absent by default: this machine has no location service, so
// the machine's own provider says it is not available and never delivers. A fake delivers chosen
// locations in tests.
//
// A manager holds its delegate weakly, as the platform does. Setting a delegate goes through a
// process-wide delegate-setter hook when one is installed (the SDK wraps every delegate in its own
// proxy that way); the hook ends by calling setDelegateDirectly.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

struct Location {
    double latitude = 0;            // degrees
    double longitude = 0;           // degrees
    double altitude = 0;            // metres
    double horizontalAccuracy = 0;  // metres
    double verticalAccuracy = 0;    // metres
    double timestamp = 0;           // seconds since 1970

    // The great-circle distance in metres.
    double distanceFromLocation(const Location& other) const;
    // As a dictionary ("latitude", "longitude", "altitude", "horizontalAccuracy",
    // "verticalAccuracy", "timestamp"), for a notification's user info; and back, where a missing
    // value reads 0 but missing coordinates give none.
    base::Value valueRepresentation() const;
    static std::optional<Location> fromValue(const base::Value& value);
    bool operator==(const Location&) const = default;
};

class LocationManager;

// Both updates are optional; the manager sends only what the delegate says it implements,
// preferring the list form.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual bool implementsDidUpdateLocations() const { return false; }
    // locationManager:didUpdateLocations: (oldest first)
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {
        (void)manager, (void)locations;
    }
    virtual bool implementsDidUpdateToLocation() const { return false; }
    // locationManager:didUpdateToLocation:fromLocation:
    virtual void didUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                     const std::optional<Location>& oldLocation) {
        (void)manager, (void)newLocation, (void)oldLocation;
    }
};

class LocationProvider {
public:
    virtual ~LocationProvider() = default;
    virtual bool isAvailable() = 0;
};

class SystemLocationProvider : public LocationProvider {
public:
    bool isAvailable() override { return false; }
};

class FakeLocationProvider : public LocationProvider {
public:
    bool isAvailable() override;
    void setAvailable(bool available);
    // Hands the locations to every manager that is updating, on the calling thread.
    void deliver(const std::vector<Location>& locations);

private:
    std::mutex mutex_;
    bool available_ = true;
};

std::shared_ptr<LocationProvider> locationProvider();
void setLocationProvider(std::shared_ptr<LocationProvider> provider);

class LocationManager : public base::Object {
public:
    using DelegateSetter =
        std::function<void(LocationManager& manager, const std::shared_ptr<LocationManagerDelegate>& delegate)>;

    ~LocationManager() override;

    static bool locationServicesEnabled();
    // Installed for the rest of the process (an empty setter removes it).
    static void setDelegateSetterHook(DelegateSetter setter);
    static bool hasDelegateSetterHook();

    void setDelegate(const std::shared_ptr<LocationManagerDelegate>& delegate);
    // The platform's own setter, which the hook calls.
    void setDelegateDirectly(const std::shared_ptr<LocationManagerDelegate>& delegate);
    std::shared_ptr<LocationManagerDelegate> delegate() const;

    // An object the manager keeps alive for as long as it lives, by key (none removes it).
    void setAssociatedObject(const std::string& key, base::ObjectPtr object);
    base::ObjectPtr associatedObject(const std::string& key) const;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    std::optional<Location> location() const;

    // The provider's way in: delivers the locations to this manager's delegate.
    void deliverLocations(const std::vector<Location>& locations);
    // Every manager that is updating.
    static void deliverToUpdatingManagers(const std::vector<Location>& locations);

private:
    mutable std::mutex mutex_;
    std::weak_ptr<LocationManagerDelegate> delegate_;
    std::map<std::string, base::ObjectPtr> associated_;
    std::optional<Location> location_;
};

}  // namespace sys
