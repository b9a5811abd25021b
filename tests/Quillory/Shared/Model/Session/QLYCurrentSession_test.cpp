// The current session against the local QA service on the virtual clock: weights and the
// threshold, the level filter, cuts by size, flush, retries after server errors, the background,
// a crash, and a refused session key.

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Services/Keychain.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Services/Network/QLYRequests.h"
#include "Quillory/Shared/Services/QLYCrashController.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/Quillory/Shared/Model/Session/QLYSessionTestSupport.h"
#include "tests/Quillory/Shared/Utility/QLYDebugLogCapture.h"

#include <algorithm>
#include <thread>

namespace {

using namespace qly;
using namespace qlysessiontest;
using base::Value;

// Adds nothing to SessionTest; it gives the cases their own suite name, while the service, the
// clock and the helpers come from the shared support.
class QLYCurrentSessionTest : public SessionTest {};

TEST_F(QLYCurrentSessionTest, CreatesItsFolderAndIndicatorAndArchivesTheRun) {
    auto session = currentSession();
    const std::string folder = QLYFileManagerService::basePathForTimestamp("1700000000.250000");
    EXPECT_EQ(session->basePath(), folder);
    for (const char* file : {"_qlyLogsFile.txt", "memoryIndicator.indicator", "QLYApplicationInfoFileName.txt",
                             "QLYApplicationInitialConditionsFileName.txt"})
        EXPECT_TRUE(exists(folder + "/" + file)) << file;
    // Neither exists yet, as this run has not been asked for a forced sending and has not cut a
    // packet.
    EXPECT_FALSE(exists(folder + "/forceSend.indicator"));
    EXPECT_FALSE(exists(folder + "/ready_to_send"));
    // Until the login is answered no weight can reach the threshold. Several cases below rely on
    // this to collect records without a cut.
    EXPECT_EQ(session->logsWeightTreshold(), QLYCurrentSession::UnreachableWeightThreshold);
    ASSERT_TRUE(session->settings());
    EXPECT_EQ(session->settings()->applicationId(), "app-key-1234");
    EXPECT_EQ(session->fileManager()->unarchiveValueFromFile(QLYApplicationInitialConditionsFileName),
              (Value{{"device", "test"}}));

    // The indicator's time follows the run every 2 s.
    base::FileManager::defaultManager()->setModificationDate(session->fileManager()->memoryIndicatorPath(), 1000);
    // The file was first dated back to 1000, so a time near the present can only come from the
    // timer that fires during this advance.
    clock.advance(2.0);
    EXPECT_NEAR(*session->fileManager()->memoryIndicatorLastModificationDate(), clock.wallNow(), 1.0);
}

TEST_F(QLYCurrentSessionTest, WeightsDecideWhenAPacketIsCutAndPushed) {
    auto session = currentSession();
    // Before the login answer nothing reaches the threshold.
    for (int i = 0; i < 50; ++i) session->logObject(line(QLYLogLevelError, "early " + std::to_string(i)));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());
    // An ERROR line weighs 4, so fifty make 200. That is four times the later threshold of 50, and
    // still no packet was cut.
    EXPECT_EQ(session->currentSessionLogsWeight(), 200.0);

    // The login makes the threshold reachable. The 200 already waiting is above it, so the packet
    // goes without a further record.
    ASSERT_TRUE(logIn(session));
    ASSERT_TRUE(waitForPackets(1, session));
    EXPECT_EQ(messagesOf(packets()[0]).size(), 50u);
    auto body = *packets()[0].json();
    EXPECT_EQ(body["session_key"], peers::LocalQAService::sessionKeyNumber(1));
    EXPECT_EQ(body["force_processing"], false);
    EXPECT_FALSE(body.contains("rv_test_cycle_id"));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());  // answered: deleted

    // Twelve ERROR lines (48) stay, the thirteenth (52) goes; a CRASH issue weighs nothing.
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("crash"), QLYIssueTypeCrash, QLYIssue::Attachments{}));
    for (int i = 0; i < 12; ++i) session->logObject(line(QLYLogLevelError, "e" + std::to_string(i)));
    // 12 x 4 = 48 with the crash adding 0. The count starts afresh at each cut, otherwise the 200
    // from before would still be in it.
    EXPECT_EQ(session->currentSessionLogsWeight(), 48.0);
    EXPECT_EQ(packets().size(), 1u);
    session->logObject(line(QLYLogLevelError, "e12"));
    ASSERT_TRUE(waitForPackets(2, session));
    // The crash and the thirteen errors: a record without weight never causes a cut but travels
    // with the next one.
    EXPECT_EQ(messagesOf(packets()[1]).size(), 14u);
    EXPECT_EQ(session->currentSessionLogsWeight(), 0.0);

    // One reported problem (51) goes alone.
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("problem"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    ASSERT_TRUE(waitForPackets(3, session));
    EXPECT_EQ(messagesOf(packets()[2]), (std::vector<std::string>{"problem"}));
    // messagesOf leaves out records without a message text, such as conditions, so the full count
    // is checked too: the problem really went alone.
    EXPECT_EQ(recordsOf(packets()[2]).size(), 1u);
}

TEST_F(QLYCurrentSessionTest, TheServersLevelDropsLowerLinesButNeverIssuesOrConditions) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session, QLYLogLevelWarning));
    struct Case {
        std::shared_ptr<QLYDataObject> record;
        bool kept;
    } cases[] = {
        {line(QLYLogLevelVerbose, "verbose"), false},
        {line(QLYLogLevelInfo, "info"), false},
        {line(QLYLogLevelWarning, "warning"), true},
        {line(QLYLogLevelFatal, "fatal"), true},
        {std::make_shared<QLYIssue>(nullptr, std::string("crash"), QLYIssueTypeCrash, QLYIssue::Attachments{}), true},
        {std::make_shared<QLYConditionObject>(Value{{"power", {{"level", 1}}}}), true},
    };
    size_t kept = 0;
    for (const auto& c : cases) {
        const auto before = session->fileManager()->logSize();
        // Sent as a notification, the way records reach the session from elsewhere. On the main
        // thread the record is written before the call returns, so the log's size can be compared
        // at once; growth means it was kept.
        QLYPostNotificationNow(QLYLogDataObjectNotification, c.record);
        EXPECT_EQ(session->fileManager()->logSize() > before, c.kept) << c.record->description();
        kept += c.kept;
    }
    EXPECT_EQ(kept, 4u);
}

TEST_F(QLYCurrentSessionTest, RecordsFromOtherThreadsAreWrittenOnTheMainThreadInOrder) {
    // There is deliberately no login here: thirty INFO lines weigh 60, and with the threshold of
    // 50 in force a cut would take them out of the log file read below.
    auto session = currentSession();
    std::thread writer([] {
        for (int i = 0; i < 30; ++i)
            QLYPostNotificationNow(QLYLogDataObjectNotification, line(QLYLogLevelInfo, std::to_string(i)));
    });
    // Joining before the main loop runs works only because posting a record from another thread
    // does not wait for the main thread. If it did, both threads would block here.
    writer.join();
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    // The log file holds its records separated by commas but without brackets; adding them makes
    // it a JSON array.
    auto logged = base::parseJSON("[" + readFile(session->fileManager()->logFile()->filePath()) + "]");
    ASSERT_TRUE(logged && logged->size() == 30u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ((*logged)[i]["data"]["message"], std::to_string(i));
}

TEST_F(QLYCurrentSessionTest, ALogAboutToOutgrowAPacketIsCutFirstSoNoRecordIsDropped) {
    auto session = currentSession();
    // With 10,000 bytes of padding at most 81 records fit into 819,200 bytes, so the limit is
    // reached after few calls.
    const std::string padding(10000, 'p');
    int count = 0;
    // Without a login the weight cannot cut, which leaves the size as the only cause of the first
    // ready file.
    while (readyFiles(*session->fileManager()).empty())
        session->logObject(line(QLYLogLevelInfo, std::to_string(count++) + padding));
    // The record that would have taken the log past 819,200 bytes starts the new log.
    auto packet = readyFiles(*session->fileManager());
    ASSERT_EQ(packet.size(), 1u);
    const std::string text = readFile(packet[0]);
    // The two extra bytes are the brackets put around the records when the log becomes a packet.
    EXPECT_LE(text.size(), QLYLogFile::MaxLogSize + 2);
    auto records = base::parseJSON(text);
    ASSERT_TRUE(records && records->is_array());
    // The counter includes the record that caused the cut, and that one is in the new log: the
    // packet holds records 0 to count - 2.
    EXPECT_EQ(records->size(), static_cast<size_t>(count - 1));
    EXPECT_EQ((*records)[0]["data"]["message"], "0" + padding);
    auto rest = base::parseJSON("[" + readFile(session->fileManager()->logFile()->filePath()) + "]");
    ASSERT_TRUE(rest && rest->size() == 1u);
    EXPECT_EQ((*rest)[0]["data"]["message"], std::to_string(count - 1) + padding);
}

TEST_F(QLYCurrentSessionTest, FlushRecordsTheMarkerAndPushesForced) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    const std::string folder = session->basePath();
    QLYPostNotificationNow(QLYLogFlushNotification);  // empty log: nothing
    EXPECT_FALSE(exists(folder + "/forceSend.indicator"));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());

    session->logObject(line(QLYLogLevelInfo, "before flush"));
    // From another thread the flush runs on the main thread, which is served meanwhile.
    std::atomic<bool> flushed{false};
    // The flag is set after the post returns, so seeing it true means the flush has been carried
    // out.
    std::thread other([&] {
        QLYPostNotificationNow(QLYLogFlushNotification);
        flushed = true;
    });
    // The loop has to run before the join: the flush needs the main thread, and a main thread
    // blocked in join() could not serve it.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return flushed.load(); }));
    other.join();
    EXPECT_TRUE(exists(folder + "/forceSend.indicator"));
    ASSERT_TRUE(waitForPackets(1, session));
    auto body = *packets()[0].json();
    EXPECT_EQ(body["force_processing"], true);
    auto records = recordsOf(packets()[0]);
    // The logged line and the marker that the flush itself adds. The marker comes last, after
    // everything it flushes.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["data"]["message"], "before flush");
    EXPECT_EQ(records[1]["group"], "CONDITION");
    EXPECT_EQ(records[1]["data"], (Value{{"custom", {{"quillory", "flush"}}}}));
}

TEST_F(QLYCurrentSessionTest, AFlushAtTheThresholdSendsOneForcedPacket) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    // 25 INFO lines weigh exactly 50: no cut yet, and the marker's 1.0 must not cut one either.
    for (int i = 0; i < 25; ++i) session->logObject(line(QLYLogLevelInfo, "i" + std::to_string(i)));
    // An INFO line weighs 2, and 25 x 2 = 50 only equals the threshold. A cut needs more than
    // that, and the marker would bring the weight to 51.
    ASSERT_TRUE(readyFiles(*session->fileManager()).empty());
    QLYPostNotificationNow(QLYLogFlushNotification);
    ASSERT_TRUE(waitForPackets(1, session));
    // Lets everything already posted run, so that a second packet started by the marker's weight
    // would show in the count that follows.
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    ASSERT_EQ(packets().size(), 1u);
    EXPECT_EQ(packets()[0].json()->at("force_processing"), true);
    // The 25 lines and the marker in one packet; a cut at the threshold would have split them.
    EXPECT_EQ(recordsOf(packets()[0]).size(), 26u);
    EXPECT_EQ(session->currentSessionLogsWeight(), 0.0);
}

TEST_F(QLYCurrentSessionTest, AFlushDuringAPushUnderWayGoesForcedAsSoonAsThatOneIsAnswered) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    // A held answer keeps the first push open for as long as the test needs it. The problem logged
    // next weighs 51 and starts that push on its own.
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("OK").hold());
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("p"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    // Only when the service has the request is the push certainly under way; an earlier flush
    // might be tested against no push at all.
    ASSERT_TRUE(qa.server().waitForHeld(1));
    session->logObject(line(QLYLogLevelInfo, "flushed"));
    QLYPostNotificationNow(QLYLogFlushNotification);
    EXPECT_EQ(session->currentlySentFiles().size(), 1u);  // the flushed packet waits its turn
    qa.releaseHeld();
    ASSERT_TRUE(waitForPackets(2, session));  // on the same clock: no timer's wait
    // The first packet had left before the flush, so the force applies only to the one cut by it.
    EXPECT_EQ(packets()[0].json()->at("force_processing"), false);
    EXPECT_EQ(packets()[1].json()->at("force_processing"), true);
    EXPECT_EQ(messagesOf(packets()[1]), (std::vector<std::string>{"flushed"}));
    EXPECT_EQ(recordsOf(packets()[1]).size(), 2u);  // and the marker
    ASSERT_TRUE(session->autosendingTimer());
    // After a push that went through, the next automatic one is due in 60 s. The virtual clock
    // stands still between the two readings, so the comparison can be exact.
    EXPECT_DOUBLE_EQ(session->autosendingTimer()->fireDate() - clock.now(), 60.0);
}

TEST_F(QLYCurrentSessionTest, AFlushDuringAPushIsForcedOnceAndARefusalStillWaitsTheRetryDelay) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    // Queued answers are used up in order: the held OK goes to the problem, the server error to
    // the forced packet after it.
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("OK").hold());
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"));
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("p"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    ASSERT_TRUE(qa.server().waitForHeld(1));
    session->logObject(line(QLYLogLevelInfo, "flushed"));
    QLYPostNotificationNow(QLYLogFlushNotification);
    qa.releaseHeld();
    // The forced packet is refused: it waits the retry delay like any other, instead of going again at once.
    ASSERT_TRUE(waitForPackets(2, session));
    EXPECT_EQ(packets().size(), 2u);
    EXPECT_EQ(packets()[1].json()->at("force_processing"), true);
    // The refused packet stays on disk as a ready file, which is what the retry sends.
    ASSERT_EQ(readyFiles(*session->fileManager()).size(), 1u);
    ASSERT_TRUE(session->autosendingTimer());
    EXPECT_TRUE(isRetryWait(session->autosendingTimer()->fireDate() - clock.now()));
    // After a first failure 120 s are enough for the retry timer to fire.
    clock.advance(120.0);
    ASSERT_TRUE(waitForPackets(3, session));
    EXPECT_EQ(packets()[2].json()->at("force_processing"), false);  // forced once, not for good
}

TEST_F(QLYCurrentSessionTest, AServerErrorKeepsThePacketAndRetriesAfter120Seconds) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"));
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("p"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    ASSERT_TRUE(waitForPackets(1, session));
    // Counts failures in a row; the success further down sets it back to 0.
    EXPECT_EQ(session->retryCount(), 1);
    ASSERT_EQ(readyFiles(*session->fileManager()).size(), 1u);
    ASSERT_TRUE(session->autosendingTimer());
    EXPECT_TRUE(isRetryWait(session->autosendingTimer()->fireDate() - clock.now()));

    clock.advance(120.0);
    ASSERT_TRUE(waitForPackets(2, session));
    // The retry sends the kept file under its old packet_id. It does not cut a new packet from the
    // same records.
    EXPECT_EQ(packets()[1].json()->at("packet_id"), packets()[0].json()->at("packet_id"));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());
    EXPECT_EQ(session->retryCount(), 0);
    ASSERT_TRUE(session->autosendingTimer());
    // With the failure behind it the session returns to the ordinary 60 s interval.
    EXPECT_DOUBLE_EQ(session->autosendingTimer()->fireDate() - clock.now(), 60.0);
}

TEST_F(QLYCurrentSessionTest, AnOutageOf3000RecordsLosesNone) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    // A handler answers every request until it is replaced, unlike enqueue, which serves one.
    // Passing nullptr later brings back the normal answers.
    qa.setHandler(Endpoint::Messages,
                  [](const peers::RecordedRequest&) { return peers::LocalQAService::serverErrorPage(); });
    const int count = 3000;
    // An INFO line weighs 2, so every 26th (52) brings a cut: 3000 lines give 115 packets of 26,
    // with 10 lines left in the log for the flush at the end.
    for (int i = 0; i < count; ++i) session->logObject(line(QLYLogLevelInfo, "r" + std::to_string(i)));
    // The refusal is in and the retry waits: more than a hundred packets are kept meanwhile.
    ASSERT_TRUE(
        peers::runMainLoopUntil([&] { return session->currentDataPushIsFinished() && session->autosendingTimer(); }));
    EXPECT_GT(readyFiles(*session->fileManager()).size(), 100u);
    // Requests up to this index were turned away. Their records must not count as received, so the
    // collection below starts after them.
    const size_t refused = packets().size();

    qa.setHandler(Endpoint::Messages, nullptr);
    // Moves exactly to the timer's due time, so the test does not depend on the length of the
    // wait.
    clock.advance(session->autosendingTimer()->fireDate() - clock.now());
    ASSERT_TRUE(peers::runMainLoopUntil(
        [&] { return readyFiles(*session->fileManager()).empty() && session->currentDataPushIsFinished(); }));
    const size_t sent = packets().size();
    QLYPostNotificationNow(QLYLogFlushNotification);  // the records after the last cut
    ASSERT_TRUE(waitForPackets(sent + 1, session));

    std::vector<std::string> received;
    for (size_t i = refused; i < packets().size(); ++i)
        for (auto& text : messagesOf(packets()[i])) received.push_back(text);
    // Both lists are sorted as text ("r10" comes before "r2"), so the comparison finds lost and
    // doubled records but says nothing about the order of arrival.
    std::sort(received.begin(), received.end());
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) expected.push_back("r" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);
}

TEST_F(QLYCurrentSessionTest, AFailingServiceGetsNothingUntilTheRetryWaitEndsThenOneProbeAndEveryRecord) {
    struct Case {
        const char* name;
        peers::Reply failure;
        // Set where the service stays silent: such a failure comes about only when the clock
        // passes the request's time-out.
        bool timesOut;
        std::optional<double> asked;  // the Retry-After the answer carries
    };
    const Case cases[] = {
        {"a proxy's 502 page",
         peers::Reply::text("<html><head><title>502 Bad Gateway</title></head></html>", "text/html", 502), false,
         std::nullopt},
        {"503 with Retry-After", peers::LocalQAService::unavailable("300"), false, 300.0},
        {"a reset connection", peers::LocalQAService::connectionReset(), false, std::nullopt},
        {"a time-out", peers::LocalQAService::errorAnswer("OK").hold(), true, std::nullopt},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each kind of failure gets a run with its own start time, 1700000000, 1700000001 and so
        // on, and with it its own folder, so no packets are left over from the previous one.
        auto session = currentSession("170000000" + std::to_string(run++) + ".250000");
        ASSERT_TRUE(logIn(session));
        // The service is shared by all four runs, so requests are counted from here.
        const size_t before = packets().size();
        qa.setHandler(Endpoint::Messages, [&c](const peers::RecordedRequest&) { return c.failure; });
        int logged = 0;
        auto cut = [&] {  // thirteen errors weigh 52: one cut, and its push
            for (int i = 0; i < 13; ++i) session->logObject(line(QLYLogLevelError, "r" + std::to_string(logged++)));
        };
        // Brings the push to its nth failure in a row. For the time-out the request must be in
        // flight before the clock moves, or the time would pass before there was anything to time
        // out. The wait then needs both the count and the end of the push, as the timer is read
        // right after.
        auto failOnce = [&](unsigned failures) {
            if (c.timesOut) {
                ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));
                clock.advance(QLYNetworkService::RequestTimeout);
            }
            ASSERT_TRUE(peers::runMainLoopUntil([&] {
                return session->retryClock().failureCount() == failures && session->currentDataPushIsFinished();
            }));
        };
        cut();
        failOnce(1);
        // Cut after cut, nothing is sent while the clock runs: the packets only wait.
        for (int i = 0; i < 20; ++i) {
            cut();
            // Checked directly after each cut: a push started by it would have its file listed
            // here already.
            ASSERT_TRUE(session->currentlySentFiles().empty()) << "cut " << i;
        }
        // Twenty-one packets have been cut by now, but only the first was ever sent.
        EXPECT_EQ(packets().size() - before, 1u);
        ASSERT_TRUE(session->autosendingTimer());
        double wait = session->autosendingTimer()->fireDate() - clock.now();
        // A wait named by the service is a lower bound, with a tiny allowance for rounding in the
        // subtraction. Without one the session's own first delay applies.
        EXPECT_TRUE(c.asked ? wait >= *c.asked - 1e-6 : isRetryWait(wait)) << wait;

        // At its end one request probes; failing, it doubles the wait and nothing else went.
        clock.advance(wait);
        failOnce(2);
        // The first request and the probe: the other twenty packets stayed where they were
        // although the timer had fired.
        EXPECT_EQ(packets().size() - before, 2u);
        ASSERT_TRUE(session->autosendingTimer());
        wait = session->autosendingTimer()->fireDate() - clock.now();
        // The second argument asks for the delay after two failures in a row.
        EXPECT_TRUE(c.asked ? wait >= *c.asked - 1e-6 : isRetryWait(wait, 2)) << wait;

        // The service is back: the probe gets through and every waiting packet follows it.
        qa.setHandler(Endpoint::Messages, nullptr);
        // Frees the answers still held from the time-out run; in the other runs nothing was held.
        qa.releaseHeld();
        clock.advance(wait);
        ASSERT_TRUE(peers::runMainLoopUntil(
            [&] { return readyFiles(*session->fileManager()).empty() && session->currentDataPushIsFinished(); }));
        EXPECT_EQ(session->retryClock().failureCount(), 0u);
        std::vector<std::string> received, expected;
        // Skips the two failed requests; their packet is sent again and counted from its third
        // attempt.
        for (size_t i = before + 2; i < packets().size(); ++i)
            for (auto& text : messagesOf(packets()[i])) received.push_back(text);
        for (int i = 0; i < logged; ++i) expected.push_back("r" + std::to_string(i));
        // Compared without sorting, so the packets must also arrive in the order they were cut.
        EXPECT_EQ(received, expected);
        // One packet from the first cut and twenty from the loop, 21 in all. More requests would
        // mean that a packet went twice.
        EXPECT_EQ(packets().size() - before - 2, 21u) << "each packet once";
    }
}

TEST_F(QLYCurrentSessionTest, AProbeTheServiceRefusesHandsTheProbeOnToTheNextPacket) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    qa.setHandler(Endpoint::Messages,
                  [](const peers::RecordedRequest&) { return peers::LocalQAService::unavailable(); });
    const size_t before = packets().size();
    // Three cuts of 13 errors, weighing 52 each. Only the first is sent and refused; the other two
    // wait behind it.
    for (int cut = 0; cut < 3; ++cut)
        for (int i = 0; i < 13; ++i) session->logObject(line(QLYLogLevelError, "c" + std::to_string(cut)));
    ASSERT_TRUE(peers::runMainLoopUntil(
        [&] { return session->retryClock().failureCount() == 1 && session->currentDataPushIsFinished(); }));
    ASSERT_EQ(readyFiles(*session->fileManager()).size(), 3u);

    // The service is back but refuses the probe's packet: the next packet probes, and the rest follow it.
    qa.setHandler(Endpoint::Messages, nullptr);
    // With the handler gone the queued 404 meets the next request, which is the probe, and the
    // requests after it get normal answers.
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::notFound());
    clock.advance(session->autosendingTimer()->fireDate() - clock.now());
    // Four requests since the start: the 503, the probe's 404 and the two remaining packets. A
    // refusal of one packet shows that the service is there, so it does not hold back the others.
    ASSERT_TRUE(peers::runMainLoopUntil(
        [&] { return packets().size() == before + 4 && session->currentDataPushIsFinished(); }));
    EXPECT_EQ(session->retryClock().failureCount(), 0u);
    ASSERT_EQ(readyFiles(*session->fileManager()).size(), 1u) << "the refused packet waits for the next push";
    // A refused packet is kept but not repeated within the same push; a new push takes it up
    // again.
    session->pushData();
    ASSERT_TRUE(waitForPackets(before + 5, session));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());
}

TEST_F(QLYCurrentSessionTest, ARecordWhoseTextIsNotUTF8ArrivesWithEachBadSequenceReplaced) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    session->logObject(line(QLYLogLevelInfo, "before"));
    // The bytes ff and fe never occur in UTF-8, and e2 82 is the beginning of a three-byte
    // character cut off by the end of the text.
    session->logObject(line(QLYLogLevelInfo, "cut \xff\xfe off \xe2\x82"));
    session->logObject(line(QLYLogLevelInfo, "after"));
    QLYPostNotificationNow(QLYLogFlushNotification);
    ASSERT_TRUE(waitForPackets(1, session));
    const auto texts = messagesOf(packets()[0]);
    // The two good records must survive as well: one bad text may not cost the packet its other
    // records.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "before");
    EXPECT_TRUE(base::isValidUTF8(texts[1]));
    EXPECT_EQ(texts[1].rfind("cut ", 0), 0u) << texts[1];
    // The bytes ef bf bd are U+FFFD, the replacement character. The intact text on both sides of
    // the bad bytes has to stay as it was.
    EXPECT_NE(texts[1].find("\xef\xbf\xbd off "), std::string::npos) << texts[1];
    EXPECT_EQ(texts[2], "after");
}

TEST_F(QLYCurrentSessionTest, APushFromAnotherTriggerStopsTheArmedTimer) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    session->logObject(line(QLYLogLevelInfo, "one"));
    session->pushData();  // nothing ready: the 60 s timer is armed
    // Keeps the timer itself, so its state can still be asked after the session has put another in
    // its place.
    auto armed = session->autosendingTimer();
    ASSERT_TRUE(armed && armed->isValid());
    base::Application::shared().enterBackground();  // another push
    EXPECT_FALSE(armed->isValid());
    base::Application::shared().enterForeground();
    // Only one timer is left however often pushes start.
    for (int i = 0; i < 5; ++i) session->pushData();
    // A push that finds nothing to send must also end the background task it began, or these would
    // add up with every trigger.
    EXPECT_EQ(base::Application::shared().backgroundTaskCount(), 0u);
    EXPECT_TRUE(session->autosendingTimer()->isValid());
}

TEST_F(QLYCurrentSessionTest, TheBackgroundRemovesTheIndicatorAndPushesInABackgroundTask) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    session->logObject(line(QLYLogLevelInfo, "one"));
    // A single INFO line weighs 2 and would stay in the log. Cutting it by hand gives the
    // background push something to send.
    session->fileManager()->prepareFileForSending();
    const std::string indicator = session->fileManager()->memoryIndicatorPath();
    base::Application::shared().enterBackground();
    EXPECT_FALSE(exists(indicator));
    // The task stays open while the answer is outstanding and ends with the push, as checked after
    // the packet has arrived.
    EXPECT_NE(session->backgroundTaskId(), base::InvalidBackgroundTask);
    ASSERT_TRUE(waitForPackets(1, session));
    EXPECT_EQ(session->backgroundTaskId(), base::InvalidBackgroundTask);
    base::Application::shared().enterForeground();
    // The indicator is there only while the app runs in the foreground: it goes on entering the
    // background, comes back here, and goes again on termination.
    EXPECT_TRUE(exists(indicator));
    base::Application::shared().terminate();
    EXPECT_FALSE(exists(indicator));
}

TEST_F(QLYCurrentSessionTest, AnUncaughtExceptionLeavesAReportAndTheForceSendIndicator) {
    auto session = currentSession();
    // Handling the exception leaves three traces in order for the next start: the force-send
    // indicator is written, the memory indicator is removed and a crash report is pending.
    QLYPostApplicationException(base::Exception("Different format", "Unknown format"));
    const std::string folder = session->basePath();
    EXPECT_TRUE(exists(folder + "/forceSend.indicator"));
    EXPECT_FALSE(exists(folder + "/memoryIndicator.indicator"));
    EXPECT_TRUE(session->crashController()->crashReporter()->hasPendingCrashReport());
}

TEST_F(QLYCurrentSessionTest, LoginAnswersAreReportedByNotification) {
    auto session = currentSession();
    std::vector<std::string> heard;
    std::optional<Value> failure;
    // Serves only as the observers' identity. They capture local variables by reference, so they
    // are removed before the test returns.
    auto listener = std::make_shared<base::Object>();
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(
        listener, [&](const base::Notification& n) { heard.push_back(n.name()); },
        QLYApplicationUpdateAvailableNotification);
    center.addObserver(
        listener,
        [&](const base::Notification& n) {
            heard.push_back(n.name());
            failure = n.userInfo();
        },
        QLYSessionHandleFailedToLogin);
    session->runSessionWithUserEmail("tester@example.com", "secret");
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{QLYApplicationUpdateAvailableNotification}));
    ASSERT_TRUE(session->sessionDescriptor());
    // The login names the run by its start timestamp and carries the conditions archived when the
    // session was set up.
    auto login = *logins()[0].json();
    EXPECT_EQ(login["timestamp"], "1700000000.250000");
    EXPECT_EQ(login["initial_condition"], (Value{{"device", "test"}}));
    EXPECT_EQ(login["application_key"], "app-key-1234");

    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("BAD_APPLICATION"));
    session->runSessionWithUserEmail("tester@example.com", "secret");
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1], QLYSessionHandleFailedToLogin);
    // The whole dictionary is compared: it holds the server's error code and the address used, and
    // not the password.
    EXPECT_EQ(failure, (Value{{QLYSessionHandleLoginErrorKey, "BAD_APPLICATION"},
                              {QLYSessionHandleLoginEmailKey, "tester@example.com"}}));
    center.removeObserver(listener.get());
}

TEST_F(QLYCurrentSessionTest, ALoginThatFindsNoServiceIsSentAgainAfterAWaitThatDoublesToTenMinutes) {
    auto session = currentSession();
    // Each wait doubles the one before until the limit: 60, 120, 240, 480, then 600 in place of
    // 960, and 600 from there on.
    const double waits[] = {60, 120, 240, 480, 600, 600};
    // Alternates an error the service reports itself with a bare error page, since both must lead
    // to the same series of waits.
    for (size_t i = 0; i < std::size(waits); ++i)
        qa.enqueue(Endpoint::Login, i % 2 ? peers::LocalQAService::serverErrorPage()
                                          : peers::LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"));
    session->runSessionWithUserEmail("tester@example.com", "secret");
    for (size_t i = 0; i < std::size(waits); ++i) {
        SCOPED_TRACE(i);
        // Both parts are needed: the request alone does not show that its answer was handled, and
        // the timer is armed only by that answer. Its wait is read in the next line.
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return logins().size() == i + 1 && session->loginRetryTimer(); }));
        EXPECT_DOUBLE_EQ(session->loginRetryTimer()->fireDate() - clock.now(), waits[i]);
        clock.advance(waits[i]);
    }
    // The service answers: the run has its key and nothing more is sent.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return session->fileManager()->canRestoreSessionKey(); }));
    // Six failed attempts and the one that got through.
    EXPECT_EQ(logins().size(), std::size(waits) + 1);
    EXPECT_FALSE(session->loginRetryTimer());
    EXPECT_TRUE(session->sessionDescriptor());
}

TEST_F(QLYCurrentSessionTest, PacketsCutBeforeALoginThatGetsThroughOnItsRetryGoAsSoonAsTheKeyArrives) {
    auto session = currentSession();
    // The run goes on as the QA-mode handler has it go once the answer is in.
    auto listener = std::make_shared<base::Object>();
    auto& center = base::NotificationCenter::defaultCenter();
    // The session only announces the login's answer; sending starts when someone calls
    // startSessionHandle, which this observer does.
    center.addObserver(
        listener, [&](const base::Notification&) { session->startSessionHandle(); },
        QLYApplicationUpdateAvailableNotification);
    qa.enqueue(Endpoint::Login, peers::LocalQAService::serverErrorPage());
    session->runSessionWithUserEmail("tester@example.com", "secret");
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return session->loginRetryTimer() != nullptr; }));
    // Two packets wait without a key (cut by size, as a long log is); the weight since is light.
    for (const char* text : {"first", "second"}) {
        session->logObject(line(QLYLogLevelInfo, text));
        // Cuts a packet after each line, so two separate files wait whose order of sending can be
        // checked.
        session->fileManager()->prepareFileForSending();
    }
    // This line weighs 2 and stays in the log, so the weight cannot be what sends the two packets.
    session->logObject(line(QLYLogLevelInfo, "after"));
    clock.advance(session->loginRetryTimer()->fireDate() - clock.now());
    ASSERT_TRUE(waitForPackets(2, session)) << "nothing but the key's arrival sends them";
    EXPECT_EQ(messagesOf(packets()[0]), (std::vector<std::string>{"first"}));
    EXPECT_EQ(messagesOf(packets()[1]), (std::vector<std::string>{"second"}));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());
    center.removeObserver(listener.get());
}

TEST_F(QLYCurrentSessionTest, RefusedCredentialsRemoveTheSavedLogin) {
    // Saves a login first, with its password in the Keychain, so that there is something for the
    // refusal to remove.
    ASSERT_TRUE(QLYFileManagerService::archiveLoginDescriptor(
        std::make_shared<QLYLoginDescriptor>("tester@example.com", "secret")));
    ASSERT_TRUE(QLYFileManagerService::loginDescriptorAvailable());
    auto session = currentSession();
    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("BAD_CREDENTIALS"));
    session->runSessionWithUserEmail("tester@example.com", "secret");
    ASSERT_TRUE(peers::runMainLoopUntil([] { return !QLYFileManagerService::loginDescriptorAvailable(); }));
    EXPECT_FALSE(session->loginRetryTimer());  // a refusal is not sent again
    // Both halves of the saved login must go: the descriptor's file and the Keychain entry under
    // the same address.
    EXPECT_FALSE(exists(QLYFileManagerService::loginDescriptorPath()));
    EXPECT_FALSE(sys::Keychain::passwordForService("Quillory", "tester@example.com"));
}

TEST_F(QLYCurrentSessionTest, ARefusedSessionKeyBringsANewLoginAtMostOnceAMinute) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    auto problem = [] {
        return std::make_shared<QLYIssue>(nullptr, std::string("p"), QLYIssueTypeProblem, QLYIssue::Attachments{});
    };
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("BAD_SESSION"));
    session->logObject(problem());
    // The refused key goes; a new login brings the next one and the packet goes again with it.
    ASSERT_TRUE(waitForPackets(2, session));
    // The run's first login and the one that replaced the refused key. The packet then went again
    // without the clock moving.
    EXPECT_EQ(logins().size(), 2u);
    EXPECT_EQ(packets()[1].json()->at("session_key"), peers::LocalQAService::sessionKeyNumber(2));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());

    // Refused again within the minute: the login waits for the minute to pass.
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("BAD_SESSION"));
    session->logObject(problem());
    ASSERT_TRUE(waitForPackets(3, session));
    // The refused key is dropped at once even though the new login has to wait, so no packet can
    // go out with it meanwhile.
    EXPECT_FALSE(session->fileManager()->canRestoreSessionKey());
    // A request queued behind the answer has come back, so a login sent at the answer has arrived.
    auto sentinel = std::make_shared<QLYUsersIdentifyService>();
    // To show that a login was not sent, the test sends another request and waits for it: once
    // that has arrived, an earlier login would have arrived too.
    sentinel->loginWithInfo(*runSettings());
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !qa.requests(Endpoint::Identify).empty(); }));
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_EQ(logins().size(), 2u);
    // The minute is over: the postponed login goes, and the packet kept since the refusal follows
    // with the new key.
    clock.advance(QLYCurrentSession::SessionKeyRenewalInterval);
    ASSERT_TRUE(waitForPackets(4, session));
    EXPECT_EQ(logins().size(), 3u);
    // Key number 4 at only the third login: the service's count has moved on once more since key
    // 2, with the sentinel's identify request answered in between. Changing the requests in this
    // test can change the number.
    EXPECT_EQ(packets()[3].json()->at("session_key"), peers::LocalQAService::sessionKeyNumber(4));
}

TEST_F(QLYCurrentSessionTest, ANewLoginForARefusedKeyThatFailsIsTriedAgainAMinuteLater) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    int failures = 0;
    auto listener = std::make_shared<base::Object>();
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(
        listener, [&](const base::Notification&) { ++failures; }, QLYSessionHandleFailedToLogin);
    // Both answers are queued before the record is logged, because the problem is pushed at once
    // and its refusal leads straight to the login.
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("BAD_SESSION"));
    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"));
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("p"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return failures == 1; }));
    EXPECT_EQ(logins().size(), 2u);
    EXPECT_FALSE(session->fileManager()->canRestoreSessionKey());
    // The packet refused together with its key is kept for the next one.
    ASSERT_EQ(readyFiles(*session->fileManager()).size(), 1u);

    clock.advance(QLYCurrentSession::SessionKeyRenewalInterval);
    ASSERT_TRUE(waitForPackets(2, session));
    EXPECT_EQ(logins().size(), 3u);
    // Number 2 follows number 1 directly, as the failed login handed out no key.
    EXPECT_EQ(packets()[1].json()->at("session_key"), peers::LocalQAService::sessionKeyNumber(2));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());

    // Credentials the server refuses are not tried again.
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("BAD_SESSION"));
    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("BAD_CREDENTIALS"));
    // Lets the minute since the last login pass first, so that the next refused key brings a login
    // immediately.
    clock.advance(QLYCurrentSession::SessionKeyRenewalInterval);
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("q"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return failures == 2; }));
    // The first login, the failed renewal, the successful one and the one with refused
    // credentials.
    EXPECT_EQ(logins().size(), 4u);
    // Passes the time at which a failed renewal was repeated earlier in this test; here nothing
    // may follow.
    clock.advance(QLYCurrentSession::SessionKeyRenewalInterval);
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    // A request queued after the minute has come back, so a login sent in it would have arrived.
    auto sentinel = std::make_shared<QLYUsersIdentifyService>();
    sentinel->loginWithInfo(*runSettings());
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !qa.requests(Endpoint::Identify).empty(); }));
    EXPECT_EQ(logins().size(), 4u);
    center.removeObserver(listener.get());
}

TEST_F(QLYCurrentSessionTest, DebugLinesNeverShowTheSessionOrTheApplicationKey) {
    // Switched on before the session exists, so that the lines of its start and login are captured
    // too.
    qlytest::EnvironmentSwitch debug("QLY_DEBUG", "YES");
    qlytest::LogLines log;
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    // A problem is pushed at once, which puts the session key into a request and so gives the
    // debug output a chance to show it.
    session->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("p"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    ASSERT_TRUE(waitForPackets(1, session));
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    const std::string key = peers::LocalQAService::sessionKeyNumber(1);
    int sessionLines = 0, answerLines = 0;
    for (const auto& text : log.lines()) {
        EXPECT_EQ(text.find(key), std::string::npos) << text;
        EXPECT_EQ(text.find("app-key-1234"), std::string::npos) << text;
        // The counts show that the lines were printed with the key masked. Without them the
        // searches above would also pass on an empty log.
        sessionLines += text.find("session id: <hidden>") != std::string::npos;
        answerLines += text.find("[RESPONSE]") != std::string::npos && text.find("<hidden>") != std::string::npos;
    }
    EXPECT_EQ(sessionLines, 1);
    EXPECT_GE(answerLines, 2);  // the login's answer and the packet's request
}

}  // namespace
