// Location managers: the delegate held weakly, updates in the form the delegate implements, the
// process-wide delegate-setter hook, and the fake provider delivering to updating managers.

#include "Platform/Services/Location.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sys::Location;
using sys::LocationManager;

// Answers yes to both forms of update, so it shows which one the manager picks. singles counts
// calls of the one-location form and is expected to stay 0 while batches fills.
class ListDelegate : public sys::LocationManagerDelegate {
public:
    bool implementsDidUpdateLocations() const override { return true; }
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
        batches.push_back(locations);
    }
    bool implementsDidUpdateToLocation() const override { return true; }
    void didUpdateToLocation(LocationManager&, const Location&, const std::optional<Location>&) override { ++singles; }
    std::vector<std::vector<Location>> batches;
    int singles = 0;
};

// Claims only the one-location form and leaves the list form at the base class's answer. Each pair
// holds the new location first and the previous one, if any, second.
class SingleDelegate : public sys::LocationManagerDelegate {
public:
    bool implementsDidUpdateToLocation() const override { return true; }
    void didUpdateToLocation(LocationManager&, const Location& to, const std::optional<Location>& from) override {
        updates.emplace_back(to, from);
    }
    std::vector<std::pair<Location, std::optional<Location>>> updates;
};

Location at(double latitude, double longitude) {
    Location location;
    location.latitude = latitude;
    location.longitude = longitude;
    return location;
}

class LocationTest : public ::testing::Test {
protected:
    void SetUp() override { sys::setLocationProvider(provider); }
    // The hook and the provider belong to the process, not to one manager. A hook left in place
    // would run in later tests and use references to locals of a test that has returned.
    void TearDown() override {
        LocationManager::setDelegateSetterHook(nullptr);
        sys::setLocationProvider(nullptr);
    }
    std::shared_ptr<sys::FakeLocationProvider> provider = std::make_shared<sys::FakeLocationProvider>();
};

TEST(LocationDistance, GreatCircleMetres) {
    // One degree along the equator is 6,371,000 m times pi / 180, about 111,195 m. The tolerance
    // of 1 m ties the result to that mean radius; the equatorial radius would give about 111,319
    // m.
    EXPECT_NEAR(at(0, 0).distanceFromLocation(at(0, 1)), 111195, 1);
    EXPECT_NEAR(at(48.8566, 2.3522).distanceFromLocation(at(51.5074, -0.1278)), 343500, 1000);
    EXPECT_DOUBLE_EQ(at(10, 10).distanceFromLocation(at(10, 10)), 0);
}

TEST(LocationValue, RoundTripAndMissingCoordinates) {
    const sys::Location location{48.137, 11.575, 520, 5, 8, 1700000000.5};
    EXPECT_EQ(sys::Location::fromValue(location.valueRepresentation()), location);
    // Integers serve as coordinates too, and absent fields take their defaults. Both coordinates
    // are required: if one is missing or is a string, the result is empty, not half filled.
    EXPECT_EQ(sys::Location::fromValue(base::Value{{"latitude", 1}, {"longitude", 2}}), (sys::Location{1, 2}));
    EXPECT_FALSE(sys::Location::fromValue(base::Value{{"latitude", 1.0}}));
    EXPECT_FALSE(sys::Location::fromValue(base::Value{{"latitude", "1"}, {"longitude", 2.0}}));
    EXPECT_FALSE(sys::Location::fromValue(base::Value::array()));
}

TEST_F(LocationTest, AvailabilityFollowsTheProvider) {
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    provider->setAvailable(false);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    sys::setLocationProvider(nullptr);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
}

TEST_F(LocationTest, UpdatesReachTheDelegateInTheFormItImplements) {
    auto manager = std::make_shared<LocationManager>();
    auto list = std::make_shared<ListDelegate>();
    manager->setDelegate(list);
    manager->startUpdatingLocation();
    // Two locations in one delivery make one call with both. The manager's own location becomes
    // the last of them, (2, 2).
    provider->deliver({at(1, 1), at(2, 2)});
    ASSERT_EQ(list->batches.size(), 1u);
    EXPECT_EQ(list->batches[0].size(), 2u);
    EXPECT_EQ(list->singles, 0);
    EXPECT_EQ(manager->location(), at(2, 2));

    auto single = std::make_shared<SingleDelegate>();
    // The delegate changes while updates run, with no second start. The manager supplies the
    // previous location, so the new delegate gets (2, 2), which was delivered before it was set.
    manager->setDelegate(single);
    provider->deliver({at(3, 3)});
    ASSERT_EQ(single->updates.size(), 1u);
    EXPECT_EQ(single->updates[0].first, at(3, 3));
    EXPECT_EQ(single->updates[0].second, at(2, 2));

    manager->stopUpdatingLocation();
    provider->deliver({at(4, 4)});
    EXPECT_EQ(single->updates.size(), 1u);
}

TEST_F(LocationTest, TheDelegateIsHeldWeakly) {
    auto manager = std::make_shared<LocationManager>();
    auto delegate = std::make_shared<ListDelegate>();
    manager->setDelegate(delegate);
    // Expires only if the manager kept no owning reference when the test drops its own.
    std::weak_ptr<ListDelegate> weak = delegate;
    delegate.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(manager->delegate(), nullptr);
    manager->deliverLocations({at(1, 1)});  // nobody to tell, nothing fails
}

TEST_F(LocationTest, TheSetterHookChoosesWhatTheManagerKeeps) {
    struct Wrapper : base::Object, sys::LocationManagerDelegate {
        std::shared_ptr<sys::LocationManagerDelegate> inner;
    };
    std::vector<const sys::LocationManagerDelegate*> seen;
    LocationManager::setDelegateSetterHook([&](LocationManager& manager, const auto& delegate) {
        seen.push_back(delegate.get());
        auto wrapper = std::make_shared<Wrapper>();
        wrapper->inner = delegate;
        // The manager's reference is weak and the local pointer ends with the lambda, so the
        // associated object has to own the wrapper.
        manager.setAssociatedObject("wrapper", wrapper);
        // Stores the wrapper without going through the hook; setDelegate here would call the hook
        // again without end.
        manager.setDelegateDirectly(wrapper);
    });
    EXPECT_TRUE(LocationManager::hasDelegateSetterHook());

    auto manager = std::make_shared<LocationManager>();
    auto delegate = std::make_shared<ListDelegate>();
    manager->setDelegate(delegate);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], delegate.get());
    auto kept = std::dynamic_pointer_cast<Wrapper>(manager->delegate());
    ASSERT_TRUE(kept);  // alive through the associated object only
    EXPECT_EQ(kept->inner, delegate);

    manager->setAssociatedObject("wrapper", nullptr);
    // The associated object and kept both own the wrapper, so both must let go before the
    // manager's delegate turns null.
    kept.reset();
    EXPECT_EQ(manager->delegate(), nullptr);
}

}  // namespace
