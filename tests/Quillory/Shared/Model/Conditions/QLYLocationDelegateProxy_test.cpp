// The location delegate proxy and the location group: every host delegate is wrapped, updates
// reach the host unchanged, and a position is announced only after more than 200 metres.

#include "Quillory/Shared/Model/Conditions/QLYLocationConditionDataGroup.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/Quillory/Shared/Model/Conditions/QLYConditionsTestSupport.h"

#include <cmath>

namespace {

using namespace qly;
using base::Value;

// One degree of latitude is about 111.2 km on the platform's sphere.
sys::Location northOf(const sys::Location& from, double metres) {
    // Measures how many metres one degree north covers from this point and scales the step by it:
    // 150 m comes to roughly 150 / 111200, or 0.00135 degrees. Longitude stays the same, so
    // distances from repeated steps north add up. The other fields are copied from the starting
    // point.
    sys::Location to = from;
    to.latitude += metres / from.distanceFromLocation(sys::Location{from.latitude + 1.0, from.longitude});
    return to;
}

// Stands in for the delegate of a host application. Whether it takes updates is chosen per
// instance, because the proxy has to treat hosts with and without the callback differently.
class HostDelegate : public base::Object, public sys::LocationManagerDelegate {
public:
    explicit HostDelegate(bool takesUpdates) : takesUpdates_(takesUpdates) {}
    bool implementsDidUpdateToLocation() const override { return takesUpdates_; }
    void didUpdateToLocation(sys::LocationManager&, const sys::Location& newLocation,
                             const std::optional<sys::Location>&) override {
        received.push_back(newLocation);
    }
    // A text of its own, so a test can tell the proxy's forwarded description from one the proxy
    // would produce itself.
    std::string description() const override { return "<the host's location delegate>"; }
    std::vector<sys::Location> received;

private:
    bool takesUpdates_;
};

class LocationProxyTest : public qlyconditionstest::ConditionsTest {
protected:
    LocationProxyTest() {
        // The base fixture switched location off; without this, make() would return no group.
        location->setAvailable(true);
        base::NotificationCenter::defaultCenter().addObserver(
            listener,
            [this](const base::Notification& n) {
                // The sender is noted even when the notification lacks the location key, so the
                // two lists can be compared to notice an announcement without a position. They
                // line up by index as long as each notification carries the key.
                if (const Value* value =
                        base::find(n.userInfo(), QLYLocationConditionDataGroupLocationDidChangeLocationKey))
                    announcedLocations.push_back(sys::Location::fromValue(*value));
                senders.push_back(n.object());
            },
            QLYLocationConditionDataGroupLocationDidChangeNotification);
    }
    ~LocationProxyTest() override { base::NotificationCenter::defaultCenter().removeObserver(listener.get()); }

    // A host's manager with its delegate set the way the host sets it.
    std::shared_ptr<sys::LocationManager> managerWith(const std::shared_ptr<HostDelegate>& delegate) {
        // The delegate is set before updates start, so the first delivered position already goes
        // through whatever setDelegate installed. The caller must keep its own reference to the
        // host delegate, because the proxy does not own it.
        auto manager = std::make_shared<sys::LocationManager>();
        manager->setDelegate(delegate);
        manager->startUpdatingLocation();
        return manager;
    }

    // Latitude, longitude and altitude come first, then the horizontal and vertical accuracy; the
    // last test below spells the same order out as a dictionary.
    const sys::Location start{48.137, 11.575, 520, 5, 8, 0};
    std::shared_ptr<base::Object> listener = std::make_shared<base::Object>();
    std::vector<std::optional<sys::Location>> announcedLocations;
    std::vector<base::ObjectPtr> senders;
};

TEST_F(LocationProxyTest, TheHostsDelegateIsWrappedAndTheManagerKeepsTheProxy) {
    // Has to come before the host sets its delegate, since the wrapping is expected at that call.
    // The other tests that go through managerWith keep the same order.
    QLYLocationConditionDataGroup::load();
    auto host = std::make_shared<HostDelegate>(true);
    auto manager = managerWith(host);
    auto proxy = std::dynamic_pointer_cast<QLYLocationDelegateProxy>(manager->delegate());
    ASSERT_NE(proxy, nullptr);
    // The proxy is also filed on the manager under this key. Clearing the delegate at the end of
    // the test must remove that entry too, or the proxy would stay behind with a manager that no
    // longer uses it.
    EXPECT_EQ(manager->associatedObject(QLYLocationConditionDataGroup::ProxyAssociationKey), proxy);
    EXPECT_EQ(proxy->containedLocationDelegate(), host);
    // It answers for the host's delegate.
    EXPECT_TRUE(proxy->isProxy());
    EXPECT_TRUE(proxy->isKindOfClass<HostDelegate>());
    EXPECT_TRUE(proxy->isKindOfClass<sys::LocationManagerDelegate>());
    // The exact-class question is answered with the host's class, and the proxy denies being its
    // own class. A host that inspects its delegate therefore sees what it set, while a C++ dynamic
    // cast still finds the proxy.
    EXPECT_TRUE(proxy->isMemberOfClass<HostDelegate>());
    EXPECT_FALSE(proxy->isMemberOfClass<QLYLocationDelegateProxy>());
    EXPECT_EQ(proxy->description(), "<the host's location delegate>");
    EXPECT_EQ(proxy->debugDescription(), "<the host's location delegate>");
    // It does not own the host's delegate.
    host.reset();
    // The test held the only owning reference, so a null here shows that the proxy neither keeps
    // the host alive nor hands out a dangling pointer.
    EXPECT_EQ(proxy->containedLocationDelegate(), nullptr);
    manager->setDelegate(nullptr);
    EXPECT_EQ(manager->associatedObject(QLYLocationConditionDataGroup::ProxyAssociationKey), nullptr);
}

TEST_F(LocationProxyTest, UpdatesReachTheHostAndOnlyMovesOfMoreThan200MetresAreAnnounced) {
    QLYLocationConditionDataGroup::load();
    auto host = std::make_shared<HostDelegate>(true);
    auto manager = managerWith(host);
    // The middle point lies 150 m from the first, and the last 270 m from the first but just 120 m
    // from the middle. The last one is announced only if distance is measured from the last
    // announced position; measured from the last update, 120 m would hold it back.
    const sys::Location first = start, near = northOf(first, 150), far = northOf(near, 120);
    ASSERT_NEAR(far.distanceFromLocation(first), 270, 0.01);
    for (const auto& update : {first, near, far}) location->deliver({update});

    // The filter affects announcements alone: the host still receives the middle position that was
    // not announced.
    EXPECT_EQ(host->received, (std::vector<sys::Location>{first, near, far}));
    ASSERT_EQ(announcedLocations.size(), 2u);
    EXPECT_EQ(announcedLocations[0], first);
    EXPECT_EQ(announcedLocations[1], far);
    // The notification's object is the proxy, not the manager or the host's delegate.
    EXPECT_EQ(senders[0], std::dynamic_pointer_cast<base::Object>(manager->delegate()));
    EXPECT_EQ(std::dynamic_pointer_cast<QLYLocationDelegateProxy>(manager->delegate())->currentSavedLocation(), far);
}

TEST_F(LocationProxyTest, DistanceFilterIsStrictlyMoreThan200Metres) {
    auto proxy = QLYLocationDelegateProxy::proxyWithLocationDelegate(nullptr);
    EXPECT_TRUE(proxy->distanceFilter(start)) << "nothing saved yet";
    // With nothing saved the filter lets even a missing location through, so it does not by itself
    // stop an empty update; the update method has to do that, as the next test shows.
    EXPECT_TRUE(proxy->distanceFilter(std::nullopt));
    proxy->setCurrentSavedLocation(start);
    sys::Location exactly = start;
    // Pick the latitude step that lands on 200.0 m as closely as doubles allow, from below.
    exactly = northOf(start, 200);
    // Rounding may put the computed point a hair beyond 200 m. Each pass moves the latitude by one
    // representable double towards the start, so the distance shrinks and the loop ends at or just
    // below the limit.
    while (exactly.distanceFromLocation(start) > 200.0)
        exactly.latitude = std::nextafter(exactly.latitude, start.latitude);
    EXPECT_FALSE(proxy->distanceFilter(exactly));
    EXPECT_TRUE(proxy->distanceFilter(northOf(start, 200.01)));
}

TEST_F(LocationProxyTest, AnUpdateWithoutANewLocationAnnouncesNothing) {
    auto host = std::make_shared<HostDelegate>(true);
    auto proxy = QLYLocationDelegateProxy::proxyWithLocationDelegate(host);
    sys::LocationManager manager;
    // Calls the proxy directly, so no load() is needed. The old location is supplied and the new
    // one is missing: the old one must not be used in its place, neither for an announcement nor
    // as the saved position.
    proxy->locationManagerDidUpdateToLocation(manager, std::nullopt, start);
    EXPECT_TRUE(announcedLocations.empty());
    EXPECT_FALSE(proxy->currentSavedLocation());
}

TEST_F(LocationProxyTest, AHostDelegateWithoutTheUpdateGetsNothingAndNothingIsAnnounced) {
    QLYLocationConditionDataGroup::load();
    auto host = std::make_shared<HostDelegate>(false);
    auto manager = managerWith(host);
    // The proxy reports the host's answer instead of claiming the callback for itself. The
    // consequence is that such a host yields no positions for the group either.
    EXPECT_FALSE(manager->delegate()->implementsDidUpdateToLocation());
    location->deliver({start});
    EXPECT_TRUE(host->received.empty());
    EXPECT_TRUE(announcedLocations.empty());
}

TEST_F(LocationProxyTest, TheGroupRecordsAnnouncedPositionsRoundedUnlessPrivateDataMayBeSent) {
    QLYLocationConditionDataGroup::load();
    qlyconditionstest::Announcements announced;
    // Two groups differing only in the flag listen at once, so a single delivery shows both forms
    // of the same position.
    auto exact = QLYLocationConditionDataGroup::make(true);
    auto rounded = QLYLocationConditionDataGroup::make(false);
    // Before any update the start-up data is an empty object rather than a position with zero
    // coordinates.
    EXPECT_EQ(QLYLocationConditionDataGroup::initialConditionData(), Value::object());
    auto host = std::make_shared<HostDelegate>(true);
    auto manager = managerWith(host);
    location->deliver({sys::Location{48.13749, 11.57551, 520, 5, 8, 0}});
    // One position was delivered and both groups announced it, hence two.
    ASSERT_EQ(announced.items.size(), 2u);
    EXPECT_EQ(exact->dictionaryRepresentation(), (Value{{"location",
                                                         {{"geo",
                                                           {{"longitude", 11.57551},
                                                            {"latitude", 48.13749},
                                                            {"accuracy", {{"horizontal", 5.0}, {"vertical", 8.0}}},
                                                            {"altitude", 520.0}}}}}}));
    // Without the flag, coordinates are rounded to three decimals: 11.57551 becomes 11.576 and
    // 48.13749 becomes 48.137. A thousandth of a degree of latitude is about 111 m.
    EXPECT_EQ((*rounded->dictionaryRepresentation())["location"]["geo"]["longitude"], 11.576);
    EXPECT_EQ((*rounded->dictionaryRepresentation())["location"]["geo"]["latitude"], 48.137);
    // Without the location service there is no group.
    location->setAvailable(false);
    // Callers of make() have to be ready for a null result.
    EXPECT_EQ(QLYLocationConditionDataGroup::make(true), nullptr);
}

}  // namespace
