// The service locator's table and its one network service, and the notification names and the
// two queued posting styles the components meet through.

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace qly;

TEST(QLYServiceFactory, OneServicePerProtocolName) {
    auto& factory = QLYServiceFactory::sharedInstance();
    EXPECT_EQ(&factory, &QLYServiceFactory::sharedInstance());
    EXPECT_EQ(factory.serviceProtocolsAndClasses(),
              (std::map<std::string, std::string>{{"QLYNetworkServiceProtocol", "QLYNetworkService"},
                                                  {"QLYAuthenticationServiceProtocol", "QLYAuthenticationService"}}));

    // The typed lookup and the lookup by plain name must lead to the same object, so the pointers
    // are compared, not the contents.
    auto network = factory.service<QLYNetworkService>(QLYNetworkServiceProtocolName);
    ASSERT_TRUE(network);
    EXPECT_EQ(factory.serviceWithProtocolName("QLYNetworkServiceProtocol"), network);
    // The service is not required to be executing as soon as it is handed out, so the main loop is
    // run until it reports that it is.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return network->isExecuting(); }));
    auto login = factory.service<QLYAuthenticationService>(QLYAuthenticationServiceProtocolName);
    ASSERT_TRUE(login);
    EXPECT_EQ(factory.serviceWithProtocolName(QLYAuthenticationServiceProtocolName), login);

    // A service made around the factory is refused; the factory keeps handing out its own.
    try {
        // This relies on the lookup above having already made the factory's own instance; the
        // constructor raises for the second one, so the failure line below is reached only if it
        // does not.
        QLYNetworkService second;
        ADD_FAILURE() << "a second network service was made";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "Object doubled");
        EXPECT_EQ(e.reason(),
                  "Class QLYNetworkService has been instantiated more than once! Use QLYServiceFactory to "
                  "get the instance of it, please!");
    }
    // The refused construction must not have replaced or dropped the entry in the table.
    EXPECT_EQ(factory.serviceWithProtocolName(QLYNetworkServiceProtocolName), network);

    try {
        // An unknown name raises instead of giving back a null service, so a caller learns of the
        // mistake at the lookup.
        factory.serviceWithProtocolName("QLYUsersServiceProtocol");
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "No such service");
        EXPECT_EQ(e.reason(), "There is no such service profided(QLYUsersServiceProtocol)!");
    }
}

TEST(QLYNotifications, NamesAreTheirOwnValues) {
    const std::pair<const char*, const char*> names[] = {
        {QLYLogDataObjectNotification, "QLYLogDataObjectNotification"},
        {QLYExceptionLogNotification, "QLYExceptionLogNotification"},
        {QLYApplicationExceptionOccuredNotification, "QLYApplicationExceptionOccuredNotification"},
        {QLYLogFlushNotification, "QLYLogFlushNotification"},
        {QLYFeedbackNotification, "QLYFeedbackNotification"},
        {QLYShowQuilloryReportProblemScreenNotification, "QLYShowQuilloryReportProblemScreenNotification"},
        {QLYShakeEventOccured, "QLYShakeEventOccured"},
        {QLYApplicationUpdateAvailableNotification, "QLYApplicationUpdateAvailableNotification"},
        {QLYSessionHandleFailedToLogin, "QLYSessionHandleFailedToLogin"},
        {QLYSessionManagerFinishedUploadingNotification, "QLYSessionManagerFinishedUploadingNotification"},
        {QLYConditionDidChangeNotification, "QLYConditionDidChangeNotification"},
        {QLYLocationConditionDataGroupLocationDidChangeNotification,
         "QLYLocationConditionDataGroupLocationDidChangeNotification"},
        {QLYWindowMakeFirstResponderNotification, "QLYWindowMakeFirstResponderNotification"},
        {QLYSessionHandleKey, "QLYSessionHandleKey"},
        {QLYSessionDescriptorKey, "QLYSessionDescriptorKey"},
        {QLYSessionHandleLoginErrorKey, "QLYSessionHandleLoginErrorKey"},
        {QLYLocationConditionDataGroupLocationDidChangeLocationKey,
         "QLYLocationConditionDataGroupLocationDidChangeLocationKey"},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two `const char*` would compare
    // addresses.
    for (const auto& [constant, text] : names) EXPECT_STREQ(constant, text);
}

// Collects the object of each log-data notification in order of arrival. The default centre is
// shared by the whole process and its callback captures `this`, so the observer has to be removed
// before the fixture dies.
class QLYNotificationQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::NotificationCenter::defaultCenter().addObserver(
            owner, [this](const base::Notification& n) { received.push_back(n.object()); },
            QLYLogDataObjectNotification);
    }
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(owner.get()); }

    // Serves purely as the identity under which the observer is added and removed.
    std::shared_ptr<base::Object> owner = std::make_shared<base::Object>();
    // Holds shared pointers, so comparisons in the tests are by identity: two separate plain
    // objects never count as equal.
    std::vector<base::ObjectPtr> received;
};

TEST_F(QLYNotificationQueueTest, PostNowArrivesBeforeItReturns) {
    auto record = std::make_shared<base::Object>();
    QLYPostNotificationNow(QLYLogDataObjectNotification, record);
    // The loop is not run between the post and this check, so the delivery must have happened
    // inside the call.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], record);
}

TEST_F(QLYNotificationQueueTest, PostWhenIdleWaitsForTheLoopAndCoalescesOnlyTheSameObject) {
    auto first = std::make_shared<base::Object>();
    auto second = std::make_shared<base::Object>();
    // Three posts under one name: `first` and `second` differ as objects and both must survive,
    // while the repeated `second` merges with the one still queued. Coalescing by name alone would
    // leave a single delivery and lose a report.
    QLYPostNotificationWhenIdle(QLYLogDataObjectNotification, first);
    QLYPostNotificationWhenIdle(QLYLogDataObjectNotification, second);
    QLYPostNotificationWhenIdle(QLYLogDataObjectNotification, second);
    EXPECT_TRUE(received.empty()) << "not before the run loop next waits";
    // Waiting for two deliveries could stop just before an unwanted third one, so the loop is then
    // run through what has been posted before the exact comparison.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return received.size() >= 2; }));
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    // Checks order as well as count: `first`, then `second`, as they were queued.
    EXPECT_EQ(received, (std::vector<base::ObjectPtr>{first, second})) << "two reports, each once";
}

}  // namespace
