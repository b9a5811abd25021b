// What every session does: an issue's screenshots move from the SDK's temporary folder into the
// session folder and go up once the packet's answer names their addresses; packets carry the
// selected test cycle; a push under way is not doubled; an earlier version's settings record is
// converted. The folders are checked file by file through a run and its resumption.

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Application.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/Session/QLYOldSession.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "tests/Quillory/Shared/Model/Session/QLYSessionTestSupport.h"

#include <algorithm>

namespace {

using namespace qly;
using namespace qlysessiontest;
using base::Value;

// Tests over a real session folder, whose whole listing is compared with a fixed list, so a file
// too many fails as surely as a missing one. The fixture's clock starts at 1700000000.25 and the
// tests move it on with clock.advance, which brings on retries and periodic pushes without real
// waiting. Sessions talk to the local service in qa, which keeps the requests it received for the
// checks.
class QLYSessionTest : public SessionTest {
protected:
    static std::vector<std::string> entries(const std::string& folder) {
        // A listing that yields no value becomes an empty list, so an empty result does not tell a
        // missing folder from an empty one.
        auto names =
            base::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{});
        // The expected lists are written in byte order, which puts capitals before "_" and "_"
        // before small letters; a new file name must be added at its sorted place.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(QLYSessionTest, AnIssuesScreenshotsMoveIntoTheFolderAndGoUpWithTheAnswer) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    auto files = base::FileManager::defaultManager();
    const std::string temp = QLYFileManagerService::quilloryTemp();
    files->createDirectoryAtPath(temp, true);
    QLYIssue::Attachments shots;
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        // Base and merged pictures get different contents, so the uploaded bytes show which of the
        // two was sent.
        files->createFileAtPath(temp + "/base" + n + ".png", "base " + n);
        files->createFileAtPath(temp + "/merged" + n + ".png", "picture " + n);
        shots.push_back(std::make_shared<QLYScreenshotAttachment>(temp, "base" + n + ".png", std::nullopt, gfx::Rect{},
                                                                  std::nullopt, "merged" + n + ".png", "shot" + n,
                                                                  gfx::Size{1, 1}));
    }
    auto issue = std::make_shared<QLYIssue>(nullptr, std::string("two shots"), QLYIssueTypeProblem, shots);
    session->logObject(issue);
    const std::string folder = session->basePath();
    // Checked with no main loop run in between: logObject itself has to move the files and point
    // the attachments at the session folder.
    for (const auto& attachment : shots) EXPECT_EQ(attachment->baseDirectory(), folder);
    ASSERT_TRUE(waitForPackets(1, session));
    // A wait of its own, because waitForPackets counts only message packets and says nothing about
    // the number of uploads.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return qa.requests(Endpoint::Upload).size() == 2; }));
    auto uploads = qa.requests(Endpoint::Upload);
    std::vector<std::string> sent;
    // An upload without parts is noted as an empty string, so it fails the comparison below
    // instead of being indexed out of range.
    for (const auto& upload : uploads) sent.push_back(upload.parts.empty() ? "" : upload.parts[0].content);
    // Sorted so that the check does not depend on which picture arrives first.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"picture 0", "picture 1"}));
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !session->fileManager()->isFileExist(issue->issueId()); }));

    // The run's folder, file by file: the packet is gone, the pictures stay until the folder does.
    EXPECT_TRUE(entries(temp).empty());
    EXPECT_EQ(entries(folder),
              (std::vector<std::string>{"QLYApplicationInfoFileName.txt", "QLYApplicationInitialConditionsFileName.txt",
                                        "_qlyLogsFile.txt", "base0.png", "base1.png", "memoryIndicator.indicator",
                                        "merged0.png", "merged1.png", "ready_to_send", "savedSessionKey.txt"}));
    EXPECT_TRUE(entries(folder + "/ready_to_send").empty());
    // The log file stays in place but empty, since its records were cut into the packet.
    EXPECT_EQ(readFile(folder + "/_qlyLogsFile.txt"), "");
    EXPECT_EQ(session->fileManager()->restoredSessionKey(), peers::LocalQAService::sessionKeyNumber(1));
}

// Each case queues the upload's answers, logs one issue with a screenshot, then steps the clock
// from one retry to the next and counts the sends. The service and the clock are shared by all
// cases, so counts are taken relative to the start of a case.
TEST_F(QLYSessionTest, AScreenshotUploadThatFailsOnTheWayIsSentAgainAfterTheRetryWaitButARefusalIsNot) {
    const peers::Reply badGateway =
        peers::Reply::text("<html><head><title>502 Bad Gateway</title></head></html>", "text/html", 502);
    struct Case {
        const char* name;
        std::vector<peers::Reply> answers;  // the upload's answers in turn; then it is taken
        size_t sends;                       // how often the upload goes
        unsigned failuresAfter;             // the failures in a row the retry clock counts at the end
    };
    // Each queued answer uses up one send and the next one is taken, so one 502 gives 2 sends and
    // two 503s give 3. The last two rows differ: three 502s use up the UploadAttempts, and a
    // refusal ends it after 1 send without counting as a failure. If UploadAttempts changes, the
    // number of queued answers and the 3 must change with it.
    const Case cases[] = {
        {"a proxy's 502 once", {badGateway}, 2, 0},
        {"a reset once", {peers::LocalQAService::connectionReset()}, 2, 0},
        {"503 twice", {peers::LocalQAService::unavailable(), peers::LocalQAService::unavailable()}, 3, 0},
        {"failing every time", {badGateway, badGateway, badGateway}, QLYSession::UploadAttempts, 3},
        {"refused", {peers::LocalQAService::notFound()}, 1, 0},
    };
    auto files = base::FileManager::defaultManager();
    const std::string temp = QLYFileManagerService::quilloryTemp();
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate name, and so a separate folder, for each case: "1700000000.250000", then
        // "1700000001.250000" and so on.
        auto session = currentSession("170000000" + std::to_string(run++) + ".250000");
        ASSERT_TRUE(logIn(session));
        const size_t before = qa.requests(Endpoint::Upload).size();
        files->createDirectoryAtPath(temp, true);
        files->createFileAtPath(temp + "/merged.png", "picture");
        // Only merged.png exists on disk here; base.png is named but never created, and the upload
        // has to go all the same.
        auto shot = std::make_shared<QLYScreenshotAttachment>(temp, "base.png", std::nullopt, gfx::Rect{}, std::nullopt,
                                                              "merged.png", "shot", gfx::Size{1, 1});
        // Queued before the issue is logged, so that the answers are in place when the first
        // upload arrives.
        for (const auto& answer : c.answers) qa.enqueue(Endpoint::Upload, answer);
        session->logObject(
            std::make_shared<QLYIssue>(nullptr, std::string("shot"), QLYIssueTypeProblem, QLYIssue::Attachments{shot}));
        auto uploads = [&] { return qa.requests(Endpoint::Upload).size() - before; };
        // For "503 twice": after send 1 the wait must fit one failure, after send 2 the doubled
        // delay of two failures, and send 3 is taken and leaves the loop.
        for (size_t sent = 1; sent <= c.sends; ++sent) {
            // The count must match exactly, so an upload sent twice overshoots it instead of
            // passing. The push must be finished too, or the failure would not yet have set the
            // timer read below.
            ASSERT_TRUE(
                peers::runMainLoopUntil([&] { return uploads() == sent && session->currentDataPushIsFinished(); }));
            if (sent == c.sends) break;
            // Waiting for the clock, and only then sent again.
            EXPECT_EQ(session->waitingUploads(), 1u);
            ASSERT_TRUE(session->autosendingTimer());
            const double wait = session->autosendingTimer()->fireDate() - clock.now();
            EXPECT_TRUE(isRetryWait(wait, static_cast<unsigned>(sent))) << wait;
            clock.advance(wait);
        }
        // This holds for giving up as well: after the last attempt the upload is no longer kept
        // waiting.
        EXPECT_EQ(session->waitingUploads(), 0u) << "nothing more is sent";
        const auto last = qa.requests(Endpoint::Upload).back();
        ASSERT_EQ(last.parts.size(), 1u);
        EXPECT_EQ(last.parts[0].content, "picture");
        // A success sets the count back to 0, while giving up leaves it at 3.
        EXPECT_EQ(session->retryClock().failureCount(), c.failuresAfter);
    }
}

TEST_F(QLYSessionTest, TheFoldersFileByFileThroughARunItsCrashAndTheNextStart) {
    using Names = std::vector<std::string>;
    const std::string base = QLYFileManagerService::quilloryBasePath();
    const std::string name = "1700000000.250000";
    // Puts an entry that is not a session beside the run's folder, to see at the end that the next
    // start neither takes it for a run nor removes it.
    QLYFileManagerService::saveConditionFilters({{"power", true}});
    auto run = currentSession(name);
    ASSERT_TRUE(logIn(run));
    const std::string folder = run->basePath();
    EXPECT_EQ(entries(base), (Names{name, "conditionFilters"}));
    // There is no "ready_to_send" yet; the folder appears with the first cut.
    EXPECT_EQ(entries(folder), (Names{"QLYApplicationInfoFileName.txt", "QLYApplicationInitialConditionsFileName.txt",
                                      "_qlyLogsFile.txt", "memoryIndicator.indicator", "savedSessionKey.txt"}));

    // Refused by a server error, the cut waits in "ready_to_send" under the time of the cut.
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"));
    run->logObject(
        std::make_shared<QLYIssue>(nullptr, std::string("problem"), QLYIssueTypeProblem, QLYIssue::Attachments{}));
    ASSERT_TRUE(waitForPackets(1, run));
    // The clock has not moved since the start, so the time of the cut equals the session's name.
    EXPECT_EQ(entries(folder + "/ready_to_send"), (Names{"1700000000.250000_qlyLogsFile.txt"}));
    auto waiting = base::parseJSON(readFile(folder + "/ready_to_send/1700000000.250000_qlyLogsFile.txt"));
    ASSERT_TRUE(waiting && waiting->size() == 1u);
    EXPECT_EQ((*waiting)[0]["data"]["message"], "problem");
    EXPECT_EQ(readFile(folder + "/_qlyLogsFile.txt"), "");

    // A flush marks the folder; both packets go once the retry wait is over, and the answered ones go.
    clock.advance(1.0);
    run->logObject(line(QLYLogLevelInfo, "flushed"));
    QLYPostNotificationNow(QLYLogFlushNotification);
    // One second on, the retry wait is still running, so even a flush must not start a push.
    EXPECT_TRUE(run->currentlySentFiles().empty());
    ASSERT_TRUE(run->autosendingTimer());
    clock.advance(run->autosendingTimer()->fireDate() - clock.now());
    // Three in all: the refused packet, the same packet sent again, and the flushed line.
    ASSERT_TRUE(waitForPackets(3, run));
    EXPECT_TRUE(entries(folder + "/ready_to_send").empty());
    EXPECT_EQ(entries(folder), (Names{"QLYApplicationInfoFileName.txt", "QLYApplicationInitialConditionsFileName.txt",
                                      "_qlyLogsFile.txt", "forceSend.indicator", "memoryIndicator.indicator",
                                      "ready_to_send", "savedSessionKey.txt"}));

    // Then a line, the background and back, and an uncaught exception: the report stays in the folder.
    run->logObject(line(QLYLogLevelInfo, "last words"));
    base::Application::shared().enterBackground();
    EXPECT_FALSE(exists(folder + "/memoryIndicator.indicator"));
    // The count is already 3, so this only waits for the push to be finished. "last words" is not
    // sent here; it has to remain in the log for the next start.
    ASSERT_TRUE(waitForPackets(3, run));
    base::Application::shared().enterForeground();
    EXPECT_TRUE(exists(folder + "/memoryIndicator.indicator"));
    QLYPostApplicationException(base::Exception("Layout", "the run ends here"));
    // The exception takes the memory indicator away as it writes crash.report, and the next start
    // then finds one crash and no memory kill beside it.
    EXPECT_EQ(entries(folder), (Names{"QLYApplicationInfoFileName.txt", "QLYApplicationInitialConditionsFileName.txt",
                                      "_qlyLogsFile.txt", "crash.report", "forceSend.indicator", "ready_to_send",
                                      "savedSessionKey.txt"}));
    // Lets go of the ended run before the handler opens a session on the same folder.
    run.reset();

    // The next start: the report becomes an issue, the log a packet without a new log, and once
    // everything is answered the folder goes; what is not a session stays.
    const size_t before = packets().size();
    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_EQ(handler->oldSessionHandlers().size(), 1u);
    auto earlier = handler->oldSessionHandlers()[0];
    // Both crash.report and the log file are gone, their contents now in "ready_to_send". The
    // saved session key is still there, and the test does not log in again.
    EXPECT_EQ(entries(folder), (Names{"QLYApplicationInfoFileName.txt", "QLYApplicationInitialConditionsFileName.txt",
                                      "forceSend.indicator", "ready_to_send", "savedSessionKey.txt"}));
    ASSERT_TRUE(waitForPackets(before + 1, earlier));
    auto records = recordsOf(packets().back());
    // One packet holds both records, the line logged before the crash first and the crash issue
    // after it.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["data"]["message"], "last words");
    EXPECT_EQ(records[1]["data"]["type"], "CRASH");
    EXPECT_TRUE(entries(folder + "/ready_to_send").empty());
    // The folder is expected to go only after a further push interval, not with the answer itself.
    clock.advance(QLYSession::PushInterval);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
    EXPECT_EQ(entries(base), (Names{"conditionFilters"}));
}

TEST_F(QLYSessionTest, PacketsCarryTheSelectedTestCycleAndAPushUnderWayIsNotDoubled) {
    auto session = currentSession();
    ASSERT_TRUE(logIn(session));
    session->setTestCycle(QLYTestCycle::testCycleWithName(std::string("Smoke"), Value(7)));
    EXPECT_EQ(session->testCycle()->name(), "Smoke");
    for (const char* text : {"first", "second"}) {
        session->logObject(line(QLYLogLevelInfo, text));
        // Cutting after each line makes two packets of one record each; without it both lines
        // would share a packet. The clock stands still, so two cuts at the same moment must still
        // give two files.
        session->fileManager()->prepareFileForSending();
    }
    // The paths are noted before the push, because answered packets are deleted and their names
    // are needed below.
    auto waiting = readyFiles(*session->fileManager());
    ASSERT_EQ(waiting.size(), 2u);
    session->pushData();
    EXPECT_EQ(session->currentlySentFiles().size(), 1u);  // one at a time
    session->pushData();                                  // under way: nothing more goes
    EXPECT_EQ(session->currentlySentFiles().size(), 1u);
    // The second packet follows with no further pushData from the test.
    ASSERT_TRUE(waitForPackets(2, session));
    std::vector<std::string> ids;
    for (const auto& packet : packets()) {
        ids.push_back(packet.json()->at("packet_id"));
        EXPECT_EQ(packet.json()->at("rv_test_cycle_id"), 7);
    }
    // A packet's id is its file name without the folder:
    // ".../ready_to_send/1700000000.250000_qlyLogsFile.txt" gives
    // "1700000000.250000_qlyLogsFile.txt". Comparing by index also fixes the order of sending to
    // that of the listing.
    EXPECT_EQ(ids[0], waiting[0].substr(waiting[0].rfind('/') + 1));
    EXPECT_EQ(ids[1], waiting[1].substr(waiting[1].rfind('/') + 1));
    EXPECT_EQ(messagesOf(packets()[0]), (std::vector<std::string>{"first"}));
}

TEST_F(QLYSessionTest, AnEarlierVersionsSettingsRecordIsConverted) {
    auto session = currentSession();
    auto info = std::make_shared<QLYApplicationInfo>();
    info->applicationId = "old-id";
    info->applicationVersionName = "2.0";
    info->applicationVersionCode = "200";
    info->quilloryMode = QLYQuilloryModeQA;
    // Replaces the settings that currentSession archived under this same file name, so settings()
    // meets the older type there.
    ASSERT_TRUE(session->fileManager()->archiveObject(info, QLYApplicationInfoFileName));
    auto settings = session->settings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->applicationId(), "old-id");
    EXPECT_EQ(settings->applicationVersionCode(), "200");
    EXPECT_EQ(settings->quilloryMode(), 0);
    session->fileManager()->deleteFile(QLYApplicationInfoFileName);
    // With the file deleted there are no settings, so they are read from the folder at each call
    // and not kept in memory.
    EXPECT_FALSE(session->settings());
}

}  // namespace
