// The SDK's main road, end to end: a host starts it in market mode against the local QA service
// in a fresh app home; the service sees one anonymous login, then message packets that hold
// exactly the records logged, each once and in order. A server error keeps the copies on disk
// until the retry delay has passed; a refused session key brings a new login; an issue's
// screenshot is uploaded and its files removed.

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Timer.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using peers::LocalQAService;
using Endpoint = peers::LocalQAService::Endpoint;

// The console app's key: configuration 1, server type 0.
constexpr const char* consoleAppKey = "1ga1b2c3g0g1g1b1d03eb";

// A record as the test names it: the message of a log line or an issue, the data of a condition.
std::string describe(const base::Value& record) {
    const std::string group = record.value("group", "");
    const base::Value data = record.value("data", base::Value::object());
    if (group == "LOG") return data.value("message", "");
    if (group == "ISSUE") return "issue: " + data.value("message", "");
    return group + ": " + base::toJSONString(data);
}

const std::string flushMarker = R"(CONDITION: {"custom":{"norvella":"flush"}})";

class QRNLogRoadTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        QRNStringsManager::setPreferredLanguagesProvider([] { return std::vector<std::string>{"en"}; });
        if (auto logger = QRNInternalLogger::defaultLogger()) logger->stop();
        di::setDefaultInjector(di::createInjector(std::make_shared<QRNDefaultModule>()));
        QRNInternalLogger::defaultLogger()->setInternalSettings(std::make_shared<TQDSettings>());
        base::setEnvironmentVariable("QRN_DEBUG", "NO");

        // Every condition group off, so the packets hold only what the test logs.
        base::Value descriptor = service.descriptor();
        base::Value filters = base::Value::object();
        for (const auto& name : QRNConditionHandler::filterNames()) filters[name] = false;
        descriptor["bootstrap"]["configuration"]["condition_filter"] = filters;
        service.setDescriptor(descriptor);
    }
    void TearDown() override {
        drain();
        QRNInternalLogger::defaultLogger()->stop();
        base::setUncaughtExceptionHandler(nullptr);
        QRNStringsManager::setPreferredLanguagesProvider(nullptr);
    }

    // The console app's start: mode 2 (market mode), the local service as the server.
    void startInMarketMode() {
        auto settings = TQDLogger::settings();
        settings->setMode(2);
        settings->setServerURL(service.serverURL());
        TQDLogger::startNewSessionWithApplicationKey(consoleAppKey);
        ASSERT_TRUE(controller());
        ASSERT_TRUE(waitFor([&] { return session()->fileManagerService->restoredSessionKey().has_value(); }))
            << "the login was answered";
    }

    std::shared_ptr<QRNLoggerController> controller() { return QRNInternalLogger::defaultLogger()->controller(); }
    std::shared_ptr<QRNCurrentSession> session() { return controller()->injector->getObject<QRNCurrentSession>(); }
    std::string readyFolder() { return session()->basePath() + "/ready_to_send"; }

    // A host's log line, a moment after the one before.
    void info(const std::string& text) {
        TQDLogger::logWithLevel(QRNInternalLogLevelInfo, std::nullopt, 42, std::string("Host.cpp"), std::string("run"),
                                {}, false, "%@", text);
        clock.advance(0.001);
    }

    // Runs the main loop (and lets the clock creep) until the condition holds; bounded in real time.
    bool waitFor(const std::function<bool()>& condition) { return peers::runMainLoopAndClockUntil(clock, condition); }
    // Until the upload queue has nothing left, without moving the clock.
    void drain() {
        auto running = controller();
        if (!running || !running->uploadingQueue) return;
        EXPECT_TRUE(logroadtest::settle(clock, *running->uploadingQueue));
    }

    std::vector<peers::RecordedRequest> packets() const { return service.requests(Endpoint::Messages); }
    static base::Value messagesOf(const peers::RecordedRequest& packet) {
        auto body = packet.json();
        return body ? body->value("messages", base::Value::array()) : base::Value::array();
    }
    // The records of the packets, in the order they arrived, leaving out the packets refused.
    std::vector<std::string> delivered(const std::vector<size_t>& refused = {}) const {
        std::vector<std::string> records;
        auto sent = packets();
        for (size_t i = 0; i < sent.size(); ++i) {
            if (std::find(refused.begin(), refused.end(), i) != refused.end()) continue;
            for (const auto& record : messagesOf(sent[i])) records.push_back(describe(record));
        }
        return records;
    }

    base::VirtualClock clock{1700000000.0};
    LocalQAService service;
};

TEST_F(QRNLogRoadTest, MarketModeDeliversEveryRecordOnceAndInOrder) {
    startInMarketMode();

    auto logins = service.requests(Endpoint::Login);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].header("Authorization"),
              "Basic " + base::base64Encode(std::string(QRNAnonymousUserEmail) + ":"));
    auto login = logins[0].json();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->value("mode", ""), "MARKET_MODE");
    EXPECT_EQ(login->value("timestamp", ""), session()->timestampId());
    EXPECT_EQ(login->value("application_key", ""), consoleAppKey);

    info("r1");
    info("r2");
    drain();
    EXPECT_TRUE(packets().empty()) << "market mode sends nothing before an issue, a crash or a flush";

    TQDLogger::flush();
    TQDLogger::sendFeedbackMessage(std::string("the list is slow"));
    for (int i = 3; i <= 12; ++i) info(base::format("r%d", i));
    // Every record now leaves the log at once, so this flush finds it empty and adds nothing.
    TQDLogger::flush();
    info("r13");

    std::vector<std::string> expected = {"r1", "r2", flushMarker, "issue: the list is slow"};
    for (int i = 3; i <= 13; ++i) expected.push_back(base::format("r%d", i));
    ASSERT_TRUE(waitFor([&] { return delivered().size() >= expected.size(); })) << testing::PrintToString(delivered());
    drain();
    EXPECT_EQ(delivered(), expected);
    EXPECT_LT(packets().size(), expected.size()) << "copies waiting together go as one packet";
    for (const auto& packet : packets())
        EXPECT_EQ(packet.json()->value("session_key", ""), LocalQAService::sessionKeyNumber(1));
    EXPECT_TRUE(waitFor([&] { return logroadtest::namesIn(readyFolder()).empty(); }));
    EXPECT_EQ(service.requests(Endpoint::Login).size(), 1u);
}

TEST_F(QRNLogRoadTest, AServerErrorKeepsTheCopiesOnDiskUntilTheRetryDelay) {
    startInMarketMode();
    service.enqueue(Endpoint::Messages, LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"));
    TQDLogger::sendFeedbackMessage(std::string("crashes on save"));
    info("after the issue");
    ASSERT_TRUE(waitFor([&] { return !packets().empty(); }));
    // The refusal has come back once the retry timer is armed; the clock stands still from here.
    auto uploader = session()->logFilesUploader;
    ASSERT_TRUE(peers::runMainLoopUntil([&] {
        const auto& timer = uploader->autoSendingTimer();
        return timer && timer->isValid();
    })) << "the retry is on a timer";
    const double retryAt = uploader->autoSendingTimer()->fireDate();
    // The retry clock's first wait, less up to a quarter of jitter.
    EXPECT_GE(retryAt - clock.now(), 45.0);
    EXPECT_LE(retryAt - clock.now(), 60.0);
    drain();

    const size_t refused = packets().size();
    EXPECT_EQ(refused, 1u);
    EXPECT_FALSE(logroadtest::namesIn(readyFolder()).empty()) << "the refused copies stay on disk";
    clock.advance(retryAt - clock.now() - 1);
    drain();
    // The timer runs on the main run loop, which the clock's advance ran: still armed means it
    // has not fired, and no push went out.
    ASSERT_TRUE(uploader->autoSendingTimer() && uploader->autoSendingTimer()->isValid());
    EXPECT_EQ(uploader->autoSendingTimer()->fireDate(), retryAt) << "nothing before the retry delay";
    EXPECT_EQ(packets().size(), refused);
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return packets().size() > refused && logroadtest::namesIn(readyFolder()).empty(); }));
    drain();

    std::vector<size_t> refusedPackets = {0};
    EXPECT_EQ(delivered(refusedPackets), (std::vector<std::string>{"issue: crashes on save", "after the issue"}));
}

TEST_F(QRNLogRoadTest, ARefusedSessionKeyBringsANewAnonymousLoginAndTheCopiesGoWithTheNewKey) {
    startInMarketMode();
    service.enqueue(Endpoint::Messages, LocalQAService::errorAnswer("BAD_SESSION"));
    TQDLogger::sendFeedbackMessage(std::string("wrong total"));
    ASSERT_TRUE(waitFor([&] { return service.requests(Endpoint::Login).size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return packets().size() >= 2 && logroadtest::namesIn(readyFolder()).empty(); }));
    drain();

    auto logins = service.requests(Endpoint::Login);
    EXPECT_EQ(logins[1].header("Authorization"), logins[0].header("Authorization")) << "anonymous again";
    auto sent = packets();
    EXPECT_EQ(sent[0].json()->value("session_key", ""), LocalQAService::sessionKeyNumber(1));
    EXPECT_EQ(sent.back().json()->value("session_key", ""), LocalQAService::sessionKeyNumber(2));
    EXPECT_EQ(delivered({0}), std::vector<std::string>{"issue: wrong total"});
}

TEST_F(QRNLogRoadTest, AnIssuesScreenshotIsUploadedAndItsFilesRemoved) {
    startInMarketMode();
    const std::string composer = home.pathFor("Library/Caches/composer");
    base::FileManager::defaultManager()->createDirectoryAtPath(composer, true);
    auto shot = std::make_shared<QRNScreenshotAttachment>(composer, "base.png", "overlay.png", QRNRect{}, "thumb.png",
                                                          "merged.png", "shot-1", QRNSize{320, 568});
    for (const auto& name : shot->files()) logroadtest::writeFile(composer + "/" + name, "png bytes of " + name);
    auto issue = std::make_shared<QRNIssue>(nullptr, "see the screen", QRNIssueTypeProblem, shot);
    session()->logObject(issue);

    ASSERT_TRUE(waitFor([&] { return service.requests(Endpoint::Upload).size() == 1; }));
    const std::string folder = session()->basePath();
    ASSERT_TRUE(waitFor([&] { return !logroadtest::fileExists(folder + "/merged.png"); }));
    drain();

    auto upload = service.requests(Endpoint::Upload)[0];
    EXPECT_EQ(upload.path, "/upload/" + issue->issueId() + "/0");
    ASSERT_EQ(upload.parts.size(), 1u);
    EXPECT_EQ(upload.parts[0].name, "screenshot");
    EXPECT_EQ(upload.parts[0].content, "png bytes of merged.png");
    for (const auto& name : shot->files()) EXPECT_FALSE(logroadtest::fileExists(folder + "/" + name)) << name;
    EXPECT_FALSE(logroadtest::fileExists(folder + "/" + issue->issueId()));
    EXPECT_EQ(delivered(), std::vector<std::string>{"issue: see the screen"});
}

}  // namespace
