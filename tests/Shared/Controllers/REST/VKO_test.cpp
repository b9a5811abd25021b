#include "Shared/Controllers/REST/VKO.h"

#include "Platform/Services/Keychain.h"
#include "tests/Shared/Controllers/REST/ConsoleTesting.h"

namespace {

using console_testing::ConsoleTest;

// ---------------------------------------------------------------------------------------------
// The store

using VKOStore = ConsoleTest;

TEST_F(VKOStore, RecordsSurviveARestartWithTheirPasswordsInTheKeychain) {
    auto first = makeVKO("Alpha", "10.1.1.1", false, "operator", std::string("pw-alpha"));
    auto demo = makeVKO("Demo VKO", "127.0.0.1", true, "");
    first->setVersion("V7R7.9.0.0");
    ASSERT_TRUE(vko::managedObjectContext()->save());
    EXPECT_EQ(sys::Keychain::passwordForService("AppliancePassword", "10.1.1.1"), "pw-alpha");

    // A restart: the stack and the client are built anew from the store.
    client.reset();
    vko::resetManagedObjectContextForTesting();
    auto restarted = std::make_shared<vko::RESTHandler>();
    auto list = restarted->vkoList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name(), "Alpha");
    EXPECT_EQ(list[0]->address(), "10.1.1.1");
    EXPECT_EQ(list[0]->username(), "operator");
    EXPECT_EQ(list[0]->password(), "pw-alpha");
    EXPECT_EQ(list[0]->version(), "V7R7.9.0.0");
    EXPECT_FALSE(list[0]->isDemo());
    EXPECT_TRUE(list[1]->isDemo());
    // The fetch state starts empty at each launch.
    EXPECT_FALSE(list[0]->restData());
    EXPECT_FALSE(list[0]->completedFetch());
    EXPECT_EQ(list[0]->description().find("pw-alpha"), std::string::npos);
}

TEST_F(VKOStore, APasswordAnOlderStoreKeptInTheRecordMovesToTheKeychain) {
    auto old = makeVKO("Old", "10.2.2.2");
    old->setValueForKey("legacy-pw", "password");  // as an earlier version wrote it
    ASSERT_TRUE(vko::managedObjectContext()->save());
    vko::resetManagedObjectContextForTesting();

    auto records = client->fetchVKOs();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0]->password(), "legacy-pw");
    EXPECT_FALSE((*records)[0]->stringForKey("password"));

    // Cleared in the file already: a quit before any later save leaves no copy behind.
    vko::resetManagedObjectContextForTesting();
    auto again = client->fetchVKOs();
    EXPECT_FALSE((*again)[0]->stringForKey("password"));
    EXPECT_EQ((*again)[0]->password(), "legacy-pw");
}

TEST_F(VKOStore, RestDataEntriesChangeOnlyAnExistingDictionary) {
    auto record = makeVKO("Alpha", "10.1.1.1");
    EXPECT_FALSE(record->setRestDataEntry("Group", vko::Feed::notAvailable()));
    EXPECT_FALSE(record->restDataEntry("Group"));
    record->setRestData(vko::RestData{});
    EXPECT_TRUE(record->setRestDataEntry("Group", vko::Feed::notAvailable()));
    ASSERT_TRUE(record->restDataEntry("Group"));
    EXPECT_TRUE(record->restDataEntry("Group")->isNA());
    EXPECT_EQ(base::format("%@", *record->restDataEntry("Group")), "NA");
}

// ---------------------------------------------------------------------------------------------
// Counting

using VKOCounting = ConsoleTest;

std::string systemsFeed(const std::vector<std::pair<std::optional<std::string>, std::string>>& systems) {
    std::string feed = "<feed xmlns=\"http://www.w3.org/2005/Atom\">";
    for (const auto& [state, led] : systems) {
        feed += "<entry><content><ms:ManagedSystem xmlns:ms=\"urn:uom\">";
        if (state) feed += "<ms:State>" + *state + "</ms:State>";
        feed += "<ms:PhysicalSystemAttentionLEDState>" + led + "</ms:PhysicalSystemAttentionLEDState>";
        feed += "</ms:ManagedSystem></content></entry>";
    }
    return feed + "</feed>";
}

TEST_F(VKOCounting, ErrorsAndLEDsFollowTheExactRules) {
    struct Case {
        const char* what;
        std::optional<std::string> state;
        std::string led;
        long errors;
        long leds;
    } cases[] = {
        {"operating", "operating", "false", 0, 0},
        {"error", "error", "false", 1, 0},
        {"incomplete", "incomplete", "false", 1, 0},
        {"both words count once", "error incomplete", "true", 1, 1},
        {"inside a longer word", "errors pending", "false", 1, 0},
        {"capital letters", "Error", "TRUE", 0, 0},
        {"no state text", std::nullopt, "true", 1, 1},
        {"another state", "standby", "true", 0, 1},
    };
    long allErrors = 0, allLEDs = 0;
    std::vector<std::pair<std::optional<std::string>, std::string>> everything;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = makeVKO(c.what, "10.0.0.1");
        record->setRestData(
            vko::RestData{{"ManagedSystem", vko::Feed(xml::Element::parse(systemsFeed({{c.state, c.led}})))}});
        auto done = client->processInformationForVKO(record);
        EXPECT_EQ(done.value(), "OK");
        EXPECT_EQ(record->numMSErrors(), c.errors);
        EXPECT_EQ(record->numMSLEDs(), c.leds);
        allErrors += c.errors;
        allLEDs += c.leds;
        everything.push_back({c.state, c.led});
    }
    auto record = makeVKO("all", "10.0.0.2");
    record->setRestData(vko::RestData{{"ManagedSystem", vko::Feed(xml::Element::parse(systemsFeed(everything)))}});
    client->processInformationForVKO(record);
    EXPECT_EQ(record->numMSErrors(), allErrors);
    EXPECT_EQ(record->numMSLEDs(), allLEDs);

    // "NA", or no feeds at all, leaves both counts at 0.
    record->setRestData(vko::RestData{{"ManagedSystem", vko::Feed::notAvailable()}});
    client->processInformationForVKO(record);
    EXPECT_EQ(record->numMSErrors(), 0);
    record->setNumMSLEDs(3);
    record->setRestData(std::nullopt);
    client->processInformationForVKO(record);
    EXPECT_EQ(record->numMSLEDs(), 0);
}

// ---------------------------------------------------------------------------------------------
// Addresses

TEST(VKOAddresses, HostsAreBracketedOrEncodedAndOnlyTheApplianceGetsTheToken) {
    struct Base {
        const char* address;
        const char* url;
    } bases[] = {
        {"10.1.2.3", "https://10.1.2.3:12443/rest/api/"},
        {"console.example.net", "https://console.example.net:12443/rest/api/"},
        {"fd00::17", "https://[fd00::17]:12443/rest/api/"},
        {"[fd00::17]", "https://[fd00::17]:12443/rest/api/"},
        {"evil.example/x?@10.1.2.3", "https://evil.example%2Fx%3F%4010.1.2.3:12443/rest/api/"},
    };
    for (const auto& b : bases) EXPECT_EQ(vko::RESTHandler::baseURLForAddress(b.address), b.url) << b.address;

    struct Link {
        const char* url;
        const char* address;
        bool appliance;
    } links[] = {
        {"https://10.1.2.3:12443/rest/api/uom/x/quick/State", "10.1.2.3", true},
        {"HTTPS://Console.Example.NET:12443/a", "console.example.net", true},
        {"https://[FD00::17]:12443/a", "fd00::17", true},
        {"https://10.1.2.3:12443", "10.1.2.3", true},
        {"http://10.1.2.3:12443/a", "10.1.2.3", false},
        {"https://10.1.2.3/a", "10.1.2.3", false},
        {"https://10.1.2.3:443/a", "10.1.2.3", false},
        {"https://10.1.2.30:12443/a", "10.1.2.3", false},
        {"https://10.1.2.3:12443@evil.example:12443/a", "10.1.2.3", false},
        {"https://10.1.2.3.evil.example:12443/a", "10.1.2.3", false},
        {"/rest/api/uom/x", "10.1.2.3", false},
        {"https://[fd00::17/a", "fd00::17", false},
    };
    for (const auto& l : links) EXPECT_EQ(vko::RESTHandler::isApplianceURL(l.url, l.address), l.appliance) << l.url;
}

// The appliance may call itself by another name of the same machine in its feeds' self links:
// its token goes there too, over https to its port. A name of another machine is not trusted,
// whatever the feed says, and nothing is fetched from it with the token.
TEST_F(VKOStore, TheTokenGoesOnlyToOtherNamesOfTheSameMachine) {
    auto handler = std::make_shared<vko::RESTHandler>();
    const std::map<std::string, std::vector<std::string>> names = {
        {"10.1.2.3", {"10.1.2.3"}},
        {"console1.example.net", {"10.1.2.3"}},
        {"elsewhere.example.net", {"10.7.7.7"}},
        {"partly.example.net", {"10.1.2.3", "10.7.7.7"}},
        {"plain.example.net", {"10.1.2.3"}},
        {"next.example.net", {"10.1.2.3"}},
    };
    std::vector<std::string> asked;
    handler->setHostResolver([&](const std::string& host) {
        asked.push_back(host);
        auto found = names.find(host);
        return found == names.end() ? std::vector<std::string>{} : found->second;
    });
    handler->noteSelfLinkOfFeed(
        "10.1.2.3",
        xml::Element::parse(
            R"(<feed><link rel="SELF" href="https://Console1.example.net:12443/rest/api/uom/ManagedSystem"/>)"
            R"(<link rel="self" href="https://elsewhere.example.net:12443/rest/api/uom/x"/>)"
            R"(<link rel="self" href="https://partly.example.net:12443/rest/api/uom/x"/>)"
            R"(<link rel="self" href="https://unknown.example.net:12443/rest/api/uom/x"/>)"
            R"(<link rel="self" href="http://plain.example.net:12443/x"/><link rel="self" href="https://other.example.net/x"/>)"
            R"(<link rel="next" href="https://next.example.net:12443/x"/></feed>)"));
    struct Link {
        const char* url;
        bool carriesToken;
    } links[] = {
        {"https://10.1.2.3:12443/rest/api/uom/x", true},
        {"https://console1.example.net:12443/rest/api/uom/x/quick/State", true},
        {"http://console1.example.net:12443/a", false},
        {"https://console1.example.net:443/a", false},
        {"https://elsewhere.example.net:12443/a", false},
        {"https://partly.example.net:12443/a", false},
        {"https://unknown.example.net:12443/a", false},
        {"https://plain.example.net:12443/a", false},
        {"https://other.example.net:12443/a", false},
        {"https://next.example.net:12443/a", false},
        {"https://evil.example:12443/a", false},
    };
    for (const auto& l : links) EXPECT_EQ(handler->linkMayCarryToken(l.url, "10.1.2.3"), l.carriesToken) << l.url;
    EXPECT_FALSE(handler->linkMayCarryToken("https://console1.example.net:12443/a", "10.9.9.9"))
        << "another appliance's name";

    // Each name is judged once: the next feed's links ask the resolver nothing more.
    const size_t before = asked.size();
    handler->noteSelfLinkOfFeed(
        "10.1.2.3", xml::Element::parse(R"(<feed><link rel="self" href="https://elsewhere.example.net:12443/x"/>)"
                                        R"(<link rel="self" href="https://console1.example.net:12443/x"/></feed>)"));
    EXPECT_EQ(asked.size(), before);
}

}  // namespace
