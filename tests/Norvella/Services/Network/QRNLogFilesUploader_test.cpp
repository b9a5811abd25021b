// The log-file uploader: one packet per ready-to-send copy in order, accepted copies deleted and
// refused ones kept, the timing of the next push (60 s; a passing failure sets the retry clock),
// market mode's pushes without timers (a push asked for while busy, the retry after a refusal,
// copies merged), and the reports to the session.

#include "Norvella/Services/Network/QRNDataPackage.h"
#include "Norvella/Services/Network/QRNLogFilesUploader.h"
#include "Norvella/Services/Session/QRNSessionFileManagerService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace logroadtest;

class QRNLogFilesUploaderTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        settings->setServerURL(std::string("https://127.0.0.1:9"));
        module = std::make_shared<LogRoadModule>(settings);
        injector = di::createInjector(module);
        makeUploader(true);
    }
    void TearDown() override { EXPECT_TRUE(settle()); }

    // A new session folder with a saved key and its uploader.
    void makeUploader(bool autoSending) {
        if (uploader) settle();
        store = std::make_shared<QRNSessionFileManagerService>();
        store->setupWithTimestamp(base::format("%d.000000", 1700000000 + ++folders));
        store->saveSessionKey("key-1");
        uploader = injector->getObject<QRNLogFilesUploader>(std::static_pointer_cast<QRNFileManagerService>(store));
        ASSERT_TRUE(uploader);
        delegate = std::make_shared<RecordingUploaderDelegate>();
        uploader->setDelegate(delegate);
        uploader->setAutoSending(autoSending);
        // No jitter: a failure's wait is the back-off itself.
        uploader->retryClock()->setRandom([] { return 0.0; });
        sentBefore = network().count();
    }

    FakeNetworkService& network() { return *module->network; }
    bool settle() { return logroadtest::settle(clock, *uploader->uploaderOperationQueue); }
    std::string readyFolder() const { return store->basePath() + "/ready_to_send"; }

    // A copy of the given records, named to sort after the earlier ones.
    std::string addCopy(const std::string& records) {
        std::string path = readyFolder() + base::format("/17000000%02d.000000_qrnLogsFile.txt", ++copies);
        base::FileManager::defaultManager()->createDirectoryAtPath(readyFolder(), true);
        writeFile(path, "[" + records + "]");
        return path;
    }
    void push() {
        uploader->pushData();
        ASSERT_TRUE(settle());
    }
    // The packets this uploader sent, in order.
    std::vector<std::shared_ptr<QRNDataPackage>> packets() {
        auto all = network().requestsOf<QRNDataPackage>();
        return {all.begin() + static_cast<long>(std::min(sentBefore, all.size())), all.end()};
    }
    void answerPacket(size_t index, const QRNMAPIResponsePtr& response) {
        auto sent = packets();
        ASSERT_LT(index, sent.size());
        answer(sent[index], response);
        ASSERT_TRUE(settle());
    }
    // Seconds until the stored timer fires; none without one.
    std::optional<double> nextPushIn() const {
        const auto& timer = uploader->autoSendingTimer();
        if (!timer || !timer->isValid()) return std::nullopt;
        return timer->fireDate() - clock.now();
    }
    static bool near(std::optional<double> actual, std::optional<double> expected) {
        if (!actual || !expected) return actual.has_value() == expected.has_value();
        return std::abs(*actual - *expected) < 1e-6;
    }
    static base::Value messagesOf(const std::shared_ptr<QRNDataPackage>& packet) {
        return packet->requestParameters().value_or(base::Value::object()).value("messages", base::Value());
    }

    base::VirtualClock clock{1700000000.0};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<LogRoadModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNSessionFileManagerService> store;
    std::shared_ptr<QRNLogFilesUploader> uploader;
    std::shared_ptr<RecordingUploaderDelegate> delegate;
    int folders = 0;
    int copies = 0;
    size_t sentBefore = 0;
};

TEST_F(QRNLogFilesUploaderTest, SendsOnePacketPerCopyInOrderAndReportsOnce) {
    const std::string first = addCopy(R"({"n":1})");
    const std::string second = addCopy(R"({"n":2},{"n":3})");
    const std::string third = addCopy(R"({"n":4})");
    push();

    auto sent = packets();
    ASSERT_EQ(sent.size(), 3u);
    const std::vector<std::string> names = {"1700000001.000000_qrnLogsFile.txt", "1700000002.000000_qrnLogsFile.txt",
                                            "1700000003.000000_qrnLogsFile.txt"};
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto& body = *sent[i]->requestParameters();
        EXPECT_EQ(body.value("packet_id", ""), names[i]);
        EXPECT_EQ(body.value("session_key", ""), "key-1");
        EXPECT_FALSE(body.contains("rv_test_cycle_id"));
        EXPECT_EQ(sent[i]->urlRequest()->URL(), "https://127.0.0.1:9/device/messages");
    }
    EXPECT_EQ(messagesOf(sent[1]), base::Value::parse(R"([{"n":2},{"n":3}])"));
    EXPECT_EQ(delegate->began, 1);

    answerPacket(0, statusAnswer("OK"));
    answerPacket(1, statusAnswer("INTERNAL_SERVER_ERROR"));
    EXPECT_EQ(delegate->finished, 0);
    answerPacket(2, statusAnswer("OK"));
    EXPECT_EQ(delegate->finished, 1);

    // Accepted copies are gone; the refused one waits for the next push, which sends it again.
    EXPECT_FALSE(fileExists(first));
    EXPECT_TRUE(fileExists(second));
    EXPECT_FALSE(fileExists(third));
    push();
    ASSERT_EQ(packets().size(), 4u);
    EXPECT_EQ(packets()[3]->requestParameters()->value("packet_id", ""), names[1]);
}

// The session keeps records in its log while this says a push is under way, and cuts them when
// it hears the uploader became idle: the flag must be up from the ask and down by then, on every
// way a push ends.
TEST_F(QRNLogFilesUploaderTest, APushIsUnderWayFromItsAskUntilTheUploaderIsIdle) {
    struct SeeingDelegate : RecordingUploaderDelegate {
        std::atomic<int> idle{0};
        std::atomic<bool> underWayWhenIdle{false};
        void logFilesUploaderBecameIdle(QRNLogFilesUploader& reporter) override {
            if (reporter.pushUnderWay()) underWayWhenIdle = true;
            ++idle;
        }
    };
    auto seeing = std::make_shared<SeeingDelegate>();
    uploader->setDelegate(seeing);
    // The queue is serial: a held operation keeps the push from beginning until the flag is read.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    uploader->uploaderOperationQueue->addOperation([held] { held.wait(); });
    uploader->pushData();
    EXPECT_TRUE(uploader->pushUnderWay()) << "asked for, not begun";
    release.set_value();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(uploader->pushUnderWay()) << "nothing to send";
    EXPECT_EQ(seeing->idle, 1);

    addCopy(R"({"n":1})");
    addCopy(R"({"n":2})");
    push();
    EXPECT_TRUE(uploader->pushUnderWay());
    answerPacket(0, statusAnswer("OK"));
    EXPECT_TRUE(uploader->pushUnderWay()) << "one packet still out";
    EXPECT_EQ(seeing->idle, 1);
    answerPacket(1, statusAnswer("INTERNAL_SERVER_ERROR"));
    EXPECT_EQ(seeing->finished, 1);
    EXPECT_EQ(seeing->idle, 2);
    EXPECT_FALSE(uploader->pushUnderWay());

    // Without a session key nothing goes, and the ask ends all the same.
    auto keylessStore = std::make_shared<QRNSessionFileManagerService>();
    keylessStore->setupWithTimestamp("1690000000.000000");
    uploader = injector->getObject<QRNLogFilesUploader>(std::static_pointer_cast<QRNFileManagerService>(keylessStore));
    auto keyless = std::make_shared<SeeingDelegate>();
    uploader->setDelegate(keyless);
    push();
    EXPECT_FALSE(uploader->pushUnderWay());
    EXPECT_EQ(keyless->idle, 1);
    EXPECT_FALSE(seeing->underWayWhenIdle);
    EXPECT_FALSE(keyless->underWayWhenIdle);
}

TEST_F(QRNLogFilesUploaderTest, TimingOfTheNextPushWithAutomaticSending) {
    struct Case {
        const char* name;
        std::vector<QRNMAPIResponsePtr> answers;
        double delay;
    } cases[] = {
        {"no files", {}, 60},
        {"accepted", {statusAnswer("OK")}, 60},
        // A passing failure sets the retry clock: its first wait is a push interval too.
        {"server error", {statusAnswer("INTERNAL_SERVER_ERROR")}, 60},
        {"server error, then accepted", {statusAnswer("INTERNAL_SERVER_ERROR"), statusAnswer("OK")}, 60},
        {"accepted, then server error", {statusAnswer("OK"), statusAnswer("INTERNAL_SERVER_ERROR")}, 60},
        {"HTTP 503", {jsonAnswer({{"status", "OK"}}, 503)}, 60},
        {"refused session key", {statusAnswer("BAD_SESSION")}, 60},
        {"no connection", {failedExchange(base::URLErrorNotConnectedToInternet)}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeUploader(true);
        for (size_t i = 0; i < c.answers.size(); ++i) addCopy(base::format(R"({"n":%zu})", i));
        push();
        ASSERT_EQ(packets().size(), c.answers.size());
        for (size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_FALSE(nextPushIn()) << "no timer while answers are awaited";
            answerPacket(i, c.answers[i]);
        }
        EXPECT_TRUE(near(nextPushIn(), c.delay)) << nextPushIn().value_or(-1);
    }
}

TEST_F(QRNLogFilesUploaderTest, TheTimerPushesWhenItFiresAndNotBefore) {
    addCopy(R"({"n":1})");
    push();
    answerPacket(0, statusAnswer("INTERNAL_SERVER_ERROR"));

    clock.advance(59);
    ASSERT_TRUE(settle());
    EXPECT_EQ(packets().size(), 1u);
    clock.advance(1);
    ASSERT_TRUE(settle());
    ASSERT_EQ(packets().size(), 2u);

    answerPacket(1, statusAnswer("OK"));
    clock.advance(60);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->noFiles, 1) << "the push a minute after the accepted packet finds nothing";
    EXPECT_TRUE(near(nextPushIn(), 60)) << nextPushIn().value_or(-1);
}

TEST_F(QRNLogFilesUploaderTest, APushAskedForWhileOneIsUnderWayTimesTheNextOne) {
    addCopy(R"({"n":1})");
    uploader->pushData();
    uploader->pushData();
    ASSERT_TRUE(settle());
    EXPECT_EQ(packets().size(), 1u);
    EXPECT_TRUE(near(nextPushIn(), 60)) << nextPushIn().value_or(-1);

    // The answer's own timer replaces that one: a single push follows, a minute after the answer.
    clock.advance(30);
    answerPacket(0, statusAnswer("BAD_ENVIRONMENT"));
    EXPECT_TRUE(near(nextPushIn(), 60)) << nextPushIn().value_or(-1);
    clock.advance(30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(packets().size(), 1u) << "the replaced timer never fires";
    clock.advance(30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(packets().size(), 2u);
}

TEST_F(QRNLogFilesUploaderTest, WithoutSessionKeyNothingIsSentAndNoTimerStarts) {
    auto keyless = std::make_shared<QRNSessionFileManagerService>();
    keyless->setupWithTimestamp("1690000000.000000");
    keyless->appendData(R"({"n":1})");
    keyless->prepareFileForSending();
    uploader = injector->getObject<QRNLogFilesUploader>(std::static_pointer_cast<QRNFileManagerService>(keyless));
    uploader->setAutoSending(true);
    push();
    EXPECT_EQ(network().count(), sentBefore);
    EXPECT_TRUE(near(nextPushIn(), std::nullopt)) << nextPushIn().value_or(-1);
}

TEST_F(QRNLogFilesUploaderTest, TestCycleGoesWithEveryPacket) {
    uploader->setTestCycle(QRNTestCycle::testCycleWithName("Cycle", base::Value(5)));
    addCopy(R"({"n":1})");
    push();
    ASSERT_EQ(packets().size(), 1u);
    EXPECT_EQ(packets()[0]->requestParameters()->value("rv_test_cycle_id", base::Value()), 5);
    answerPacket(0, statusAnswer("OK"));
}

TEST_F(QRNLogFilesUploaderTest, RefusedSessionKeyIsReported) {
    addCopy(R"({"n":1})");
    push();
    answerPacket(0, statusAnswer("BAD_SESSION"));
    EXPECT_EQ(delegate->badSession, 1);
    EXPECT_EQ(delegate->finished, 1);
}

// ---- Market mode: the session asks for every push.

TEST_F(QRNLogFilesUploaderTest, MarketModeStartsNoTimerAfterAnAcceptedPushOrAnEmptyOne) {
    makeUploader(false);
    push();
    EXPECT_EQ(delegate->noFiles, 1);
    EXPECT_TRUE(near(nextPushIn(), std::nullopt)) << nextPushIn().value_or(-1);
    addCopy(R"({"n":1})");
    push();
    answerPacket(0, statusAnswer("OK"));
    EXPECT_TRUE(near(nextPushIn(), std::nullopt)) << nextPushIn().value_or(-1);
}

TEST_F(QRNLogFilesUploaderTest, MarketModeTriesARefusedPacketAgainAfterTheRetryDelay) {
    struct Case {
        QRNMAPIResponsePtr refusal;
        std::optional<double> delay;
    } cases[] = {
        {statusAnswer("INTERNAL_SERVER_ERROR"), 60},
        {failedExchange(base::URLErrorTimedOut), 60},
        {statusAnswer("BAD_ENVIRONMENT"), 60},
        // The session logs in again for a new key; the push that follows sends the copy.
        {statusAnswer("BAD_SESSION"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal->errorMessage().value_or("?"));
        makeUploader(false);
        addCopy(R"({"n":1})");
        push();
        answerPacket(0, c.refusal);
        EXPECT_TRUE(near(nextPushIn(), c.delay)) << nextPushIn().value_or(-1);
        if (!c.delay) continue;
        clock.advance(*c.delay);
        ASSERT_TRUE(settle());
        EXPECT_EQ(packets().size(), 2u);
        answerPacket(1, statusAnswer("OK"));
        EXPECT_EQ(namesIn(readyFolder()), std::vector<std::string>{});
    }
}

// A flush that meets an upload: its copies go when the upload ends, not a push interval later.
TEST_F(QRNLogFilesUploaderTest, CopiesCutDuringAPushGoWhenItEndsInBothModes) {
    for (bool autoSending : {false, true}) {
        SCOPED_TRACE(autoSending ? "QA mode" : "market mode");
        makeUploader(autoSending);
        addCopy(R"({"n":1})");
        push();
        ASSERT_EQ(packets().size(), 1u);
        addCopy(R"({"n":2})");
        addCopy(R"({"n":3})");
        uploader->pushData();
        uploader->pushData();
        ASSERT_TRUE(settle());
        EXPECT_EQ(packets().size(), 1u) << "a push is under way";

        answerPacket(0, statusAnswer("OK"));
        // Market mode joins them into one packet; QA mode sends each.
        const size_t expected = autoSending ? 3u : 2u;
        ASSERT_EQ(packets().size(), expected) << "the copies cut meanwhile go at once";
        if (!autoSending) {
            EXPECT_EQ(messagesOf(packets()[1]), base::Value::parse(R"([{"n":2},{"n":3}])"));
        }
        for (size_t i = 1; i < expected; ++i) answerPacket(i, statusAnswer("OK"));
        EXPECT_EQ(namesIn(readyFolder()), std::vector<std::string>{});
        EXPECT_EQ(packets().size(), expected);
    }
}

TEST_F(QRNLogFilesUploaderTest, MarketModeMergesOnlyCopiesNeverSentAndKeepsTheCap) {
    makeUploader(false);
    addCopy(R"({"n":1})");
    push();
    answerPacket(0, statusAnswer("INTERNAL_SERVER_ERROR"));

    // Sent before, so it keeps its own packet id and records; the new ones join in order.
    addCopy(R"({"n":2})");
    addCopy("");
    addCopy(R"({"n":3},{"n":4})");
    const std::string big(QRNFileManagerService::QRNMaxLogFileSize - 20, 'x');
    addCopy(R"({"big":")" + big + R"("})");
    addCopy(R"({"n":5})");
    clock.advance(60);
    ASSERT_TRUE(settle());
    ASSERT_EQ(packets().size(), 2u) << "the copy sent before probes alone";
    answerPacket(1, statusAnswer("OK"));

    auto sent = packets();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1]->requestParameters()->value("packet_id", ""), "1700000001.000000_qrnLogsFile.txt");
    EXPECT_EQ(messagesOf(sent[1]), base::Value::parse(R"([{"n":1}])"));
    EXPECT_EQ(sent[2]->requestParameters()->value("packet_id", ""), "1700000002.000000_qrnLogsFile.txt");
    EXPECT_EQ(messagesOf(sent[2]), base::Value::parse(R"([{"n":2},{"n":3},{"n":4}])"));
    EXPECT_EQ(sent[3]->requestParameters()->value("packet_id", ""), "1700000005.000000_qrnLogsFile.txt");
    ASSERT_EQ(messagesOf(sent[3]).size(), 2u) << "the big copy starts a packet of its own";
    EXPECT_EQ(messagesOf(sent[3])[1], base::Value::parse(R"({"n":5})"));
    for (size_t i = 2; i < sent.size(); ++i) answerPacket(i, statusAnswer("OK"));
    EXPECT_EQ(namesIn(readyFolder()), std::vector<std::string>{});
}

// A copy sent before a restart keeps its packet id for its own records: the next start's uploader
// does not merge it with a newer copy.
TEST_F(QRNLogFilesUploaderTest, ACopySentBeforeARestartIsNotMergedAfterIt) {
    makeUploader(false);
    addCopy(R"({"n":1})");
    push();
    answerPacket(0, statusAnswer("INTERNAL_SERVER_ERROR"));

    // The next start: a new uploader for the same folder, and a newer copy beside the old one.
    uploader = injector->getObject<QRNLogFilesUploader>(std::static_pointer_cast<QRNFileManagerService>(store));
    uploader->setDelegate(delegate);
    uploader->setAutoSending(false);
    sentBefore = network().count();
    addCopy(R"({"n":2})");
    push();

    auto sent = packets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->requestParameters()->value("packet_id", ""), "1700000001.000000_qrnLogsFile.txt");
    EXPECT_EQ(messagesOf(sent[0]), base::Value::parse(R"([{"n":1}])"));
    EXPECT_EQ(sent[1]->requestParameters()->value("packet_id", ""), "1700000002.000000_qrnLogsFile.txt");
    EXPECT_EQ(messagesOf(sent[1]), base::Value::parse(R"([{"n":2}])"));
    for (size_t i = 0; i < sent.size(); ++i) answerPacket(i, statusAnswer("OK"));
    EXPECT_EQ(namesIn(readyFolder()), std::vector<std::string>{});
}

}  // namespace
