// The sessions of earlier runs against the local QA service: a crash report or a leftover
// memory-warning indicator becomes a CRASH issue, the leftover log is sent with the saved key or
// after a new login, the folder goes once nothing is left, and folders that are no sessions stay.
// A run that dies of a fatal signal after start leaves a report the next start sends.
// Last, a writer killed (SIGKILL) at random moments while it logs: every record whose log call
// returned reaches the service exactly once after the restart.

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Services/Keychain.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/Session/QLYOldSession.h"
#include "Quillory/Shared/Services/QLYCrashController.h"
#include "tests/Quillory/Shared/Model/Session/QLYSessionTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>

namespace {

using namespace qly;
using namespace qlysessiontest;
using base::Value;

// Leaves session folders on disk in the state an ended run would leave them, then builds a
// QLYOldSessionsHandler over them as the next start does. The handler's pushes run on the main
// loop against the local service, so a test waits with waitUntilSent or a condition of its own
// before it looks at the recorded packets and logins. The fixture's clock is moved by hand: a step
// of PushInterval fires the session's timer, and a push that finds nothing left removes the
// folder. Packets and logins add up over a whole test, so tests with several rounds note the
// counts before each one.
class QLYOldSessionTest : public SessionTest {
protected:
    // A run that logged a few lines and ended without cutting them; its session keeps no key
    // unless asked to.
    std::string leaveRun(const std::string& name, int lines, bool withKey, bool withConditions = true) {
        // The caller gets only the folder path, so a test meets this run again through what it
        // left on disk.
        auto run = QLYCurrentSession::make(name, network);
        // Without this call the folder holds no initial conditions, and if it has no key either,
        // the next start deletes it without any request.
        if (withConditions) run->initializeSessionWithRegistrationInfo(runSettings(), {{"device", "earlier"}});
        for (int i = 0; i < lines; ++i) run->logObject(line(QLYLogLevelInfo, name + " line " + std::to_string(i)));
        // Written straight through the file manager, so no login takes place and the key is one
        // the service never issued. A packet carrying "saved-key" therefore proves that the key
        // came from the folder.
        if (withKey) run->fileManager()->saveSessionKey("saved-key");
        return run->basePath();
    }
    // Picks the records of group ISSUE out of one packet. The same records also show up in
    // messagesOf, so a packet with two log lines and one issue gives one here and three there.
    static std::vector<Value> issuesOf(const peers::RecordedRequest& packet) {
        std::vector<Value> issues;
        for (const auto& record : recordsOf(packet))
            if (record["group"] == "ISSUE") issues.push_back(record);
        return issues;
    }
    // Until every old session has its answers and has nothing ready.
    bool waitUntilSent(const std::shared_ptr<QLYOldSessionsHandler>& handler, size_t packetCount) {
        // packetCount is a total since the test began, not a number for this handler. A handler
        // without sessions passes the loop at once, and then the count alone decides.
        return peers::runMainLoopUntil([&] {
            // The count comes first because a session that has not begun its push could also look
            // finished with nothing ready.
            if (packets().size() < packetCount) return false;
            for (const auto& session : handler->oldSessionHandlers())
                if (!session->currentDataPushIsFinished() || !readyFiles(*session->fileManager()).empty()) return false;
            return true;
        });
    }
};

TEST_F(QLYOldSessionTest, ACrashReportBecomesOneCrashIssueAndNoMemoryKill) {
    const std::string folder = leaveRun("1600000000.000001", 2, true);
    {
        // What the uncaught-exception road leaves: a report, and the indicator of a foreground run.
        auto reporter = std::make_shared<crash::CrashReporter>(crash::Configuration{}, folder);
        // The name and the reason given here come back joined in the issue's message, which is
        // compared further down.
        ASSERT_TRUE(reporter->recordException(base::Exception("Different format", "Unknown format")));
        // With both traces of a crash in place, the test can show that the report wins and the
        // indicator adds no second issue.
        base::FileManager::defaultManager()->createFileAtPath(folder + "/memoryIndicator.indicator");
    }
    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_EQ(handler->oldSessionHandlers().size(), 1u);
    // No main loop turn lies between making the handler and these checks, so the report and the
    // indicator are dealt with while the handler is being built, before anything is sent.
    EXPECT_TRUE(exists(folder + "/forceSend.indicator"));
    EXPECT_FALSE(exists(folder + "/memoryIndicator.indicator"));
    ASSERT_TRUE(waitUntilSent(handler, 1));
    ASSERT_EQ(packets().size(), 1u);
    EXPECT_EQ(packets()[0].json()->at("session_key"), "saved-key");
    EXPECT_TRUE(logins().empty());
    auto issues = issuesOf(packets()[0]);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]["data"]["type"], "CRASH");
    EXPECT_EQ(issues[0]["data"]["message"], "Name: Different format\nReason:Unknown format");
    EXPECT_NE(issues[0]["data"]["debug_info"]["stacktrace"].get<std::string>().find("Different format"),
              std::string::npos);
    EXPECT_EQ(messagesOf(packets()[0]).size(), 3u);  // two lines and the issue
    // A fresh reporter on the same folder finds nothing pending, so a further start could not turn
    // the same report into a second issue.
    EXPECT_FALSE(crash::CrashReporter({}, folder).hasPendingCrashReport());

    // Once everything is acknowledged, the next push finds nothing and the folder goes.
    ASSERT_TRUE(handler->oldSessionHandlers()[0]->autosendingTimer());
    // This step fires the timer asserted just above. Without a timer the clock would move with no
    // effect and the wait below would run out.
    clock.advance(QLYSession::PushInterval);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
    EXPECT_FALSE(exists(folder));
}

// The log is filled to exactly 10 bytes below MaxLogSize, too little room for any issue record.
// The issue must then travel separately, with no log record lost, repeated or moved.
TEST_F(QLYOldSessionTest, AnIssueThatWouldTakeAFullLogPastAPacketGoesInAPacketOfItsOwn) {
    // A run killed with its log a few bytes short of a packet's size.
    const std::string name = "1600000000.000004";
    std::vector<std::string> written;
    {
        // The file manager is used without a session so that the test alone decides each byte of
        // the log.
        QLYFileManagerService store(QLYFileManagerService::basePathForTimestamp(name));
        auto record = [](const std::string& text, size_t padding) {
            return "{\"group\":\"LOG\",\"data\":{\"message\":\"" + text + "\",\"p\":\"" + std::string(padding, 'x') +
                   "\"}}";
        };
        // The length of a record without padding, plus one byte that the log adds per record.
        // "r000" stands for names of the same width, such as "r100", so the sum holds for them
        // too.
        const size_t overhead = record("r000", 0).size() + 1;
        // Adds records with 9000 bytes of padding while one more still ends below the target size.
        while (store.logSize() + overhead + 9000 < QLYLogFile::MaxLogSize - 10) {
            written.push_back("r" + std::to_string(100 + written.size()));
            store.appendData(record(written.back(), 9000));
        }
        written.push_back("r" + std::to_string(100 + written.size()));
        // The padding is what remains up to the target once the overhead is taken off, so this
        // record ends exactly at MaxLogSize - 10.
        store.appendData(record(written.back(), QLYLogFile::MaxLogSize - 10 - store.logSize() - overhead));
        // The case depends on this exact size, so the test stops here if the overhead was counted
        // wrongly.
        ASSERT_EQ(store.logSize(), QLYLogFile::MaxLogSize - 10);
        store.saveSessionKey("saved-key");
        // This indicator is the source of the one issue expected below.
        store.createMemoryWarningIndicator();
    }
    auto handler = QLYOldSessionsHandler::make(network);
    // Waiting for one packet is enough to cover both, because the wait also asks that no ready
    // file is left.
    ASSERT_TRUE(waitUntilSent(handler, 1));
    EXPECT_EQ(packets().size(), 2u);
    std::vector<std::string> arrived;
    size_t issues = 0;
    for (const auto& packet : packets()) {
        // The issue's own message begins with "Application", so the first letter keeps it apart
        // from the records r100, r101 and so on.
        for (const auto& text : messagesOf(packet))
            if (text[0] == 'r') arrived.push_back(text);
        issues += issuesOf(packet).size();
    }
    // Comparing the whole lists catches a lost, a repeated and a misplaced record alike.
    EXPECT_EQ(arrived, written);
    EXPECT_EQ(issues, 1u);
}

// The run logs no lines, so the packet exists only because of the indicator that the run itself
// left behind.
TEST_F(QLYOldSessionTest, ALeftoverIndicatorBecomesAMemoryKillStampedWithItsLastTouch) {
    const std::string folder = leaveRun("1600000000.000002", 0, true);
    // A date far from the run's name shows that the issue's time is read from the file. The half
    // second shows that the fraction survives.
    base::FileManager::defaultManager()->setModificationDate(folder + "/memoryIndicator.indicator", 1650000000.5);
    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_TRUE(waitUntilSent(handler, 1));
    auto issues = issuesOf(packets()[0]);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]["data"]["message"], "Application was probably terminated by memory warning.");
    EXPECT_EQ(issues[0]["data"]["type"], "CRASH");
    EXPECT_DOUBLE_EQ(issues[0]["timestamp"].get<double>(), 1650000000.5);
    // There was no crash report, so there is no stack trace to attach.
    EXPECT_FALSE(issues[0]["data"].contains("debug_info"));
}

TEST_F(QLYOldSessionTest, AQuietRunSendsItsLogWithoutIssues) {
    const std::string folder = leaveRun("1600000000.000003", 3, true);
    // With neither an indicator nor a report, nothing marks the run as having ended badly.
    base::FileManager::defaultManager()->removeItemAtPath(folder + "/memoryIndicator.indicator");
    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_TRUE(waitUntilSent(handler, 1));
    EXPECT_TRUE(issuesOf(packets()[0]).empty());
    EXPECT_EQ(messagesOf(packets()[0]).size(), 3u);
    EXPECT_FALSE(exists(folder + "/forceSend.indicator"));
    EXPECT_FALSE(exists(folder + "/_qlyLogsFile.txt"));  // cut without a new log
}

TEST_F(QLYOldSessionTest, WithoutAKeyTheRunLogsInAgainWithTheSavedLoginOrAnonymously) {
    struct Case {
        bool savedLogin;
        std::string email;
        std::string password;
    } cases[] = {{true, "tester@example.com", "secret"}, {false, QLYAnonymousUserEmail, ""}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        // Both branches set the stored login outright, since the second case would otherwise
        // inherit the one archived by the first.
        if (c.savedLogin)
            ASSERT_TRUE(QLYFileManagerService::archiveLoginDescriptor(
                std::make_shared<QLYLoginDescriptor>(c.email, c.password)));
        else
            QLYFileManagerService::removeLoginDescriptor();
        // Gives a folder of its own to each case: 1600000000.000000, then 1600000001.000000.
        const std::string name = "160000000" + std::to_string(round++) + ".000000";
        leaveRun(name, 1, false);
        const size_t loginsBefore = logins().size(), packetsBefore = packets().size();
        auto handler = QLYOldSessionsHandler::make(network);
        ASSERT_TRUE(waitUntilSent(handler, packetsBefore + 1));
        ASSERT_EQ(logins().size(), loginsBefore + 1);
        const auto login = logins().back();
        // The anonymous case has an empty password, but the colon after the address is still part
        // of the encoded text.
        EXPECT_EQ(login.header("Authorization"), "Basic " + base::base64Encode(c.email + ":" + c.password));
        // The login carries the name of the earlier run, not the time of the restart.
        EXPECT_EQ(login.json()->at("timestamp"), name);
        // These conditions were given only to the run in leaveRun, so the handler must have read
        // them back from the folder.
        EXPECT_EQ(login.json()->at("initial_condition"), (Value{{"device", "earlier"}}));
        // The service numbers its keys by login, so the packet must carry the key of the login
        // just made: number 1 in the first round, 2 in the second.
        EXPECT_EQ(packets().back().json()->at("session_key"),
                  peers::LocalQAService::sessionKeyNumber(static_cast<int>(loginsBefore) + 1));
        // The folder must be gone before the next round, or two old sessions would log in and the
        // counts would be off.
        clock.advance(QLYSession::PushInterval);
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
    }
}

TEST_F(QLYOldSessionTest, LoginErrorsAndRefusedKeys) {
    // BAD_APPLICATION ends the run unsent; BAD_CREDENTIALS keeps the folder but not the saved login;
    // BAD_SESSION on a packet drops the folder with its packets.
    ASSERT_TRUE(QLYFileManagerService::archiveLoginDescriptor(
        std::make_shared<QLYLoginDescriptor>("tester@example.com", "bad")));
    // This one folder goes through two starts: it outlives the first refusal and is dropped by the
    // second.
    const std::string refused = leaveRun("1600000000.000010", 1, false);
    // Queued before the handler exists, so that its first login meets this answer.
    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("BAD_CREDENTIALS"));
    {
        auto handler = QLYOldSessionsHandler::make(network);
        ASSERT_TRUE(peers::runMainLoopUntil([] { return !QLYFileManagerService::loginDescriptorAvailable(); }));
        // The password is looked up in the Keychain separately, because the check above covers
        // only the descriptor.
        EXPECT_FALSE(sys::Keychain::passwordForService("Quillory", "tester@example.com"));
        // Lets work already posted to the main loop run, so that a removal still on its way would
        // show in the next check.
        ASSERT_TRUE(peers::runMainLoopThroughPosted());
        EXPECT_EQ(handler->oldSessionHandlers().size(), 1u);
        EXPECT_TRUE(exists(refused + "/ready_to_send"));
    }
    qa.enqueue(Endpoint::Login, peers::LocalQAService::errorAnswer("BAD_APPLICATION"));
    {
        auto handler = QLYOldSessionsHandler::make(network);
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
        EXPECT_FALSE(exists(refused));
    }
    // With a saved key the session goes straight to sending, so the error meets a packet and not a
    // login.
    const std::string dropped = leaveRun("1600000000.000011", 1, true);
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("BAD_SESSION"));
    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_EQ(handler->oldSessionHandlers().size(), 1u);
    // Held on here, the removed session must not push again: its timer stops with it.
    auto session = handler->oldSessionHandlers()[0];
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
    EXPECT_FALSE(exists(dropped));
    // The session is still held at this point, yet the refused packet was not sent a second time.
    EXPECT_EQ(packets().size(), 1u);
    EXPECT_FALSE(session->autosendingTimer());
}

// PushInterval is 60 seconds, so the retry needs two steps of the clock, and the folder goes on a
// third after the packet is accepted.
TEST_F(QLYOldSessionTest, AfterAServerErrorTheFolderWaitsForTheRetry120SecondsLater) {
    const std::string folder = leaveRun("1600000000.000030", 2, true);
    qa.enqueue(Endpoint::Messages, peers::LocalQAService::errorAnswer("INTERNAL_SERVER_ERROR"));
    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_EQ(handler->oldSessionHandlers().size(), 1u);
    auto session = handler->oldSessionHandlers()[0];
    ASSERT_TRUE(waitForPackets(1, session));
    auto timer = session->autosendingTimer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(isRetryWait(timer->fireDate() - clock.now())) << timer->fireDate() - clock.now();

    // At 60 s the packet still waits: the folder is not taken for done.
    clock.advance(QLYSession::PushInterval);
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(handler->oldSessionHandlers().size(), 1u);
    EXPECT_EQ(readyFiles(*session->fileManager()).size(), 1u);

    // The second step makes 60 + 60 = 120 seconds, when the retry is due.
    clock.advance(QLYSession::PushInterval);
    ASSERT_TRUE(waitForPackets(2, session));
    // The same packet id shows that the stored packet was sent again and not cut anew.
    EXPECT_EQ(packets()[1].json()->at("packet_id"), packets()[0].json()->at("packet_id"));
    EXPECT_TRUE(readyFiles(*session->fileManager()).empty());
    ASSERT_TRUE(session->autosendingTimer());
    // After a success the wait falls back from the retry's 120 seconds to the usual 60.
    EXPECT_DOUBLE_EQ(session->autosendingTimer()->fireDate() - clock.now(), 60.0);
    clock.advance(QLYSession::PushInterval);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
    EXPECT_FALSE(exists(folder));
}

TEST_F(QLYOldSessionTest, OnlySessionFoldersAreTakenAndOthersAreLeftAlone) {
    const std::string base = QLYFileManagerService::quilloryBasePath();
    auto files = base::FileManager::defaultManager();
    // A folder without a key and without initial conditions is deleted without any request.
    const std::string bare = leaveRun("1600000000.000020", 1, false, false);
    // Each name misses the form of ten digits, a dot and six digits in its own way: "1600000000"
    // has no fraction, "1600000000.12345" has one digit too few, and "x600000000.123456" starts
    // with a letter.
    for (const char* name : {".temp", ".avatars", "notes", "1600000000", "1600000000.12345", "x600000000.123456"}) {
        files->createDirectoryAtPath(base + "/" + name, true);
        files->createFileAtPath(base + "/" + name + "/keep.txt", "keep");
    }
    // The name has the right form here, but a session must be a folder.
    files->createFileAtPath(base + "/1600000000.000021", "a plain file");
    EXPECT_EQ(QLYFileManagerService::storedSessionsPaths(), (std::vector<std::string>{"1600000000.000020"}));
    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
    EXPECT_FALSE(exists(bare));
    // This covers logins as well as packets: the bare run is dropped without asking the service
    // for a key.
    EXPECT_TRUE(qa.requests().empty());
    for (const char* name : {".temp", ".avatars", "notes", "1600000000", "1600000000.12345", "x600000000.123456"})
        EXPECT_EQ(readFile(base + "/" + name + "/keep.txt"), "keep") << name;
    EXPECT_EQ(readFile(base + "/1600000000.000021"), "a plain file");
}

// ---- Died of a fatal signal

constexpr const char* CrashRunHome = "QLY_CRASH_RUN_HOME";
// The child writes under this name and the parent works out the folder from it, so both must use
// the same one.
constexpr const char* CrashRunName = "1700000002.000000";

// The dying run, in a death-test child: the parent's home, capture switched on by the session.
[[noreturn]] void qlyStartThenDieOfASignal() {
    // Limits of zero keep the deliberate fault from leaving a core file.
    struct rlimit noCore {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &noCore);
    const auto home = base::environmentVariable(CrashRunHome);
    // Codes 3 and 4 are ordinary exits, so a missing home or a survived signal fails the parent's
    // check for death by SIGSEGV.
    if (!home) std::_Exit(3);
    base::AppHome::setRoot(*home);
    // The run has no network, so its log and report stay on disk and no key is ever saved.
    auto session = QLYCurrentSession::make(CrashRunName, nullptr);
    session->initializeSessionWithRegistrationInfo(runSettings(), {{"device", "crashed"}});
    session->logObject(line(QLYLogLevelInfo, "before the fault"));
    ::raise(SIGSEGV);
    std::_Exit(4);
}

TEST_F(QLYOldSessionTest, ARunThatDiesOfASignalBecomesOneCrashIssueAtTheNextStart) {
    // The child runs this test again up to the death: it must take this home, not its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the program afresh, and that child comes through here too. It
    // keeps the value inherited from the parent, since the variable is set only when absent.
    if (!base::environmentVariable(CrashRunHome)) ::setenv(CrashRunHome, home.path().c_str(), 1);
    // The process must really end by SIGSEGV, so catching the signal and then exiting normally
    // would not pass.
    EXPECT_EXIT(qlyStartThenDieOfASignal(), ::testing::KilledBySignal(SIGSEGV), "");
    ::unsetenv(CrashRunHome);
    const std::string folder = QLYFileManagerService::basePathForTimestamp(CrashRunName);
    // Checked before the handler is made, because making it uses up both the report and the
    // indicator.
    ASSERT_TRUE(crash::CrashReporter({}, folder).hasPendingCrashReport());
    ASSERT_TRUE(exists(folder + "/memoryIndicator.indicator"));  // it died in the foreground

    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_TRUE(waitUntilSent(handler, 1));
    ASSERT_EQ(packets().size(), 1u);
    EXPECT_EQ(logins().size(), 1u);  // it never had a key
    auto issues = issuesOf(packets()[0]);
    ASSERT_EQ(issues.size(), 1u);  // the report, and no memory kill besides
    EXPECT_EQ(issues[0]["data"]["type"], "CRASH");
    EXPECT_EQ(issues[0]["data"]["message"], "Application crashed with interruption signal SIGSEGV");
    EXPECT_NE(issues[0]["data"]["debug_info"]["stacktrace"].get<std::string>().find("SIGSEGV"), std::string::npos);
    // The line logged just before the fault is kept, and it comes ahead of the issue.
    EXPECT_EQ(messagesOf(packets()[0]).front(), "before the fault");
    clock.advance(QLYSession::PushInterval);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));
    EXPECT_FALSE(exists(folder));
}

// ---- Killed while logging

constexpr const char* KillWriterHome = "QLY_KILL_WRITER_HOME";
constexpr const char* KillWriterFd = "QLY_KILL_WRITER_FD";
// Every round uses this name again, which works because each one ends by waiting until the folder
// is gone.
constexpr const char* KillRunName = "1700000001.000000";

// The writer: run by the test below in a process of its own; skipped in a normal run.
TEST(QLYKillWriter, LogsUntilKilled) {
    const auto home = base::environmentVariable(KillWriterHome);
    const auto fd = base::environmentVariable(KillWriterFd);
    if (!home || !fd) GTEST_SKIP() << "the writer of QLYOldSessionTest.EveryReturnedRecordArrivesOnceAfterAKill";
    base::AppHome::setRoot(*home);
    // The descriptor number stays valid in the new program because the pipe is left open across
    // execl.
    const int out = std::atoi(fd->c_str());
    auto session = QLYCurrentSession::make(KillRunName, nullptr);
    session->initializeSessionWithRegistrationInfo(runSettings(), {{"device", "killed"}});
    // Records of varied length, so that cuts and kills land at every kind of place.
    const std::string padding(6000, 'k');
    for (std::uint32_t i = 0;; ++i) {
        // The padding runs from 500 to 5999 characters and so fits the 6000 prepared: record 0
        // gets 500, record 1 gets 500 + 7919 % 5500 = 2919, record 2 gets 5338.
        session->logObject(
            line(QLYLogLevelInfo, "record " + std::to_string(i) + " " + padding.substr(0, 500 + (i * 7919) % 5500)));
        // The number is written only after logObject has returned, so each number in the pipe
        // proves one returned call. In the other order the test would demand records that were
        // never logged.
        if (::write(out, &i, sizeof i) != sizeof i) std::_Exit(2);
    }
}

TEST_F(QLYOldSessionTest, EveryReturnedRecordArrivesOnceAfterAKill) {
    std::random_device seedSource;
    const unsigned seed = seedSource();
    // A failure prints the seed, which brings back the same kill counts, though not the exact
    // moment of each kill.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(length, 0);
    // readlink adds no terminating zero, so the returned length cuts the buffer to the path.
    self.resize(static_cast<size_t>(length));

    std::map<std::string, int> arrived;
    std::uint32_t returned = 0;
    for (int round = 0; round < 3; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // The kill comes after 20 to 600 reported records, both ends included.
        const std::uint32_t killAfter = std::uniform_int_distribution<std::uint32_t>(20, 600)(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            ::setenv(KillWriterHome, home.path().c_str(), 1);
            ::setenv(KillWriterFd, std::to_string(pipeFds[1]).c_str(), 1);
            ::execl(self.c_str(), self.c_str(), "--gtest_filter=QLYKillWriter.LogsUntilKilled",
                    static_cast<char*>(nullptr));
            // Reached only if execl fails. An ordinary exit then fails the check that the writer
            // died of a signal.
            std::_Exit(127);
        }
        ::close(pipeFds[1]);
        std::uint32_t last = 0;
        // Records are numbered from 0 without gaps, so a count of 50 means that records 0 to 49
        // had returned. The parent has closed its own writing end, so the reading after the kill
        // stops at end of file and does not hang.
        std::uint32_t seen = 0;
        while (seen < killAfter && ::read(pipeFds[0], &last, sizeof last) == sizeof last) ++seen;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Whatever the writer reported before it died had returned.
        while (::read(pipeFds[0], &last, sizeof last) == sizeof last) ++seen;
        ::close(pipeFds[0]);
        // A writer that was skipped, or stopped on an error of its own, would leave too little to
        // test, so only death by a signal is accepted.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended with " << status;
        returned = seen;
        const size_t packetsBefore = packets().size(), loginsBefore = logins().size();

        // The restart: the killed run is an earlier session now, and logs in for its key.
        auto handler = QLYOldSessionsHandler::make(network);
        ASSERT_EQ(handler->oldSessionHandlers().size(), 1u);
        ASSERT_TRUE(peers::runMainLoopUntil(
            [&] {
                // The number of packets is not known beforehand, so the wait looks at the session
                // itself. The new login shows that it has begun, and the timer must exist for the
                // clock step below to have an effect.
                const auto& sessions = handler->oldSessionHandlers();
                return !sessions.empty() && sessions[0]->currentDataPushIsFinished() &&
                       logins().size() > loginsBefore && readyFiles(*sessions[0]->fileManager()).empty() &&
                       sessions[0]->autosendingTimer();
            },
            30));
        clock.advance(QLYSession::PushInterval);
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return handler->oldSessionHandlers().empty(); }));

        // Record numbers start again at 0 in each round, so older counts would look like repeats.
        arrived.clear();
        const auto received = packets();
        // Only this round's packets are read. The search for a space starts at position 7, just
        // after "record ", so "record 12 kkk" is counted under "record 12".
        for (size_t p = packetsBefore; p < received.size(); ++p)
            for (const auto& text : messagesOf(received[p]))
                if (text.rfind("record ", 0) == 0) ++arrived[text.substr(0, text.find(' ', 7))];
        // Only records whose call returned must be there. One logged just before the kill but not
        // yet reported may arrive or not.
        for (std::uint32_t i = 0; i < returned; ++i) {
            auto found = arrived.find("record " + std::to_string(i));
            ASSERT_NE(found, arrived.end())
                << "round " << round << ": record " << i << " of " << returned << " is lost";
            ASSERT_EQ(found->second, 1) << "round " << round << ": record " << i << " arrived more than once";
        }
        // This also covers records beyond the returned ones: they may be missing, but must not
        // arrive twice.
        for (const auto& [record, count] : arrived) ASSERT_EQ(count, 1) << record;
    }
}

}  // namespace
