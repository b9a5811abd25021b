/*
 * Drives the REST client through logon, feeds, metrics and quick-property links against a local
 * appliance that records its requests, then through the answers for a demo record, which come from
 * the bundle. A typical test starts an appliance, makes a record for it, logs on and hands the
 * token to the fetch under test. Network fetches that return promises need the main loop to run,
 * so settle comes before the result is read. The recorded requests are checked along with the
 * results, because their order, headers and number show where the password and token went.
 */
#include "Shared/Controllers/REST/RESTHandler.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/TransferEngine.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Services/Keychain.h"
#include "Shared/Controllers/REST/ApplianceError.h"
#include "tests/Shared/Controllers/REST/ConsoleTesting.h"

#include <chrono>
#include <thread>

namespace {

using console_testing::ConsoleTest;
using peers::LocalAppliance;
using vko::Token;

// The adjacent literals join into one string without line breaks, and the body is compared with it
// byte for byte, so attribute order and spacing count. The password's ampersand and angle brackets
// must arrive as XML entities, which shows that the client escapes it.
constexpr const char* ExpectedLogonBody =
    "<LogonRequest xmlns=\"http://www.example.com/xmlns/systems/tarno/firmware/web/mc/2012_10/\" "
    "xmlns:ns2=\"http://www.w3.org/XML/1998/namespace/k2\" schemaVersion=\"V1_0\"><Metadata><Atom/></Metadata>"
    "<UserID kxe=\"false\" kb=\"CUR\">operator</UserID><Password kxe=\"false\" "
    "kb=\"CUR\">s3cret&amp;&lt;pw&gt;</Password>"
    "</LogonRequest>";

// Keeps the order of the recorded requests, so comparing the result with a list checks order and
// number at once, and an extra request fails the test as a missing one does.
std::vector<std::string> paths(const std::vector<peers::RecordedRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& request : requests) out.push_back(request.method + " " + request.path);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Token

using RESTHandlerToken = ConsoleTest;

TEST_F(RESTHandlerToken, AFirstLogonIsSavedAndAConfirmedTokenIsKept) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);

    // Nothing is saved for this address yet, so the client has no token to check and goes straight
    // to the logon, even though a check is asked for.
    auto first = client->login(record, true);
    ASSERT_TRUE(settle(first));
    // The streamed reason is evaluated only when the assertion fails, which is the case in which
    // there is a reason to read.
    ASSERT_TRUE(first.isFulfilled()) << first.reason()->description();
    ASSERT_EQ(appliance.issuedTokens().size(), 1u);
    // The first star reaches the Token held by the promise, the second the string inside the
    // Token, which is itself optional.
    EXPECT_EQ(**first.value(), appliance.issuedTokens()[0]);
    EXPECT_EQ(vko::savedTokenForAddress(appliance.address()), appliance.issuedTokens()[0]);
    EXPECT_TRUE(loggedLine("Local's VKO's saved token is nil"));

    auto logons = appliance.requestsTo("web/Logon");
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].method, "PUT");
    EXPECT_EQ(logons[0].header("Accept"), "application/vnd.zev.kalvora.web+xml");
    EXPECT_EQ(logons[0].header("Content-Type"), "application/vnd.zev.kalvora.web+xml");
    EXPECT_EQ(logons[0].body, ExpectedLogonBody);

    // The next refresh checks the saved token and keeps it.
    auto second = client->login(record, true);
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(second.value(), first.value());
    // Still one logon after two calls: a token that the appliance confirms costs one check request
    // and no new logon.
    EXPECT_EQ(appliance.requestsTo("web/Logon").size(), 1u);
    auto checks = appliance.requestsTo("uom/ManagementConsole");
    // Exactly one check over both calls also proves that the first call sent none.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].header("X-API-Session"), appliance.issuedTokens()[0]);
    EXPECT_EQ(checks[0].header("Accept"), "application/atom+xml,application/vnd.zev.kalvora.uom+xml");
    EXPECT_TRUE(loggedLine("Session is valid for VKO: Local"));
}

TEST_F(RESTHandlerToken, ARefusedTokenIsRenewedByExactlyOneLogon) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    // Saving a token that the appliance never issued puts the client on the path where it checks
    // first, finds the token refused and then has to log on.
    vko::saveTokenForAddress("stale-token", appliance.address());

    auto renewed = client->login(record, true);
    ASSERT_TRUE(settle(renewed));
    ASSERT_TRUE(renewed.isFulfilled()) << renewed.reason()->description();
    // The exact list rules out a repeated logon and a second check of the new token.
    EXPECT_EQ(paths(appliance.requests()),
              (std::vector<std::string>{"GET /rest/api/uom/ManagementConsole", "PUT /rest/api/web/Logon"}));
    EXPECT_EQ(appliance.requests()[0].header("X-API-Session"), "stale-token");
    EXPECT_EQ(appliance.requests()[1].body, ExpectedLogonBody);
    EXPECT_EQ(**renewed.value(), appliance.issuedTokens().back());
    EXPECT_EQ(vko::savedTokenForAddress(appliance.address()), appliance.issuedTokens().back());
    EXPECT_TRUE(loggedLine("Session is no longer valid for VKO: Local"));

    // A token the appliance stops honouring is replaced the same way.
    appliance.revokeTokens();
    // The token saved by the renewal is now refused, so this call goes through the check and the
    // logon again, which makes two logons in all.
    auto again = client->login(record, true);
    ASSERT_TRUE(settle(again));
    ASSERT_EQ(appliance.issuedTokens().size(), 2u);
    EXPECT_EQ(**again.value(), appliance.issuedTokens()[1]);
    EXPECT_EQ(appliance.requestsTo("web/Logon").size(), 2u);
}

TEST_F(RESTHandlerToken, WithoutACheckTheSavedTokenIsAnsweredAsItIs) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);

    auto none = client->login(record, false);
    ASSERT_TRUE(none.isFulfilled());  // settled before the call returns
    // An empty Token still counts as a fulfilled answer: without a check, having no saved token is
    // not a failure.
    EXPECT_EQ(*none.value(), Token());
    EXPECT_TRUE(loggedLine("VKO: Local, did not use firstOpen case"));

    // The feed request that follows carries no session header at all.
    auto feed = client->fetchDataOfType("ManagedSystem", record, "uom", *none.value());
    ASSERT_TRUE(settle(feed));
    EXPECT_TRUE(feed.isRejected());
    // One request in total shows that the call to login sent nothing, since the feed accounts for
    // the one.
    ASSERT_EQ(appliance.requests().size(), 1u);
    EXPECT_FALSE(appliance.requests()[0].header("X-API-Session"));

    vko::saveTokenForAddress("kept-token", appliance.address());
    auto kept = client->login(record, false);
    ASSERT_TRUE(kept.isFulfilled());
    EXPECT_EQ(*kept.value(), Token("kept-token"));
    // The count has not moved, so the saved token was handed out without asking the appliance
    // about it.
    EXPECT_EQ(appliance.requests().size(), 1u);
}

TEST_F(RESTHandlerToken, FailedLogonsRejectTheToken) {
    // Each case sets up an appliance that fails the logon in its own way, and check examines the
    // resulting reason. An ASSERT inside a check leaves only that function, so the steps after it
    // in the loop still run.
    struct Case {
        const char* what;
        LocalAppliance::Options options;
        bool withoutSession;
        std::function<void(const promise::Reason&)> check;
    };
    LocalAppliance::Options wrongPassword;
    wrongPassword.password = "something else";
    LocalAppliance::Options untrusted;
    untrusted.trustedCertificate = false;
    const Case cases[] = {
        {"a refused password", wrongPassword, false,
         [](const promise::Reason& reason) {
             ASSERT_TRUE(reason.error());
             // A status sent by the appliance is reported in the appliance's own error domain with
             // the status as its code, while transport failures use the URL error domain.
             EXPECT_EQ(reason.error()->domain(), vko::ApplianceErrorDomain);
             EXPECT_EQ(reason.error()->code(), 401);
             EXPECT_EQ(reason.localizedDescription(), "The appliance refused the user ID or password.");
         }},
        {"a 200 without X-API-Session",
         {},
         true,
         [](const promise::Reason& reason) {
             ASSERT_TRUE(reason.error());
             // Status 200 alone does not make a logon: without the session header there is no
             // token, so the answer counts as a bad one.
             EXPECT_EQ(reason.error()->code(), base::URLErrorBadServerResponse);
         }},
        {"an untrusted certificate", untrusted, false,
         [](const promise::Reason& reason) {
             ASSERT_TRUE(reason.error());
             EXPECT_EQ(reason.error()->domain(), base::URLErrorDomain);
             // A refused certificate may surface under either code, so both are accepted.
             EXPECT_TRUE(reason.error()->code() == base::URLErrorServerCertificateUntrusted ||
                         reason.error()->code() == base::URLErrorSecureConnectionFailed)
                 << reason.description();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new appliance per case starts with no recorded requests, so the exact list below holds
        // for this case alone.
        LocalAppliance appliance(c.options);
        appliance.setLogonWithoutSession(c.withoutSession);
        auto record = makeVKO(appliance, c.what);
        // A saved token that the appliance refuses: the check fails, then the one logon fails.
        vko::saveTokenForAddress("stale-token", appliance.address());
        auto token = client->login(record, true);
        ASSERT_TRUE(settle(token));
        ASSERT_TRUE(token.isRejected());
        c.check(*token.reason());
        // An untrusted certificate ends the connection before any HTTP request, so neither the
        // saved token nor the password reaches the appliance. In the other cases both requests
        // arrive and the logon is what fails.
        if (c.options.trustedCertificate) {
            EXPECT_EQ(paths(appliance.requests()),
                      (std::vector<std::string>{"GET /rest/api/uom/ManagementConsole", "PUT /rest/api/web/Logon"}));
        } else {
            EXPECT_EQ(appliance.requestCount(), 0u);  // nothing was sent to it
        }
        if (c.withoutSession) {
            // The stale token must be gone too, or a later login without a check would go on
            // answering it.
            EXPECT_FALSE(vko::savedTokenForAddress(appliance.address()));
        }
    }
}

TEST_F(RESTHandlerToken, ALogonSlowerThanTenSecondsFails) {
    // Time now moves only when the test advances it, so the ten-second limit is tested without
    // waiting for it.
    base::VirtualClock clock;
    LocalAppliance appliance;
    appliance.setSlowLogon(true);
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    // Both waits must come before the clock moves: the appliance has to hold the logon and the
    // client has to be waiting for the answer. Advancing earlier could move time before the
    // request's timeout had started to count.
    ASSERT_TRUE(appliance.waitForHeld(1));
    ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));

    clock.advance(9.0);
    // Lets the exchanges look at the new time, then runs what they posted to the main loop. A
    // timeout that came too early would show by now, so the pending check below means something.
    ASSERT_TRUE(peers::waitForExchangesToSeeTheClock());
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(token.isPending());
    EXPECT_EQ(base::detail::runningURLExchanges().size(), 1u) << "still waiting after 9 s";
    // 9.0 and 1.5 make 10.5 seconds, just past the limit of ten.
    clock.advance(1.5);
    ASSERT_TRUE(settle(token));
    ASSERT_TRUE(token.isRejected());
    ASSERT_TRUE(token.reason()->error());
    EXPECT_EQ(token.reason()->error()->code(), base::URLErrorTimedOut);
    // Lets the held request go at the end, once the client has given up on it.
    appliance.releaseHeld();
}

// ---------------------------------------------------------------------------------------------
// Feeds and counting

using RESTHandlerFeeds = ConsoleTest;

TEST_F(RESTHandlerFeeds, SixFeedsJoinWithNAForAFailedFeed) {
    LocalAppliance appliance;
    // Two different failures are set up: a feed that the appliance fails to serve and, on the next
    // line, an answer that arrives but cannot be read.
    appliance.setFailingFeed("VirtualIOServer");
    appliance.setFeedBody("Group", "this is not a feed");  // a 200 that is not XML is no feed either
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    ASSERT_TRUE(token.isFulfilled());

    auto all = client->fetchAllDataForVKO(record, *token.value());
    ASSERT_TRUE(settle(all));
    // The joined promise is fulfilled although two feeds failed. A failure shows only as NA in
    // that feed's own place, so callers look at each feed.
    ASSERT_TRUE(all.isFulfilled());
    const vko::RestData data = *all.value();
    ASSERT_EQ(data.size(), 6u);
    for (const auto& kind : vko::FeedTypes) {
        SCOPED_TRACE(kind.type);
        ASSERT_TRUE(data.count(kind.type));
        bool failed = std::string(kind.type) == "VirtualIOServer" || std::string(kind.type) == "Group";
        EXPECT_EQ(data.at(kind.type).isNA(), failed);
        if (!failed) {
            EXPECT_EQ(data.at(kind.type).root().name(), "feed");
        }
    }

    // Every feed went out with the token, the Atom type and its own schema segment.
    auto feeds = appliance.requests();
    std::vector<std::string> targets;
    for (const auto& request : feeds) {
        // The logon is what obtains the token, so it is left out of the header checks.
        if (request.path == "/rest/api/web/Logon") continue;
        targets.push_back(request.path);
        EXPECT_EQ(request.header("X-API-Session"), **token.value());
        EXPECT_EQ(request.header("Accept"), "application/atom+xml");
    }
    // The feeds may arrive in any order, so the targets are sorted before the comparison. The full
    // list also proves one request per feed, and that ServiceableEvent goes to the sem schema
    // while the other five go to uom.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/rest/api/sem/ServiceableEvent", "/rest/api/uom/Group",
                                                 "/rest/api/uom/LogicalPartition", "/rest/api/uom/ManagedSystem",
                                                 "/rest/api/uom/ManagementConsole", "/rest/api/uom/VirtualIOServer"}));

    // The counting reads the feeds from the record and writes the figures back to it, so the data
    // must be set before the call.
    record->setRestData(data);
    ASSERT_TRUE(settle(client->processInformationForVKO(record)));
    EXPECT_EQ(record->numMSErrors(), 2);
    EXPECT_EQ(record->numMSLEDs(), 2);
}

// A refresh reads each feed for its figures only, a large one letting its entries go as they are
// counted: the figures are those of the feed's whole tree, small and large feeds alike.
TEST_F(RESTHandlerFeeds, TheFiguresOfAFeedAreThoseOfItsTree) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    const vko::Token token = loggedOnToken(record);
    ASSERT_TRUE(token);
    // Zero leaves the appliance's inventory as it is. With 3,000 systems the same comparison runs
    // on feeds large enough for entries to be dropped during reading.
    for (size_t systems : {size_t{0}, size_t{3000}}) {
        SCOPED_TRACE(systems ? "3,000 systems" : "the usual feeds");
        if (systems) appliance.setInventory(systems, 2);
        for (const auto& kind : vko::FeedTypes) {
            SCOPED_TRACE(kind.type);
            // The same feed is fetched twice, once as a tree and once as figures, so the two ways
            // of reading can be compared.
            auto tree = client->fetchDataOfType(kind.type, record, kind.schema, token);
            auto figures = client->fetchFiguresOfType(kind.type, record, kind.schema, token);
            ASSERT_TRUE(settle(tree));
            ASSERT_TRUE(settle(figures));
            ASSERT_TRUE(tree.isFulfilled());
            ASSERT_TRUE(figures.isFulfilled());
            // The reference comes from counting the finished tree, so no expected numbers have to
            // be written out for either inventory.
            const auto expected = vko::figuresOfFeed(kind.type, *tree.value());
            // Guards the comparison: two readings that both found nothing would agree and prove
            // nothing.
            EXPECT_GT(expected.entries, 0u);
            EXPECT_EQ(figures.value()->entries, expected.entries);
            EXPECT_EQ(figures.value()->states, expected.states);
            EXPECT_EQ(figures.value()->errors, expected.errors);
            EXPECT_EQ(figures.value()->leds, expected.leds);
            EXPECT_EQ(figures.value()->version, expected.version);
        }
    }
}

// Feeds the appliance compresses, whether asked to or not, read as the feeds they are; every
// request says which encodings it takes.
TEST_F(RESTHandlerFeeds, GzipFeedsReadAsFeeds) {
    LocalAppliance appliance;
    appliance.setGzipFeeds(true);
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    ASSERT_TRUE(token.isFulfilled());
    auto all = client->fetchAllDataForVKO(record, *token.value());
    ASSERT_TRUE(settle(all));
    for (const auto& kind : vko::FeedTypes) {
        SCOPED_TRACE(kind.type);
        ASSERT_FALSE(all.value()->at(kind.type).isNA());
        EXPECT_EQ(all.value()->at(kind.type).root().name(), "feed");
    }
    record->setRestData(*all.value());
    ASSERT_TRUE(settle(client->processInformationForVKO(record)));
    EXPECT_EQ(record->numMSLEDs(), 2);
    // Goes over everything the appliance received, the logon included, not just the feeds.
    for (const auto& request : appliance.requests()) {
        SCOPED_TRACE(request.path);
        // A missing header becomes an empty text, in which gzip is not found, so it fails the
        // check instead of being dereferenced.
        EXPECT_NE(request.header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
    }
}

// Only a whole Atom feed, sent as XML, is a feed; any other 200 is that feed's failure, as a 500 is.
TEST_F(RESTHandlerFeeds, AnAnswerThatIsNotAWholeAtomFeedIsNoFeed) {
    // The unclosed br tag keeps this page from being well-formed XML, unlike the XHTML page in the
    // cases below, which parses but has the wrong root.
    const std::string maintenance =
        "<!DOCTYPE html><html><head><title>Maintenance</title></head>"
        "<body><p>Back soon<br></body></html>";
    // The cases vary the body, the root's name and namespace, and the content type. The two bare
    // Atom feeds near the end show that the content type alone can decide: text/plain is refused,
    // text/xml with a charset is taken.
    struct Case {
        const char* what;
        std::optional<std::string> body;  // none: the usual feed cut in half
        const char* contentType;
        bool accepted;
    } cases[] = {
        {"the feed cut in half", std::nullopt, "application/atom+xml", false},
        {"an HTML maintenance page", maintenance, "text/html", false},
        {"an XHTML page", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>", "application/xhtml+xml",
         false},
        {"another XML document", "<HttpErrorResponse><HTTPStatus>503</HTTPStatus></HttpErrorResponse>",
         "application/xml", false},
        {"a feed root outside Atom", "<feed><entry/></feed>", "application/atom+xml", false},
        {"an Atom feed sent as text", "<feed xmlns=\"http://www.w3.org/2005/Atom\"/>", "text/plain", false},
        {"an Atom feed sent as XML", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry/></feed>",
         "text/xml; charset=UTF-8", true},
    };
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    ASSERT_TRUE(token.isFulfilled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cutting is on just for the case without a body of its own. It is set anew on each pass,
        // so it does not carry over to the next case.
        appliance.setCutFeed("ManagedSystem", !c.body);
        appliance.setFeedBody("ManagedSystem", c.body, c.contentType);
        auto feed = client->fetchDataOfType("ManagedSystem", record, "uom", *token.value());
        // A refresh's reading, which lets each entry go as it is counted, judges the same.
        auto figures = client->fetchFiguresOfType("ManagedSystem", record, "uom", *token.value());
        ASSERT_TRUE(settle(feed));
        ASSERT_TRUE(settle(figures));
        EXPECT_EQ(feed.isFulfilled(), c.accepted);
        EXPECT_EQ(figures.isFulfilled(), c.accepted);
        if (!c.accepted) {
            ASSERT_TRUE(feed.reason()->error());
            // The refused cases share one code, so a caller cannot tell a truncated feed from a
            // wrong page by the error.
            EXPECT_EQ(feed.reason()->error()->code(), base::URLErrorCannotDecodeContentData);
            ASSERT_TRUE(figures.reason()->error());
            EXPECT_EQ(figures.reason()->error()->code(), base::URLErrorCannotDecodeContentData);
        }
    }

    // A refresh that meets the maintenance page everywhere has six NA and counts nothing.
    appliance.setCutFeed("ManagedSystem", false);
    // Overrides the body of each feed, including the one left by the last case above, so no feed
    // has a readable answer.
    for (const auto& kind : vko::FeedTypes) appliance.setFeedBody(kind.type, maintenance, "text/html");
    auto all = client->fetchAllDataForVKO(record, *token.value());
    ASSERT_TRUE(settle(all));
    ASSERT_TRUE(all.isFulfilled());
    for (const auto& kind : vko::FeedTypes) EXPECT_TRUE(all.value()->at(kind.type).isNA()) << kind.type;
}

// A feed is taken where its answer arrives, but a self link naming a host not judged yet waits for
// the resolver: that is done off the transfer thread, and the feed is still taken.
TEST_F(RESTHandlerFeeds, ANewSelfLinkIsLookedUpOffTheTransferThread) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    ASSERT_TRUE(token.isFulfilled());
    std::mutex mutex;
    std::vector<bool> askedOnTransferThread;
    client->setHostResolver([&](const std::string&) {
        std::lock_guard lock(mutex);
        askedOnTransferThread.push_back(base::detail::onTransferThread());
        return std::vector<std::string>{"127.0.0.1"};
    });
    appliance.setFeedBody("ManagedSystem",
                          "<feed xmlns=\"http://www.w3.org/2005/Atom\"><link rel=\"self\" "
                          "href=\"https://console1.example.net:12443/rest/api/uom/ManagedSystem\"/><entry/></feed>",
                          "application/atom+xml");
    // The second pass fetches the same feed again, to show that a host already judged is not
    // looked up a second time.
    for (int time = 0; time < 2; ++time) {
        auto feed = client->fetchDataOfType("ManagedSystem", record, "uom", *token.value());
        ASSERT_TRUE(settle(feed));
        EXPECT_TRUE(feed.isFulfilled()) << time;
    }
    std::lock_guard lock(mutex);
    // The link's host and the typed one, once: the second feed asks nothing.
    EXPECT_EQ(askedOnTransferThread, std::vector<bool>(2, false));
    // The link's name differs from the typed address, yet it may carry the token, since the
    // resolver gives both the same machine.
    EXPECT_TRUE(client->linkMayCarryToken("https://console1.example.net:12443/x", appliance.address()));
}

// An appliance that sends the console to another machine: neither the password nor the token
// follows, the logon fails and every feed is no value.
TEST_F(RESTHandlerFeeds, ARedirectOffTheApplianceIsNeverFollowed) {
    LocalAppliance appliance;
    LocalAppliance elsewhere;
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    ASSERT_TRUE(token.isFulfilled());

    // The redirect starts after the logon, so the client already holds a token that it could carry
    // along to the other machine.
    appliance.setRedirectTo(elsewhere.baseURL());
    auto all = client->fetchAllDataForVKO(record, *token.value());
    ASSERT_TRUE(settle(all));
    ASSERT_TRUE(all.isFulfilled());
    for (const auto& kind : vko::FeedTypes) EXPECT_TRUE(all.value()->at(kind.type).isNA()) << kind.type;

    // A token is saved by now, so this call covers both the redirected check and the redirected
    // logon.
    auto logon = client->login(record, true);
    ASSERT_TRUE(settle(logon));
    EXPECT_TRUE(logon.isRejected());
    // The second appliance saw no request from the feeds, the check or the logon, so neither the
    // token nor the password reached it.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(RESTHandlerFeeds, AnApplianceRefusingEveryFeedYieldsSixNAAndNoCounts) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    // Refusing starts after the logon has succeeded, so the token is genuine and it is the feed
    // requests that are turned away.
    appliance.setRefuseTokens(true);

    auto all = client->fetchAllDataForVKO(record, *token.value());
    ASSERT_TRUE(settle(all));
    ASSERT_TRUE(all.isFulfilled());
    ASSERT_EQ(all.value()->size(), 6u);
    const vko::RestData feeds = *all.value();
    for (const auto& [type, feed] : feeds) EXPECT_TRUE(feed.isNA()) << type;

    // Starting from 5 shows that the counting writes a zero of its own. With a fresh record, a
    // zero might just be the value it began with.
    record->setNumMSErrors(5);
    record->setRestData(*all.value());
    auto counted = client->processInformationForVKO(record);
    // With no feed to count, the promise is already settled on return, so the main loop is not run
    // here.
    EXPECT_TRUE(counted.isFulfilled());
    EXPECT_EQ(counted.value(), "OK");
    EXPECT_EQ(record->numMSErrors(), 0);
    EXPECT_EQ(record->numMSLEDs(), 0);

    // A single feed fetched on its own is rejected with its status.
    auto one = client->fetchDataOfType("ManagedSystem", record, "uom", *token.value());
    // Fetched alone, the feed's failure reaches the caller as a rejection. Only the joined fetch
    // turns it into NA.
    ASSERT_TRUE(settle(one));
    ASSERT_TRUE(one.isRejected());
    ASSERT_TRUE(one.reason()->error());
    EXPECT_EQ(one.reason()->error()->domain(), vko::ApplianceErrorDomain);
    // The same status 401 is worded by its place: for a feed it is given as a status, for a logon
    // it is a refused user ID or password.
    EXPECT_EQ(one.reason()->localizedDescription(), "The appliance answered status 401.");
}

// ---------------------------------------------------------------------------------------------
// Metrics

using RESTHandlerMetrics = ConsoleTest;

TEST_F(RESTHandlerMetrics, TheAcceptanceRule) {
    // An empty document stands for the appliance's own demo document. The rule looks at the first
    // message of the first sample: extra text after the known phrase still refuses the document,
    // but the phrase in a second message does not. A document without samples is refused as well.
    struct Case {
        const char* what;
        std::string document;
        bool accepted;
    } cases[] = {
        {"the demo document", "", true},
        {"an error object saying so",
         R"({"systemUtil": {"utilSamples": [{"sampleInfo": {"errorInfo": [{"errId": "3", "errMsg": "Processing did not happen, no data"}]}}]}})",
         false},
        {"a list of messages saying so",
         R"({"systemUtil": {"utilSamples": [{"sampleInfo": {"errorInfo": {"errMsg": ["Processing did not happen"]}}}]}})",
         false},
        {"another first message",
         R"({"systemUtil": {"utilSamples": [{"sampleInfo": {"errorInfo": [{"errMsg": "late"}, {"errMsg": "Processing did not happen"}]}}]}})",
         true},
        {"a first sample without errMsg", R"({"systemUtil": {"utilSamples": [{"sampleInfo": {"timeStamp": "x"}}]}})",
         true},
        {"no sample list", R"({"systemUtil": {"utilInfo": {}}})", false},
        {"an empty sample list", R"({"systemUtil": {"utilSamples": []}})", false},
        {"a body that is not JSON", "<html>busy</html>", false},
    };
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The demo case has to come first in the list, since a document set for one case stays in
        // place until another replaces it.
        if (!c.document.empty()) appliance.setMetricsDocument(c.document);
        auto metrics =
            client->fetchKPXDataForManagedSystem("6018366c-f658-47a7-9ed3-4fe53a096533", record, *token.value());
        ASSERT_TRUE(settle(metrics));
        EXPECT_EQ(metrics.isFulfilled(), c.accepted);
        if (!c.accepted) {
            // The refused documents give the same text, whether the appliance reported an error,
            // sent no samples or sent no JSON.
            EXPECT_EQ(metrics.reason()->text(), "Processing did not happen");
        }
    }
    EXPECT_TRUE(loggedLine("RESTHandler: fetching KPX data for Local"));
    EXPECT_TRUE(loggedLine("RESTHandler: fetching KPX error message for Local"));
}

TEST_F(RESTHandlerMetrics, TheTwoRequestsAndWhereTheTokenGoes) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    // The logon is already on record, so the requests below are counted from here.
    size_t before = appliance.requestCount();

    // The ID holds a slash, a space and a question mark on purpose. It must become
    // "sys%2F1%20%3Fx"; unescaped, the slash would add a path segment and the question mark would
    // start the query.
    auto metrics = client->fetchKPXDataForManagedSystem("sys/1 ?x", record, *token.value());
    ASSERT_TRUE(settle(metrics));
    ASSERT_TRUE(metrics.isFulfilled()) << metrics.reason()->description();
    EXPECT_TRUE(metrics.value()->contains("systemUtil"));
    auto requests = appliance.requests();
    // Two requests per fetch: first the feed that holds the link, then the document the link
    // names. Both carry the token.
    ASSERT_EQ(requests.size(), before + 2);
    const auto& feed = requests[before];
    EXPECT_EQ(feed.target, "/rest/api/kpx/ManagedSystem/sys%2F1%20%3Fx/ProcessedMetrics?NoOfSamples=240");
    EXPECT_EQ(feed.header("Accept"), "application/atom+xml,application/vnd.zev.kalvora.uom+xml");
    EXPECT_EQ(feed.header("X-API-Session"), **token.value());
    EXPECT_EQ(requests[before + 1].header("X-API-Session"), **token.value());

    // A feed whose link leaves the appliance: not followed, so the token stays home.
    for (const std::string& link :
         {std::string("https://127.0.0.1:12443/elsewhere.json"), "http://" + appliance.address() + ":12443/doc.json",
          "https://" + appliance.address() + ":8443/doc.json", "https://x@" + appliance.address() + ":12443/d.json"}) {
        SCOPED_TRACE(link);
        // The four links differ from an acceptable one in a single respect each: another host,
        // plain http, another port, and a user name before the host.
        appliance.setMetricsLink(link);
        size_t count = appliance.requestCount();
        auto refused = client->fetchKPXDataForManagedSystem("id", record, *token.value());
        ASSERT_TRUE(settle(refused));
        ASSERT_TRUE(refused.isRejected());
        EXPECT_EQ(refused.reason()->error()->code(), base::URLErrorUnsupportedURL);
        // One request more means that the feed was read and its link was not followed.
        EXPECT_EQ(appliance.requestCount(), count + 1);
    }

    // Each request is judged by its own answer.
    appliance.setMetricsLink(std::nullopt);
    appliance.setRefuseTokens(true);
    auto refusedFeed = client->fetchKPXDataForManagedSystem("id", record, *token.value());
    ASSERT_TRUE(settle(refusedFeed));
    ASSERT_TRUE(refusedFeed.reason()->error());
    // A refused feed keeps its HTTP status. It is not reported as "Processing did not happen",
    // which is for documents that arrive but are not usable.
    EXPECT_EQ(refusedFeed.reason()->error()->code(), 401);
}

// ---------------------------------------------------------------------------------------------
// Quick-property links

using RESTHandlerLinks = ConsoleTest;

TEST_F(RESTHandlerLinks, OnlyA200FromTheApplianceItselfIsAValue) {
    LocalAppliance appliance;
    auto record = makeVKO(appliance);
    const std::string base = appliance.baseURL() + "/rest/api/";

    // No saved token: nothing, and nothing sent.
    EXPECT_FALSE(client->fetchDataFromAtomLink(base + "uom/ManagedSystem/a/quick/SystemName", record));
    EXPECT_EQ(appliance.requestCount(), 0u);

    auto token = client->login(record, true);
    ASSERT_TRUE(settle(token));
    // The body comes wrapped in double quotes, and the value expected for it below has none.
    appliance.setQuickProperty("uom/ManagedSystem/a/quick/SystemName", 200, "\"Halden-01\"");
    appliance.setQuickProperty("uom/LogicalPartition/b/quick/PartitionState", 401, "\"Unauthorized\"");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the text is
    // invalid.
    appliance.setQuickProperty("uom/ManagedSystem/c/quick/State", 200, std::string("\"\xC3\x28\""));
    // Tests the limit from both sides: a body of exactly QuickPropertyLimit bytes is returned
    // whole, and one more byte yields no value, not a shortened one.
    const std::string longest(vko::QuickPropertyLimit, 'n');
    appliance.setQuickProperty("uom/ManagedSystem/d/quick/SystemName", 200, longest);
    appliance.setQuickProperty("uom/ManagedSystem/e/quick/SystemName", 200, longest + "n");
    appliance.setQuickProperty("uom/ManagedSystem/f/quick/SystemName", 200, std::string(10 << 20, 'n'));
    // The sent flag separates two kinds of refusal that both give no value: an answer that was
    // fetched and rejected, and a link that was never requested. The unsent links differ from the
    // appliance's own in host, port, scheme, a missing port or user information.
    struct Case {
        std::string link;
        std::optional<std::string> value;
        bool sent;
    } cases[] = {
        {base + "uom/ManagedSystem/a/quick/SystemName", "Halden-01", true},
        {base + "uom/LogicalPartition/b/quick/PartitionState", std::nullopt, true},  // an error page is no value
        {base + "uom/ManagedSystem/c/quick/State", std::nullopt, true},              // not UTF-8
        {base + "uom/ManagedSystem/d/quick/SystemName", longest, true},              // as long as may be
        {base + "uom/ManagedSystem/e/quick/SystemName", std::nullopt, true},         // a byte longer
        {base + "uom/ManagedSystem/f/quick/SystemName", std::nullopt, true},         // 10 MB
        {"https://127.0.0.1:12443/rest/api/uom/ManagedSystem/a/quick/SystemName", std::nullopt, false},
        {"https://" + appliance.address() + ":12444/rest/api/uom/ManagedSystem/a/quick/SystemName", std::nullopt,
         false},
        {"http://" + appliance.address() + ":12443/rest/api/uom/ManagedSystem/a/quick/SystemName", std::nullopt, false},
        {"https://" + appliance.address() + "/rest/api/uom/ManagedSystem/a/quick/SystemName", std::nullopt, false},
        {"https://u:p@" + appliance.address() + ":12443/rest/api/uom/ManagedSystem/a/quick/SystemName", std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        size_t count = appliance.requestCount();
        EXPECT_EQ(client->fetchDataFromAtomLink(c.link, record), c.value);
        // The number of requests is compared as well, because a missing value alone would not show
        // whether the token had left the client.
        EXPECT_EQ(appliance.requestCount(), count + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(appliance.requests().back().header("X-API-Session"), **token.value());
        }
    }

    // A connection error is logged and yields nothing.
    appliance.stop();
    EXPECT_FALSE(client->fetchDataFromAtomLink(base + "uom/ManagedSystem/a/quick/SystemName", record));
    auto lines = logged();
    // Only the start of the line is compared, as the rest depends on the error that the connection
    // gives.
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("Error: ", 0) == 0; }));
}

// ---------------------------------------------------------------------------------------------
// The demo appliance

using RESTHandlerDemo = ConsoleTest;

TEST_F(RESTHandlerDemo, AnswersFromTheBundleWithoutOpeningASocket) {
    // Something listening where the demo's address points would see any request the demo made.
    std::unique_ptr<LocalAppliance> listener;
    try {
        LocalAppliance::Options at;
        at.address = "127.0.0.1";
        listener = std::make_unique<LocalAppliance>(at);
    } catch (const std::exception&) {
        // Another process holds the port; the answers below are still checked.
    }
    auto demo = makeVKO("Demo VKO", "127.0.0.1", true, "", std::nullopt);

    for (bool check : {true, false}) {
        // With or without a check, a demo logon is settled on return with the fixed token "OK", so
        // settle is not called.
        auto token = client->login(demo, check);
        ASSERT_TRUE(token.isFulfilled());
        EXPECT_EQ(*token.value(), Token("OK"));
    }
    auto all = client->fetchAllDataForVKO(demo, std::string("OK"));
    ASSERT_TRUE(settle(all));
    ASSERT_EQ(all.value()->size(), 6u);
    const vko::RestData feeds = *all.value();
    for (const auto& [type, feed] : feeds) {
        EXPECT_FALSE(feed.isNA()) << type;
        EXPECT_EQ(feed.root().name(), "feed") << type;
    }
    demo->setRestData(*all.value());
    // The figures are read right after the call, which relies on the counting being done before it
    // returns.
    client->processInformationForVKO(demo);
    EXPECT_EQ(demo->numMSErrors(), 2);
    EXPECT_EQ(demo->numMSLEDs(), 2);

    auto metrics = client->fetchKPXDataForManagedSystem("any", demo, std::string("OK"));
    ASSERT_TRUE(metrics.isFulfilled());
    EXPECT_TRUE(metrics.value()->contains("systemUtil"));
    // A quick-property link of a demo record gives a fixed text, even for a path that no system in
    // the bundle has.
    EXPECT_EQ(client->fetchDataFromAtomLink("https://127.0.0.1:12443/rest/api/uom/x/quick/State", demo),
              "demo placeholder");
    // The demo token must not be stored, or a real appliance at the same address could later be
    // sent "OK" as its session.
    EXPECT_FALSE(vko::savedTokenForAddress("127.0.0.1"));
    if (listener) {
        EXPECT_EQ(listener->requestCount(), 0u);
    }
}

TEST_F(RESTHandlerDemo, MissingOrBrokenBundleFilesReject) {
    testsupport::TempHome bundleHome;
    // Points the main bundle at an empty folder of the test's own. The fixture's TearDown resets
    // the path, so later tests are not affected.
    base::Bundle::setMainBundlePath(bundleHome.path());
    auto demo = makeVKO("Demo VKO", "127.0.0.1", true);
    auto feed = client->fetchDataOfType("ManagedSystem", demo, "uom", std::string("OK"));
    // A missing file rejects at once and with a file error, unlike the network failures above,
    // which use the URL or appliance domains.
    ASSERT_TRUE(feed.isRejected());
    EXPECT_EQ(feed.reason()->error()->domain(), base::CocoaErrorDomain);

    // Now the file exists but does not parse, so the rejection below comes from reading the JSON
    // and not from finding the file.
    base::FileManager::defaultManager()->createFileAtPath(bundleHome.pathFor("ManagedSystem.json"), "{ not json");
    auto metrics = client->fetchKPXDataForManagedSystem("any", demo, std::string("OK"));
    ASSERT_TRUE(metrics.isRejected());
    ASSERT_TRUE(metrics.reason()->error());
    EXPECT_EQ(metrics.reason()->error()->code(), 3840);
}

}  // namespace
