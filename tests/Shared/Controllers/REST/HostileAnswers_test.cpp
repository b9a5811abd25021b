// Answers built to break a reader, from a local appliance through the console's requests: a feed
// made so is that feed's "no data" in a refresh, and a metrics document made so fails the chain of
// the performance screen, except the one of 100,000 keys, which is a document like any other.

#include "Platform/Foundation/FileManager.h"
#include "tests/Shared/Controllers/REST/ConsoleTesting.h"
#include "tests/support/HostileDocuments.h"

namespace {

using peers::LocalAppliance;
using testsupport::Hostile;

using RESTHandlerHostileAnswers = console_testing::ConsoleTest;

TEST_F(RESTHandlerHostileAnswers, AFeedMadeSoIsThatFeedsNoData) {
    const std::string feed =
        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><content><ManagedSystem><State>operating</State>"
        "</ManagedSystem></content></entry></feed>";
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    ASSERT_TRUE(token.isFulfilled());
    appliance.setFeedBody("ManagedSystem", feed);
    auto plain = client->fetchAllDataForVKO(record, *token.value());
    ASSERT_TRUE(settle(plain));
    ASSERT_FALSE(plain.value()->at("ManagedSystem").isNA()) << "the feed as it is";
    for (const auto& [name, kind] : testsupport::hostileKinds()) {
        SCOPED_TRACE(name);
        appliance.setFeedBody("ManagedSystem", testsupport::hostileXML(kind, feed));
        // Read whole, and as a refresh reads it, letting each entry go once counted.
        for (bool figuresOnly : {false, true}) {
            auto all = client->fetchAllDataForVKO(record, *token.value(), figuresOnly);
            ASSERT_TRUE(settle(all, 30));
            ASSERT_TRUE(all.isFulfilled());
            for (const auto& type : vko::FeedTypes)
                EXPECT_EQ(all.value()->at(type.type).isNA(), std::string(type.type) == "ManagedSystem")
                    << type.type << (figuresOnly ? ", figures only" : "");
        }
    }
}

TEST_F(RESTHandlerHostileAnswers, AMetricsDocumentMadeSoFailsThePerformanceChain) {
    auto demo =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/ManagedSystem.json");
    ASSERT_TRUE(demo);
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    auto saved = client->login(record, true);
    ASSERT_TRUE(settle(saved));
    ASSERT_TRUE(saved.isFulfilled());
    for (const auto& [name, kind] : testsupport::hostileKinds()) {
        SCOPED_TRACE(name);
        appliance.setMetricsDocument(testsupport::hostileJSON(kind, *demo));
        // The performance screen's chain: the token, the document, then the main thread.
        auto handler = client;
        auto shown =
            client->login(record, false)
                .then([handler, record](const vko::Token& token) {
                    return handler->fetchKPXDataForManagedSystem("6018366c-f658-47a7-9ed3-4fe53a096533", record, token);
                })
                .thenOnMain([](const base::Value& document) { return document.size(); });
        ASSERT_TRUE(settle(shown, 30));
        if (kind == Hostile::ManyKeys) {
            ASSERT_TRUE(shown.isFulfilled());
            EXPECT_EQ(*shown.value(), testsupport::HostileWidth + 1);
        } else {
            ASSERT_TRUE(shown.isRejected());
            EXPECT_EQ(shown.reason()->text(), "Processing did not happen");
        }
    }
}

}  // namespace
