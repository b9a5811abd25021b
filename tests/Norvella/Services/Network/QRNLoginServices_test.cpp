// Authentication, identify, users' photos and passcode reset against the local QA service, built
// by the injector as the SDK builds them.

#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNDownloadUsersPhotoService.h"
#include "Norvella/Services/Network/QRNErrorMessageProvider.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"
#include "Norvella/Services/Network/QRNResetPasscodeService.h"
#include "Norvella/Services/Network/QRNUsersIdentifyService.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

namespace {

using base::Value;
using peers::LocalQAService;
using Endpoint = peers::LocalQAService::Endpoint;

// An image of the test: its bytes. Real images come from the UI layer's imaging.
class FakeImage : public base::Object {
public:
    explicit FakeImage(std::string bytes) : bytes(std::move(bytes)) {}
    std::string bytes;
};

// Stands in for the imaging the photo service is given. Each step leaves its mark in the bytes, so
// a test can read off which steps ran and in what order: "IMG:ada" rounds to "round IMG:ada", and
// encoding that gives "IMG:round IMG:ada", which starts with the signature and so can be decoded
// again.
class FakeImaging : public base::Object, public qrn::QRNUserPhotoImaging {
public:
    static constexpr const char* Signature = "IMG:";
    base::ObjectPtr imageWithData(const std::string& data) const override {
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test. "this is no image" gives null, which is how undecodable data is reported.
        if (data.rfind(Signature, 0) != 0) return nullptr;
        return std::make_shared<FakeImage>(data);
    }
    base::ObjectPtr roundedImage(const base::ObjectPtr& image) const override {
        // The result lacks the signature at its start, so it counts as an image in memory but not
        // as encoded data until pngData has run. The argument must be a non-null FakeImage,
        // because the cast is dereferenced at once.
        return std::make_shared<FakeImage>("round " + std::dynamic_pointer_cast<FakeImage>(image)->bytes);
    }
    std::optional<std::string> pngData(const base::ObjectPtr& image) const override {
        return "IMG:" + std::dynamic_pointer_cast<FakeImage>(image)->bytes;
    }
};

// Wires the services to objects the fixture also holds. Settings and imaging are bound as
// instances, so a setting changed by a test after the injector exists is seen by the services
// built from it.
class ServicesModule : public di::Module {
public:
    ServicesModule(std::shared_ptr<qrn::QRNInternalSettings> settings, std::shared_ptr<FakeImaging> imaging)
        : settings_(std::move(settings)), imaging_(std::move(imaging)) {}
    void configure() override {
        // One network service per injector: the fixture's destructor relies on this to get, and
        // cancel, the same one the services under test have been using.
        registerSingleton<qrn::QRNNetworkService>();
        registerSingleton<qrn::QRNWelcomeMessage>();
        bindToProtocol<qrn::QRNPrivateSetting>(settings_);
        bindToProtocol<qrn::QRNUserPhotoImaging>(imaging_);
    }

private:
    std::shared_ptr<qrn::QRNInternalSettings> settings_;
    std::shared_ptr<FakeImaging> imaging_;
};

// A fixture with its own local service, settings and injector. GoogleTest builds a new one for
// each test, so request records, issued session keys and scripted replies do not carry over from
// one test to the next.
class LoginServicesTest : public testsupport::TempHomeTest {
protected:
    // The members are already built when this body runs, so the server's address is known. The
    // settings are filled in before the injector is made from them.
    LoginServicesTest() {
        settings->setServerURL(qa.serverURL());
        settings->setApplicationId(std::string("app-key-1234"));
        settings->setRequestNorvellaMode(std::string("QA_MODE"));
        injector = di::createInjector(std::make_shared<ServicesModule>(settings, imaging));
    }
    // The destructor body runs before the members are destroyed, so the network thread is told to
    // stop while the local service and the listeners' settings still exist.
    ~LoginServicesTest() override {
        if (auto network = injector->getObject<qrn::QRNNetworkService>()) network->cancel();
    }

    qrntest::EditionStrings strings;
    // Served over HTTPS, since a login to a plain http address is refused before it is sent. The
    // "/api" prefix becomes part of the server address, which is why the recorded login path is
    // "/api/device/login".
    LocalQAService qa{LocalQAService::Options{peers::LoopbackServer::Scheme::HTTPS, "/api", false}};
    std::shared_ptr<qrn::QRNInternalSettings> settings = std::make_shared<qrn::QRNInternalSettings>();
    std::shared_ptr<FakeImaging> imaging = std::make_shared<FakeImaging>();
    std::shared_ptr<di::Injector> injector;
};

// Receives the callbacks of both the authentication and the identify service. The order of calls
// is kept as short strings in events, while the other fields hold the payload of the latest call
// of their kind and are overwritten by the next.
class LoginListener : public qrn::QRNAuthenticationServiceCallbackProtocol,
                      public qrn::QRNUsersServiceCallbackProtocol {
public:
    std::vector<std::string> events;
    std::shared_ptr<qrn::QRNSessionDescriptor> descriptor;
    base::ErrorPtr error;
    std::optional<qrn::QRNUserList> users;

    void sessionDescriptorAvailable(const std::shared_ptr<qrn::QRNSessionDescriptor>& d) override {
        events.push_back("descriptor");
        descriptor = d;
    }
    void loginFailedWithError(const base::ErrorPtr& e) override {
        events.push_back("failed");
        error = e;
    }
    void loginScreenWithUsersList(const std::optional<qrn::QRNUserList>& list) override {
        // Keeps a missing list apart from an empty one: nullopt is noted as "users none", a list
        // without entries as "users 0".
        events.push_back(list ? "users " + std::to_string(list->size()) : "users none");
        users = list;
    }
    // Counts all events since the listener was made, not those since the last wait, and is
    // satisfied by more than count. A test that needs an exact number has to compare events
    // afterwards.
    bool waitFor(size_t count) {
        return peers::runMainLoopUntil([&] { return events.size() >= count; });
    }
};

TEST_F(LoginServicesTest, LoginAsAUserYieldsTheSessionDescriptor) {
    auto service = injector->getObject<qrn::QRNAuthenticationService>();
    // Shows that the injector filled in the collaborators. The service itself is tested first, so
    // a failed lookup ends the test instead of dereferencing null.
    ASSERT_TRUE(service && service->networkService && service->sessionDescriptorParser && service->errorFactory);
    auto listener = std::make_shared<LoginListener>();
    service->setDelegate(listener);
    const Value conditions = {{"battery", 77}};
    service->loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(settings, conditions, "1700000000.000000",
                                                                             "tester@example.com", "secret");
    ASSERT_TRUE(listener->waitFor(1));

    // Compares the whole list, so a second event or a failure alongside the descriptor would show,
    // which waitFor alone would let through. Being an ASSERT, it also guards the descriptor
    // dereferenced below.
    ASSERT_EQ(listener->events, std::vector<std::string>{"descriptor"});
    // The local service is new for this test, so the login gets the first key it issues.
    EXPECT_EQ(listener->descriptor->sessionKey, LocalQAService::sessionKeyNumber(1));
    EXPECT_EQ(listener->descriptor->minimalLogLevel, qrn::QRNInternalLogLevelVerbose);
    EXPECT_EQ(listener->descriptor->endpointForName("regenerate-passcode-url"), LocalQAService::ResetPath);

    auto logins = qa.requests(Endpoint::Login);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].method, "POST");
    EXPECT_EQ(logins[0].path, "/api/device/login");
    // Basic authentication is the Base64 form of the address, a colon and the password, joined
    // before encoding.
    EXPECT_EQ(logins[0].header("Authorization"),
              "Basic " + qrn::QRNBASE64Coder::encodeString("tester@example.com:secret"));
    // The spelling itself is checked, with a small "t" and "l". Header names are case-insensitive
    // in HTTP, so a lookup by name would not notice a change.
    EXPECT_TRUE(logins[0].hasHeaderSpelled("Content-type"));
    EXPECT_TRUE(logins[0].hasHeaderSpelled("Content-length"));
    auto body = logins[0].json();
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["timestamp"], "1700000000.000000");
    EXPECT_EQ((*body)["mode"], "QA_MODE");
    EXPECT_EQ((*body)["application_key"], "app-key-1234");
    // The conditions travel as a nested JSON value, not as text, so the number 77 must come back
    // as a number.
    EXPECT_EQ((*body)["initial_condition"], conditions);
}

TEST_F(LoginServicesTest, AnonymousLoginSendsTheFixedAddressAndAnEmptyPassword) {
    auto service = injector->getObject<qrn::QRNAuthenticationService>();
    auto listener = std::make_shared<LoginListener>();
    service->setDelegate(listener);
    // This call takes no address or password, and nullopt says there are no device conditions.
    service->loginWithSettingsForDeviceConditionAtDateTimestamp(settings, std::nullopt, "1.000000");
    ASSERT_TRUE(listener->waitFor(1));
    auto logins = qa.requests(Endpoint::Login);
    ASSERT_EQ(logins.size(), 1u);
    // The colon stays although the password is empty: what gets encoded is the fixed address
    // followed by ":" and nothing more.
    EXPECT_EQ(logins[0].header("Authorization"),
              "Basic " + qrn::QRNBASE64Coder::encodeString(std::string(qrn::QRNAnonymousUserEmail) + ":"));
    // Absent conditions leave the key out of the body altogether; a null under that key would fail
    // here.
    EXPECT_FALSE(logins[0].json()->contains("initial_condition"));
}

// One service and one listener go through all the cases, so this also shows that a failed login
// leaves the service able to make the next one.
TEST_F(LoginServicesTest, EveryFailedLoginReachesTheDelegateWithItsNameAndUserText) {
    auto service = injector->getObject<qrn::QRNAuthenticationService>();
    auto listener = std::make_shared<LoginListener>();
    service->setDelegate(listener);
    // The text expected for names that have no wording of their own in the table below.
    const std::string generic = "Something went wrong. Please try again later";
    struct Case {
        peers::Reply reply;
        std::string name;
        std::string text;
    };
    // The first eight rows name the error in the answer itself. The last three carry no usable
    // name, so one is derived: a server error page and unparsable JSON become
    // INTERNAL_SERVER_ERROR, a not-found answer becomes BAD_ADDRESS.
    std::vector<Case> cases = {
        {LocalQAService::errorAnswer("APPLICATION_INACTIVE"), "APPLICATION_INACTIVE",
         "Account Inactive. Please contact your IT Helpdesk."},
        {LocalQAService::errorAnswer("BAD_APPLICATION"), "BAD_APPLICATION",
         "Application unavailable, please contact your Product Manager."},
        {LocalQAService::errorAnswer("BAD_CREDENTIALS"), "BAD_CREDENTIALS", "Check credentials and retry."},
        {LocalQAService::errorAnswer("BAD_ENVIRONMENT"), "BAD_ENVIRONMENT",
         "Device not recognized. Please contact your IT Helpdesk."},
        {LocalQAService::errorAnswer("TOO_MANY_DEVICES"), "TOO_MANY_DEVICES",
         "Number of allowed devices exceeded. Please contact your Product Manager."},
        {LocalQAService::errorAnswer("BAD_SESSION"), "BAD_SESSION", generic},
        {LocalQAService::errorAnswer("BAD_ADDRESS"), "BAD_ADDRESS", generic},
        {LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"), "INTERNAL_SERVER_ERROR", generic},
        {LocalQAService::serverErrorPage(), "INTERNAL_SERVER_ERROR", generic},
        {LocalQAService::malformedJSON(), "INTERNAL_SERVER_ERROR", generic},
        {LocalQAService::notFound(), "BAD_ADDRESS", generic},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The reply is scripted before the login is sent, so that the request finds it waiting.
        qa.enqueue(Endpoint::Login, cases[i].reply);
        service->loginWithSettingsForDeviceConditionAtDateTimestamp(settings, std::nullopt, "1.0");
        // Events add up over the loop, one per case: the case at index 3 waits until there are
        // four. A case that produced two events would let the next wait return too early, with an
        // old error in hand.
        ASSERT_TRUE(listener->waitFor(i + 1)) << cases[i].name;
        EXPECT_EQ(listener->events.back(), "failed") << cases[i].name;
        ASSERT_TRUE(listener->error);
        EXPECT_EQ(listener->error->domain(), "com.norvella.error");
        EXPECT_EQ(qrn::qrn_errorMessage(listener->error), cases[i].name);
        // The user text is looked up from the error's name, so the two checks together cover the
        // path from answer to name to wording.
        EXPECT_EQ(qrn::QRNErrorMessageProvider::loginErrorMessageForKey(qrn::qrn_errorMessage(listener->error)),
                  cases[i].text);
        // Only a server error may pass by itself: every answered name is a refusal to keep.
        EXPECT_EQ(qrn::qrn_isTransientFailure(listener->error), cases[i].name == "INTERNAL_SERVER_ERROR")
            << cases[i].name;
    }

    // Values of the wrong JSON types read as absent: a success without a session key.
    qa.enqueue(Endpoint::Login, LocalQAService::wrongJSONTypes());
    // Eleven failures are already noted, so this login's event is the twelfth. It is a descriptor
    // because the answer names no error.
    service->loginWithSettingsForDeviceConditionAtDateTimestamp(settings, std::nullopt, "1.0");
    ASSERT_TRUE(listener->waitFor(cases.size() + 1));
    EXPECT_EQ(listener->events.back(), "descriptor");
    EXPECT_FALSE(listener->descriptor->sessionKey);
    EXPECT_FALSE(listener->descriptor->status);
    EXPECT_TRUE(listener->descriptor->testCycles.empty());
    EXPECT_FALSE(listener->descriptor->endpoints);
    EXPECT_FALSE(listener->descriptor->welcomeMessage);
}

// The service is handed an answer directly, as the network service would do it. The request is an
// identify, not this service's login, so the BAD_SESSION must not be reported as a failed login.
TEST_F(LoginServicesTest, AnswersToOtherRequestsLeaveTheLoginAlone) {
    auto service = injector->getObject<qrn::QRNAuthenticationService>();
    auto listener = std::make_shared<LoginListener>();
    service->setDelegate(listener);
    auto other = std::make_shared<qrn::QRNIdentifyRequest>(settings);
    service->receivedResponse(qrn::QRNMAPIResponse::refusedWithErrorMessage("BAD_SESSION"), other);
    EXPECT_TRUE(listener->events.empty());
}

// A successful identify makes two callbacks, the descriptor first and the user list second, while
// a refused one makes a single "failed". The event counts waited for below follow from that.
TEST_F(LoginServicesTest, IdentifyYieldsTheDescriptorAndThenTheUsers) {
    auto service = injector->getObject<qrn::QRNUsersIdentifyService>();
    auto listener = std::make_shared<LoginListener>();
    service->setDelegate(listener);
    service->loginWithInfoInitialConditions(settings, Value{{"os", "7.1"}});
    ASSERT_TRUE(listener->waitFor(2));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"descriptor", "users 2"}));
    ASSERT_TRUE(listener->users);
    EXPECT_EQ((*listener->users)[0]->userName, "Ada Tester");
    EXPECT_EQ((*listener->users)[0]->userEmail, "ada@example.com");
    EXPECT_EQ((*listener->users)[1]->userPhotoUrl, qa.photoURL("bo.png"));
    // The service keeps the list it has handed to the delegate, so it can still be asked for after
    // the callback.
    EXPECT_EQ(service->users(), listener->users);

    auto identify = qa.requests(Endpoint::Identify);
    ASSERT_EQ(identify.size(), 1u);
    // Identify carries no credentials, so the header has to be absent, not merely empty.
    EXPECT_FALSE(identify[0].header("Authorization"));
    EXPECT_FALSE(identify[0].json()->contains("timestamp"));
    EXPECT_EQ((*identify[0].json())["initial_condition"], (Value{{"os", "7.1"}}));

    struct Case {
        base::Value users;
        std::string event;
    };
    // An empty array is a valid list of none. An object where an array belongs gives no list at
    // all. In a mixed array the entry that is not an object is skipped and the rest kept, so
    // {"name": "C"} and 3 yield one user.
    for (const Case& c : {Case{Value::array(), "users 0"}, Case{Value{{"name", "x"}}, "users none"},
                          Case{Value::array({Value{{"name", "C"}}, Value(3)}), "users 1"}}) {
        qa.setUsers(c.users);
        const size_t before = listener->events.size();
        service->loginWithInfo(settings);
        // Each pass adds two events to those already there: the count goes from 2 to 4, 6 and then
        // 8.
        ASSERT_TRUE(listener->waitFor(before + 2));
        EXPECT_EQ(listener->events.back(), c.event) << c.users.dump();
    }

    qa.enqueue(Endpoint::Identify, LocalQAService::errorAnswer("BAD_APPLICATION"));
    const size_t before = listener->events.size();
    service->loginWithInfo(settings);
    // Waits for one event only, as a refusal brings no descriptor. That nothing further follows
    // cannot be seen yet; the next identify settles it.
    ASSERT_TRUE(listener->waitFor(before + 1));
    EXPECT_EQ(listener->events.back(), "failed");
    EXPECT_EQ(qrn::qrn_errorMessage(listener->error), "BAD_APPLICATION");
    // Answers come in request order: a later identify's events follow with nothing between, so the
    // failure asked for no users.
    service->loginWithInfo(settings);
    ASSERT_TRUE(listener->waitFor(before + 3));
    // Takes the events from the refusal onwards. The list set by the last case above is still in
    // force, so the new identify ends in "users 1". Had the failure also reported users, an extra
    // entry would stand between "failed" and "descriptor".
    EXPECT_EQ(std::vector<std::string>(listener->events.begin() + static_cast<long>(before), listener->events.end()),
              (std::vector<std::string>{"failed", "descriptor", "users 1"}));
}

// Keeps each delivery with the index it came with. A null image is a delivery too, which sets it
// apart from a download that is dropped without a call.
class PhotoListener : public qrn::QRNDownloadPhotoProtocol {
public:
    struct Delivery {
        base::ObjectPtr image;
        unsigned long index;
    };
    std::vector<Delivery> deliveries;
    void didDownloadPhoto(const base::ObjectPtr& image, unsigned long index) override {
        deliveries.push_back({image, index});
    }
};

std::string imageBytes(const base::ObjectPtr& image) {
    auto fake = std::dynamic_pointer_cast<FakeImage>(image);
    return fake ? fake->bytes : "<none>";
}

TEST_F(LoginServicesTest, AvatarsAreFetchedOnceRoundedAndThenServedFromTheCache) {
    qa.setPhoto("ada.png", "IMG:ada");
    auto service = injector->getObject<qrn::QRNDownloadUsersPhotoService>();
    ASSERT_TRUE(service && service->fileManager && service->fileManagerService && service->imaging);
    EXPECT_EQ(service->userImages(), qrn::QRNFileManagerService::qrnBasePath() + "/.avatars");
    // The directory has to exist as soon as the service is built, before anything is downloaded
    // into it.
    EXPECT_TRUE(base::FileManager::defaultManager()->isDirectoryAtPath(service->userImages()));
    auto listener = std::make_shared<PhotoListener>();
    service->setUserPhotoDelegate(listener);

    const std::string url = qa.photoURL("ada.png");
    service->downloadUserPhotoFrom(url, 4);
    // With nothing cached the photo has to come over the network, and its delivery needs the main
    // loop, which has not run yet.
    EXPECT_TRUE(listener->deliveries.empty());
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !listener->deliveries.empty(); }));
    // The first delivery is the rounded image straight from memory. It has not been through the
    // PNG encoding, so the signature is not in front.
    EXPECT_EQ(imageBytes(listener->deliveries[0].image), "round IMG:ada");
    // The index is the caller's own and comes back unchanged, which lets it match a photo to the
    // place that asked for it.
    EXPECT_EQ(listener->deliveries[0].index, 4u);
    // The file name is the MD5 of the whole URL in hex, 32 characters whatever the URL's length
    // and free of slashes. A different URL for the same picture is therefore a different entry.
    const std::string cached = service->userImages() + "/" + base::md5Hex(std::string_view(url));
    EXPECT_EQ(service->cachePathForURL(url), cached);
    EXPECT_EQ(cached.substr(cached.rfind('/') + 1).size(), 32u);
    // What is stored is the rounded image after encoding, not the bytes the server sent.
    EXPECT_EQ(base::FileManager::defaultManager()->contentsAtPath(cached), "IMG:round IMG:ada");
    auto photos = qa.requests(Endpoint::Photo);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].method, "GET");

    // The second time, at once and without a request; a fresh service (a later run) too.
    service->downloadUserPhotoFrom(url, 7);
    // The main loop has not run since the call, so a cached photo is delivered from inside
    // downloadUserPhotoFrom. A delegate must be ready to be called before that returns.
    ASSERT_EQ(listener->deliveries.size(), 2u);
    // Read back from the file and not rounded again: a second rounding would have put another
    // "round " in front.
    EXPECT_EQ(imageBytes(listener->deliveries[1].image), "IMG:round IMG:ada");
    EXPECT_EQ(listener->deliveries[1].index, 7u);
    auto later = injector->getObject<qrn::QRNDownloadUsersPhotoService>();
    // The delegate belongs to the service object and has to be set again, whereas the cache is
    // found through the directory on disk.
    later->setUserPhotoDelegate(listener);
    later->downloadUserPhotoFrom(url, 1);
    EXPECT_EQ(listener->deliveries.size(), 3u);
    // Three deliveries, one request: the second and third came from the file.
    EXPECT_EQ(qa.requests(Endpoint::Photo).size(), 1u);
}

TEST_F(LoginServicesTest, AvatarAnswersThatAreNoImageOrFailedCacheNothing) {
    qa.setPhoto("text.png", "this is no image");
    auto service = injector->getObject<qrn::QRNDownloadUsersPhotoService>();
    auto listener = std::make_shared<PhotoListener>();
    service->setUserPhotoDelegate(listener);

    service->downloadUserPhotoFrom(qa.photoURL("text.png"), 0);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !listener->deliveries.empty(); }));
    // Data that cannot be decoded is still answered, with a null image, so a delegate has to
    // expect null.
    EXPECT_FALSE(listener->deliveries[0].image);
    EXPECT_FALSE(
        base::FileManager::defaultManager()->fileExistsAtPath(service->cachePathForURL(qa.photoURL("text.png"))));

    service->downloadUserPhotoFrom(qa.photoURL("missing.png"), 1);  // 404: dropped without a call
    // Answers come in request order: the next download's delivery follows with nothing before it.
    service->downloadUserPhotoFrom(qa.photoURL("text.png"), 2);
    // Waits for a second delivery and then demands exactly two, so one made for the missing photo
    // would be caught.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return listener->deliveries.size() > 1; }));
    ASSERT_EQ(listener->deliveries.size(), 2u);
    // Index 2 belongs to the last download; a delivery for the missing photo would have carried
    // index 1.
    EXPECT_EQ(listener->deliveries[1].index, 2u);
    // The text file was fetched twice and the missing one once. Since the bad answer was not
    // cached, asking again goes back to the server.
    EXPECT_EQ(qa.requests(Endpoint::Photo).size(), 3u);
    EXPECT_FALSE(
        base::FileManager::defaultManager()->fileExistsAtPath(service->cachePathForURL(qa.photoURL("missing.png"))));
}

// A descriptor as a login would leave it, but with the endpoints alone filled in. They are what
// the reset service needs from it to build its URL.
std::shared_ptr<qrn::QRNSessionDescriptor> descriptorWithEndpoints(base::Value endpoints) {
    auto descriptor = std::make_shared<qrn::QRNSessionDescriptor>();
    descriptor->endpoints = std::move(endpoints);
    return descriptor;
}

TEST_F(LoginServicesTest, ResetURLJoinsServerAndEndpointWithOneSlash) {
    struct Case {
        std::string server;
        std::optional<std::string> path;
        std::optional<std::string> url;
    };
    // The first three rows differ only in where the slash stands and must give the same URL:
    // "/api/" with "/device/reset" loses one, "/api" with "device/reset" gains one. The last three
    // lack a path or a server, and then there is no URL rather than half of one.
    const Case cases[] = {
        {"https://qa.example.test/api", "/device/reset", "https://qa.example.test/api/device/reset"},
        {"https://qa.example.test/api", "device/reset", "https://qa.example.test/api/device/reset"},
        {"https://qa.example.test/api/", "/device/reset", "https://qa.example.test/api/device/reset"},
        {"https://qa.example.test/api", "", std::nullopt},
        {"https://qa.example.test/api", std::nullopt, std::nullopt},
        {"", "/device/reset", std::nullopt},
    };
    for (const auto& c : cases) {
        // Changes the settings object the injector already holds, so the service built below sees
        // this row's server.
        settings->setServerURL(c.server);
        Value endpoints = Value::object();
        // A nullopt path leaves the key out, which keeps a missing endpoint distinct from the
        // empty one of the row before.
        if (c.path) endpoints["regenerate-passcode-url"] = *c.path;
        // The descriptor differs from row to row, so it is passed with the lookup instead of being
        // bound in the module. The cast gives it the base type the lookup takes for such
        // arguments.
        auto service = injector->getObject<qrn::QRNResetPasscodeService>(
            std::static_pointer_cast<base::Object>(descriptorWithEndpoints(endpoints)));
        ASSERT_TRUE(service && service->settings && service->endpointProvider());
        EXPECT_EQ(service->resetPasscodeStringURL(), c.url) << c.server << " + " << c.path.value_or("nil");
        // A reset takes both a URL and an address. This line varies the URL with an address given;
        // the next shows that a missing address is refused even where the URL is good.
        EXPECT_EQ(service->canResetPasscodeForEmail(std::string("a@b.c")), c.url.has_value()) << c.server;
        EXPECT_FALSE(service->canResetPasscodeForEmail(std::nullopt));
    }
}

// Two resets are under way at once with opposite outcomes, so a callback paired with the wrong
// answer would show as a swapped result.
TEST_F(LoginServicesTest, ResetRequestsEachGetTheirOwnAnswer) {
    auto service = injector->getObject<qrn::QRNResetPasscodeService>(std::static_pointer_cast<base::Object>(
        descriptorWithEndpoints({{"regenerate-passcode-url", LocalQAService::ResetPath}})));
    // "OK" in the error field means success, so the first request is answered yes and the second
    // no.
    qa.enqueue(Endpoint::Reset, LocalQAService::errorAnswer("OK"));
    qa.enqueue(Endpoint::Reset, LocalQAService::errorAnswer("BAD_APPLICATION"));
    std::vector<std::pair<std::string, bool>> results;
    // The callbacks write to a local by reference, so they must have run before the test ends; the
    // wait below sees to that.
    service->requestResetPasscodeForEmail(std::string("first@example.com"), [&](bool ok) {
        results.push_back({"first", ok});
    });
    service->requestResetPasscodeForEmail(std::string("second@example.com"), [&](bool ok) {
        results.push_back({"second", ok});
    });
    // Both count as pending once the calls return, because no answer can be delivered until the
    // main loop runs.
    EXPECT_EQ(service->pendingRequestCount(), 2u);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<std::pair<std::string, bool>>{{"first", true}, {"second", false}}));
    // An answered request is taken off the pending count whether it succeeded or was refused.
    EXPECT_EQ(service->pendingRequestCount(), 0u);

    auto resets = qa.requests(Endpoint::Reset);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[0].method, "POST");
    EXPECT_EQ(resets[0].path, "/api/device/reset/");
    EXPECT_EQ(resets[0].json(), (Value{{"email", "first@example.com"}}));
    EXPECT_EQ(resets[1].json(), (Value{{"email", "second@example.com"}}));
}

TEST_F(LoginServicesTest, AResetThatCannotBeMadeAnswersNoAfterTheCall) {
    // Without the reset endpoint there is no URL to send to, so the request fails on the device.
    auto service = injector->getObject<qrn::QRNResetPasscodeService>(
        std::static_pointer_cast<base::Object>(descriptorWithEndpoints(Value::object())));
    std::optional<bool> result;
    service->requestResetPasscodeForEmail(std::string("a@b.c"), [&](bool ok) { result = ok; });
    // Even a reset refused at once answers later, through the main loop. A caller can finish its
    // own work after the call before the callback runs.
    EXPECT_FALSE(result) << "not from inside the call";
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // Asked without an endpoint, this covers requests of all kinds: nothing at all reached the
    // server.
    EXPECT_TRUE(qa.requests().empty());
}

}  // namespace
