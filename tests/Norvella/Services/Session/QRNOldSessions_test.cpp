/*
 * Checks what a new start does with the folders that earlier runs left behind. A test describes a
 * run as an EarlierRun, makeRun() writes its folder, resume() lets the handler gather and resume
 * the sessions and settles clock and queue, and the test then plays the service's part by
 * answering the recorded logins and packets. Settling after each step matters, because the
 * handler's work runs on a queue and on timers. The checks compare three things: the logins asked
 * for, the packets sent, and whether the folder and its session are still there.
 */
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Session/QRNOldSessionsHandler.h"
#include "Norvella/Services/Session/QRNSessionFileManagerService.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Network/QRNDataPackage.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Components/CrashReporter/CrashReporter.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/support/ChildReaper.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qrn;
using logroadtest::answer;
using logroadtest::statusAnswer;
using ::testing::HasSubstr;

// A loopback address over https, which passes the address rule tested at the end, so packets are
// not refused on the device for their destination.
constexpr const char* ServerURL = "https://127.0.0.1:9";

// What one earlier run left in its folder.
struct EarlierRun {
    // The tests fill this struct with designated initialisers, which must follow the order of
    // declaration, so moving a field breaks their compilation.
    bool marketMode = false;  // its settings push only after an issue, a crash or a flush
    // A run without a session key needs both archives to log in for itself; if either is absent it
    // is deleted unsent.
    bool settingsArchive = true;
    bool conditionsArchive = true;
    bool sessionKey = false;
    bool forceSend = false;
    // Empty means no indicator at all. A value is the time of its last touch, which becomes the
    // timestamp of the memory-kill issue.
    std::optional<double> memoryIndicatorTouched = std::nullopt;
    bool exceptionReport = false;
    // One record by default, so that there is something to send; with an empty list the folder is
    // deleted without a packet.
    std::vector<std::string> records = {R"({"n":1})"};
};

class QRNOldSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        settings->setServerURL(std::string(ServerURL));
        module = std::make_shared<logroadtest::LogRoadModule>(settings);
        injector = di::createInjector(module);
        handler = injector->getObject<QRNOldSessionsHandler>();
        ASSERT_TRUE(handler);
        queue = injector->getObject<base::OperationQueue>();
    }
    // Settles while the clock and the queue still exist, and fails the test if work is left that
    // does not come to rest.
    void TearDown() override { EXPECT_TRUE(settle()); }

    static std::string folderOf(const std::string& name) { return QRNFileManagerService::basePathForTimestamp(name); }

    void makeRun(const std::string& name, const EarlierRun& run) {
        QRNFileManagerService store;
        fillRun(store, name, run);
        // Lets go of the log before the handler takes up the folder, as a run that has ended would
        // have done.
        store.invalidateHandle();
    }
    // What the run leaves in its folder, through the store that made it.
    static void fillRun(QRNFileManagerService& store, const std::string& name, const EarlierRun& run) {
        // Names the folder the store works in, so it has to come before the writes below.
        store.setupWithTimestamp(name);
        if (run.settingsArchive) {
            // These are the run's own settings, apart from the fixture's current ones. The mode a
            // session is treated by comes from this archive.
            auto own = std::make_shared<QRNInternalSettings>();
            own->setServerURL(std::string(ServerURL));
            own->setPushLogOnlyOnIssueOrCrash(run.marketMode);
            own->setMode(run.marketMode ? 1 : 0);
            store.archiveObject(own, QRNSession::ApplicationInfoFileName);
        }
        // The folder's name is put into the conditions and into the key, so a login or a packet
        // can be traced to the run it came from.
        if (run.conditionsArchive) store.archiveValue({{"device", name}}, QRNSession::InitialConditionsFileName);
        if (run.sessionKey) store.saveSessionKey("key-" + name);
        if (run.forceSend) store.createForceSendIndicator();
        if (run.memoryIndicatorTouched) {
            // The indicator is made first and then dated back; making it would otherwise leave the
            // present time on it.
            store.createMemoryWarningIndicator();
            base::FileManager::defaultManager()->setModificationDate(store.memoryIndicatorPath(),
                                                                     *run.memoryIndicatorTouched);
        }
        if (run.exceptionReport) {
            // A real report is written into the run's folder by the crash reporter, so reading it
            // back is tested as well.
            ASSERT_TRUE(crash::CrashReporter({}, store.basePath())
                            .recordException(base::Exception("NSRangeException", "index 3 beyond bounds")));
        }
        for (const auto& record : run.records) store.appendData(record);
    }

    bool settle() { return logroadtest::settle(clock, *queue); }
    bool exists(const std::string& name) const { return logroadtest::fileExists(folderOf(name)); }
    // The packets of the whole test in order, not of one case. Tests that loop over cases
    // therefore compare against the count taken before the case.
    std::vector<std::shared_ptr<QRNDataPackage>> packets() const {
        return module->network->requestsOf<QRNDataPackage>();
    }
    static base::Value parametersOf(const std::shared_ptr<QRNDataPackage>& packet) {
        return packet->requestParameters().value_or(base::Value::object());
    }
    // Gives null once the handler has dropped the session, which the tests use as the sign that it
    // is finished or was given up.
    std::shared_ptr<QRNOldSession> sessionNamed(const std::string& name) const {
        for (const auto& session : handler->oldSessions())
            if (session->timestampId() == name) return session;
        return nullptr;
    }
    static logroadtest::RecordingAuthenticationService& loginsOf(const std::shared_ptr<QRNOldSession>& session) {
        return dynamic_cast<logroadtest::RecordingAuthenticationService&>(*session->authenticationService);
    }
    void resume() {
        handler->resumeOldSessions();
        ASSERT_TRUE(settle());
    }
    // Answers the newest packet. With several packets out at once a test has to call answer() on
    // each of them instead.
    void answerLastPacket(const std::string& status) {
        auto sent = packets();
        ASSERT_FALSE(sent.empty());
        answer(sent.back(), statusAnswer(status));
        ASSERT_TRUE(settle());
    }
    static std::shared_ptr<QRNSessionDescriptor> descriptorWithKey(const std::string& key) {
        auto descriptor = std::make_shared<QRNSessionDescriptor>();
        descriptor->sessionKey = key;
        return descriptor;
    }

    // Declared first and so destroyed last: the objects below it still have their home folder
    // while they go.
    testsupport::TempHome home;
    qrntest::EditionStrings strings;
    base::VirtualClock clock{1700000000.0};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<logroadtest::LogRoadModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNOldSessionsHandler> handler;
    std::shared_ptr<base::OperationQueue> queue;
};

TEST_F(QRNOldSessionsTest, OnlyFoldersNamedLikeAnEarlierRunAreGathered) {
    // Making the live session already creates its folder, so the handler meets it among the
    // others.
    const std::string live = injector->getObject<QRNCurrentSession>()->timestampId();
    ASSERT_TRUE(exists(live));
    // Each name breaks the pattern of ten digits, a point and six digits in one way: a digit too
    // few or too many on either side, a wrong separator, a letter, a leading space or point, or
    // another name altogether.
    const char* notSessions[] = {"160000000.000001",   "16000000000.000001", "1600000000.00001",
                                 "1600000000.0000001", "1600000000x000001",  "1600000000.00000a",
                                 " 1600000000.000001", "QRNFrameworkAssets", ".1600000000.000001"};
    for (const auto* name : notSessions) makeRun(name, {});
    makeRun("1600000000.000001", {});
    // Any script's decimal digits name a run (an Arabic-Indic digit one first).
    makeRun("\u0661600000000.000002", {});

    handler->gatherOldSessionHandlers();
    std::vector<std::string> gathered;
    for (const auto& session : handler->oldSessions()) gathered.push_back(session->timestampId());
    // The order of gathering is not part of the rule, so the names are sorted before they are
    // compared.
    std::sort(gathered.begin(), gathered.end());
    EXPECT_EQ(gathered, (std::vector<std::string>{"1600000000.000001", "\u0661600000000.000002"}));
    // This name fits the pattern, so the pattern alone would let it through; the live session has
    // to be left out for a reason of its own.
    EXPECT_FALSE(handler->shouldCreateSessionForDirectoryName(live)) << "the live session's own folder";

    // Resuming and deleting leaves every other folder where it is.
    resume();
    for (const auto* name : notSessions) EXPECT_TRUE(exists(name)) << name;
    EXPECT_TRUE(exists(live));
}

// How an earlier run is sent, or given up, by what its folder holds.
TEST_F(QRNOldSessionsTest, EachEarlierRunIsSentOrDeletedAsItsFolderSays) {
    struct Case {
        const char* label;
        EarlierRun run;
        bool sent;
        // The login the session makes for itself before sending; none when it sends at once.
        std::optional<std::string> login;
    } cases[] = {
        {"QA mode, logged in: sent with its own key", {.sessionKey = true}, true, std::nullopt},
        {"market mode, nothing happened: deleted unsent",
         {.marketMode = true, .sessionKey = true},
         false,
         std::nullopt},
        {"market mode, an issue or flush: sent",
         {.marketMode = true, .sessionKey = true, .forceSend = true},
         true,
         std::nullopt},
        {"market mode, crashed: sent",
         {.marketMode = true, .sessionKey = true, .exceptionReport = true},
         true,
         std::nullopt},
        {"market mode, killed in the foreground: sent",
         {.marketMode = true, .sessionKey = true, .memoryIndicatorTouched = 1600000100.0},
         true,
         std::nullopt},
        {"never logged in: logs in anonymously first", {}, true, std::string(QRNAnonymousUserEmail)},
        {"never logged in, no settings archive: deleted unsent", {.settingsArchive = false}, false, std::nullopt},
        {"never logged in, no conditions archive: deleted unsent", {.conditionsArchive = false}, false, std::nullopt},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own folder: the first is 1600000001.000000, the second
        // 1600000002.000000.
        const std::string name = base::format("16000000%02d.000000", ++number);
        const size_t packetsBefore = packets().size();
        makeRun(name, c.run);
        resume();

        auto session = sessionNamed(name);
        // A run given up leaves nothing: no folder, no session and no packet.
        if (!c.sent) {
            EXPECT_FALSE(exists(name));
            EXPECT_EQ(session, nullptr);
            EXPECT_EQ(packets().size(), packetsBefore);
            continue;
        }
        ASSERT_NE(session, nullptr);
        auto& logins = loginsOf(session).logins;
        if (c.login) {
            ASSERT_EQ(logins.size(), 1u);
            EXPECT_EQ(logins[0].email, *c.login);
            EXPECT_EQ(logins[0].timestamp, name) << "the run's own start time";
            // The conditions come from the run's archive, not from the present start.
            EXPECT_EQ(logins[0].conditions, base::Value({{"device", name}}));
            EXPECT_EQ(packets().size(), packetsBefore) << "nothing goes out before the login answer";
            // Plays the service's answer to the login. The key it brings is saved in the folder
            // and is the one the packet must carry.
            session->sessionDescriptorAvailable(descriptorWithKey("fresh-" + name));
            ASSERT_TRUE(settle());
            EXPECT_EQ(logroadtest::readFile(folderOf(name) + "/savedSessionKey.txt").empty(), false);
        } else {
            EXPECT_TRUE(logins.empty());
        }
        ASSERT_EQ(packets().size(), packetsBefore + 1);
        EXPECT_EQ(parametersOf(packets().back()).value("session_key", ""), c.login ? "fresh-" + name : "key-" + name);
        EXPECT_TRUE(exists(name)) << "kept until the service has the packet";
        answerLastPacket("OK");
        EXPECT_FALSE(exists(name));
        EXPECT_EQ(sessionNamed(name), nullptr);
    }
}

TEST_F(QRNOldSessionsTest, ACrashAndAnAbruptEndBecomeIssuesWrittenBeforeTheLogIsCut) {
    struct Case {
        const char* label;
        EarlierRun run;
        std::vector<std::string> issueMessages;
        // Set for a memory kill, whose time is known from the indicator. Without a value the issue
        // comes from a crash report and must carry a stack trace instead.
        std::optional<double> issueTimestamp;
    } cases[] = {
        {"crash report",
         {.sessionKey = true, .exceptionReport = true},
         {"Name: NSRangeException\nReason:index 3 beyond bounds"},
         std::nullopt},
        {"memory-warning indicator",
         {.sessionKey = true, .memoryIndicatorTouched = 1600000123.5},
         {"Application was probably terminated by memory warning."},
         1600000123.5},
        {"both: the crash wins",
         {.sessionKey = true, .memoryIndicatorTouched = 1600000123.5, .exceptionReport = true},
         {"Name: NSRangeException\nReason:index 3 beyond bounds"},
         std::nullopt},
        {"neither", {.sessionKey = true}, {}, std::nullopt},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = base::format("15000000%02d.000000", ++number);
        makeRun(name, c.run);
        resume();
        auto session = sessionNamed(name);
        ASSERT_NE(session, nullptr);
        EXPECT_FALSE(session->crashController->hasPendingCrashReport()) << "purged once logged";
        // The indicator goes even when the crash wins, so a later start cannot make a second issue
        // of the same end.
        EXPECT_FALSE(logroadtest::fileExists(folderOf(name) + "/memoryIndicator.indicator"));
        EXPECT_EQ(logroadtest::fileExists(folderOf(name) + "/forceSend.indicator"), !c.issueMessages.empty());

        ASSERT_FALSE(packets().empty());
        const base::Value messages = parametersOf(packets().back()).value("messages", base::Value::array());
        // The run's own record comes first and the issue second in the same packet. Had the log
        // been cut before the issue was written, the issue would be absent here.
        ASSERT_EQ(messages.size(), 1 + c.issueMessages.size());
        EXPECT_EQ(messages[0], base::Value({{"n", 1}}));
        for (size_t i = 0; i < c.issueMessages.size(); ++i) {
            const auto& issue = messages[1 + i];
            EXPECT_EQ(issue["data"]["type"], "CRASH");
            EXPECT_EQ(issue["data"]["message"], c.issueMessages[i]);
            if (c.issueTimestamp) {
                EXPECT_DOUBLE_EQ(issue["timestamp"].get<double>(), *c.issueTimestamp) << "the indicator's last touch";
                EXPECT_FALSE(issue["data"].contains("debug_info"));
            } else {
                // The crash-log text of the report, symbolised frames and all.
                const std::string stack = issue["data"]["debug_info"].value("stacktrace", "");
                EXPECT_THAT(stack, HasSubstr("*** Terminating app due to uncaught exception 'NSRangeException'"));
                EXPECT_THAT(stack, HasSubstr("Binary Images:"));
            }
        }
        answerLastPacket("OK");
        EXPECT_FALSE(exists(name));
    }
}

TEST_F(QRNOldSessionsTest, ARunThatNeverLoggedInUsesTheStoredLogin) {
    // This store is not set up for any run: the login is kept for the app as a whole, and a run
    // without a key of its own finds it there.
    QRNFileManagerService base;
    ASSERT_TRUE(archiveLoginDescriptor(
        base, std::make_shared<QRNLoginDescriptor>(std::string("tester@example.com"), std::string("secret"))));
    makeRun("1600000000.000001", {});
    resume();
    auto session = sessionNamed("1600000000.000001");
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(loginsOf(session).logins.size(), 1u);
    EXPECT_EQ(loginsOf(session).logins[0].email, "tester@example.com");
    EXPECT_EQ(loginsOf(session).logins[0].password, "secret");
    EXPECT_EQ(loginsOf(session).logins[0].timestamp, "1600000000.000001");
    removeLoginDescriptor(base);
}

// The runs never logged in, and a tester's login is stored: that is the first login they make.
TEST_F(QRNOldSessionsTest, ReLoginFailuresDeleteRetryOnceOrKeepTheFolder) {
    QRNFileManagerService base;
    ASSERT_TRUE(archiveLoginDescriptor(
        base, std::make_shared<QRNLoginDescriptor>(std::string("tester@example.com"), std::string("stale"))));
    struct Case {
        const char* label;
        // Each name answers one login in turn. With two BAD_CREDENTIALS the first refuses the
        // tester's login and the second the anonymous one, and no third login follows.
        std::vector<std::string> answers;  // error names of the login answers, in order
        size_t logins;                     // logins asked for in all
        bool kept;
    } cases[] = {
        {"BAD_APPLICATION deletes the session", {QRNErrorBadApplication}, 1, false},
        {"BAD_CREDENTIALS leads to one anonymous login", {QRNErrorBadCredentials}, 2, true},
        {"a second BAD_CREDENTIALS in this start changes nothing",
         {QRNErrorBadCredentials, QRNErrorBadCredentials},
         2,
         true},
        {"no connection keeps the folder for a later start", {QRNErrorNoConnection}, 1, true},
        {"a server error keeps the folder too", {QRNErrorInternalServerError}, 1, true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = base::format("14000000%02d.000000", ++number);
        makeRun(name, {});
        resume();
        auto session = sessionNamed(name);
        ASSERT_NE(session, nullptr);
        // The errors are handed straight to the session, in place of an answer from the
        // authentication service.
        for (const auto& error : c.answers) session->loginFailedWithError(norvellaErrorWithMessage(error));
        ASSERT_TRUE(settle());
        EXPECT_EQ(loginsOf(session).logins.size(), c.logins);
        EXPECT_EQ(loginsOf(session).logins.front().email, "tester@example.com");
        if (c.logins > 1) {
            EXPECT_EQ(loginsOf(session).logins.back().email, QRNAnonymousUserEmail);
        }
        EXPECT_EQ(exists(name), c.kept);
        EXPECT_EQ(sessionNamed(name) != nullptr, c.kept);
        // No login succeeds in any case, so no session gets a key and nothing may be sent, whether
        // the folder stays or goes.
        EXPECT_TRUE(packets().empty());
    }
    removeLoginDescriptor(base);
}

TEST_F(QRNOldSessionsTest, TheUploadersLastWordEndsTheSession) {
    // The key is there, so no login stands in the way; the session ends simply because its log is
    // empty.
    makeRun("1300000001.000000", {.sessionKey = true, .records = {}});
    resume();
    EXPECT_FALSE(exists("1300000001.000000")) << "nothing to send";
    EXPECT_EQ(sessionNamed("1300000001.000000"), nullptr);
}

// A folder goes only once the service has every copy; a refusal of any kind keeps it for a later try.
TEST_F(QRNOldSessionsTest, AFolderWhoseCopyWasRefusedIsKeptForALaterTry) {
    struct Case {
        const char* label;
        QRNMAPIResponsePtr refusal;
        // A refused key ends the session for this start, while the other refusals leave it in
        // place to try again.
        bool badSession;
    } cases[] = {
        {"HTTP 500", logroadtest::jsonAnswer({{"status", "INTERNAL_SERVER_ERROR"}}, 500), false},
        {"time-out", logroadtest::failedExchange(base::URLErrorTimedOut), false},
        {"no server", logroadtest::failedExchange(base::URLErrorCannotConnectToHost), false},
        {"refused session key", statusAnswer(QRNErrorBadSession), true},
    };
    for (bool marketMode : {false, true}) {
        int number = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (marketMode ? ", market mode" : ", QA mode"));
            // The mode is a digit of the name, because the number starts again for each mode:
            // 1300000001 in QA mode and 1300010001 in market mode.
            const std::string name = base::format("13000%d00%02d.000000", marketMode ? 1 : 0, ++number);
            // The force-send mark is needed for the market round, where the run would otherwise be
            // deleted unsent. In QA mode it changes nothing.
            makeRun(name, {.marketMode = marketMode, .sessionKey = true, .forceSend = true});
            resume();
            auto session = sessionNamed(name);
            ASSERT_NE(session, nullptr);
            const size_t sent = packets().size();
            answer(packets().back(), c.refusal);
            ASSERT_TRUE(settle());
            ASSERT_TRUE(exists(name));
            EXPECT_EQ(logroadtest::namesIn(folderOf(name) + "/ready_to_send").size(), 1u) << "the copy is whole";
            if (c.badSession) {
                // The folder stays but loses its saved key, so the next start treats the run as
                // one that never logged in.
                EXPECT_EQ(sessionNamed(name), nullptr) << "left for the next start";
                EXPECT_FALSE(logroadtest::fileExists(folderOf(name) + "/savedSessionKey.txt"))
                    << "which logs in afresh instead of sending the dead key again";
                continue;
            }
            EXPECT_EQ(sessionNamed(name), session);
            // The uploader's retry sends it again; an acceptance ends the session and its folder.
            clock.advance(2 * QRNLogFilesUploader::AutoSendingInterval);
            ASSERT_TRUE(settle());
            // Exactly one more packet, although two sending intervals have passed: the repeated
            // packet is still waiting for its answer.
            ASSERT_EQ(packets().size(), sent + 1);
            answerLastPacket("OK");
            EXPECT_FALSE(exists(name));
            EXPECT_EQ(sessionNamed(name), nullptr);
        }
    }
}

TEST_F(QRNOldSessionsTest, ASecondResumptionDoesNotSendAFolderThatIsUnderWayAgain) {
    makeRun("1600000000.000001", {.sessionKey = true});
    resume();
    ASSERT_EQ(packets().size(), 1u);
    // Kept so that the check after the second resumption can tell the same session object from a
    // new one with the same name.
    auto first = sessionNamed("1600000000.000001");

    // A later login answer of the same start resumes again while the packet is still out.
    makeRun("1600000000.000002", {.sessionKey = true});
    resume();
    EXPECT_EQ(sessionNamed("1600000000.000001"), first);
    ASSERT_EQ(packets().size(), 2u) << "only the new folder goes out";
    EXPECT_EQ(parametersOf(packets()[1]).value("session_key", ""), "key-1600000000.000002");

    // Both packets are answered by hand, since both were out together. Each acceptance removes its
    // own folder, and the handler is left with no sessions.
    answer(packets()[0], statusAnswer("OK"));
    answer(packets()[1], statusAnswer("OK"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(exists("1600000000.000001"));
    EXPECT_FALSE(exists("1600000000.000002"));
    EXPECT_TRUE(handler->oldSessions().empty());
}

// Two hosts on one app home: the other process's live session is never taken for an earlier run's
// (not examined, not sent, not deleted), whatever its mode, until that process dies; then it is
// an earlier run's like any other, killed in the foreground.
TEST_F(QRNOldSessionsTest, AnotherProcesssLiveSessionIsLeftAloneUntilItDies) {
    for (bool marketMode : {false, true}) {
        SCOPED_TRACE(marketMode ? "a market-mode host" : "a QA-mode host");
        const std::string name = marketMode ? "1600000000.000002" : "1600000000.000001";
        const size_t packetsBefore = packets().size();
        // Two pipes keep the processes in step: through ready the child reports that its folder is
        // complete, and on hold it blocks until it is killed.
        int ready[2];
        int hold[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(hold), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The other host: its live session's folder, made as the live session makes it, with
            // its records so far and the memory-warning indicator of a run in the foreground.
            ::close(ready[0]);
            ::close(hold[1]);
            // The session's own kind of store is used here, because it takes the lock on the
            // folder that marks the run as alive.
            QRNSessionFileManagerService store;
            fillRun(store, name,
                    {.marketMode = marketMode,
                     .sessionKey = true,
                     .memoryIndicatorTouched = 1600000100.0,
                     .records = {R"({"n":1})", R"({"n":2})"}});
            // Without the lock the child leaves before it writes its byte. The parent, which has
            // closed its own write end, then reads the end of the pipe and fails at once instead
            // of hanging.
            if (!store.holdsFolderLock()) ::_exit(2);
            (void)!::write(ready[1], "r", 1);
            char byte = 0;
            (void)!::read(hold[0], &byte, 1);  // until killed
            ::_exit(0);
        }
        testsupport::ChildReaper reaper{child};
        ::close(ready[1]);
        ::close(hold[0]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other host is running";
        ::close(ready[0]);

        const std::string log = folderOf(name) + "/_qrnLogsFile.txt";
        const std::string indicator = folderOf(name) + "/memoryIndicator.indicator";
        EXPECT_FALSE(handler->shouldCreateSessionForDirectoryName(name));
        resume();
        EXPECT_EQ(sessionNamed(name), nullptr);
        EXPECT_EQ(packets().size(), packetsBefore);
        EXPECT_TRUE(exists(name));
        EXPECT_TRUE(logroadtest::fileExists(indicator)) << "no memory-kill issue for a process that is alive";
        // The log is the same text as the child wrote, so resuming has neither added an issue nor
        // cut it.
        EXPECT_EQ(logroadtest::readFile(log), R"({"n":1},{"n":2})");

        // The hold pipe is closed after this step. Closing it earlier would end the child's read
        // and let it exit by itself, and the check for a signal would fail.
        reaper.reap();
        ::close(hold[1]);
        ASSERT_TRUE(WIFSIGNALED(reaper.status));
        EXPECT_TRUE(handler->shouldCreateSessionForDirectoryName(name)) << "a dead process holds no lock";
        resume();
        ASSERT_NE(sessionNamed(name), nullptr);
        ASSERT_EQ(packets().size(), packetsBefore + 1);
        const base::Value messages = parametersOf(packets().back()).value("messages", base::Value::array());
        // Two records of the run and the memory-kill issue. The market-mode run has no force-send
        // mark, so it is the indicator that gets it sent.
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[0], base::Value({{"n", 1}}));
        EXPECT_EQ(messages[1], base::Value({{"n", 2}}));
        EXPECT_EQ(messages[2]["data"]["message"], "Application was probably terminated by memory warning.");
        answerLastPacket("OK");
        EXPECT_FALSE(exists(name));
    }
}

// Records {"n":0,...}, {"n":1,...}, ... whose log (the records and the commas between them) is
// exactly `bytes` long.
std::vector<std::string> recordsFilling(std::uint64_t bytes) {
    // The head, the filling and the two closing characters add up to exactly the length. The
    // length must cover at least head and closing, 14 bytes for record 0, because the subtraction
    // is unsigned.
    auto make = [](size_t n, std::uint64_t length) {
        const std::string head = "{\"n\":" + std::to_string(n) + ",\"p\":\"";
        return head + std::string(length - head.size() - 2, 'x') + "\"}";
    };
    constexpr std::uint64_t Size = 1000;
    std::vector<std::string> records;
    std::uint64_t used = 0;
    for (;;) {
        // What is left for the next record once its comma is paid for; the first record has none.
        const std::uint64_t left = bytes - used - (records.empty() ? 0 : 1);
        // Below two full sizes the last record takes all that is left, which after a full record
        // is 999 to 1999 bytes and so never too short for its head. For 2500 bytes: one record of
        // 1000, a comma and one of 1499.
        if (left < 2 * Size) {
            records.push_back(make(records.size(), left));
            return records;
        }
        used += (records.empty() ? 0 : 1) + Size;
        records.push_back(make(records.size(), Size));
    }
}

// A record that would take a log past a packet's size cuts the log first, in every kind of
// session: every record goes out whole, once and in order, and none is trimmed off a copy.
TEST_F(QRNOldSessionsTest, ARecordThatWouldPassTheCapCutsTheLogFirstInEverySession) {
    // Ten bytes short of the cap leaves no room for a further log record or issue, so the last
    // record must force a cut.
    const auto filler = recordsFilling(QRNFileManagerService::QRNMaxLogFileSize - 10);
    enum Kind { LiveBeforeLogin, EarlierRunKilledByMemory, EarlierRunCrashed };
    struct Case {
        const char* label;
        Kind kind;
        // The record that comes last: its message.
        std::string last;
    } cases[] = {
        {"live QA session before the login answers", LiveBeforeLogin, "past the cap"},
        {"earlier run + its memory-kill issue", EarlierRunKilledByMemory,
         "Application was probably terminated by memory warning."},
        {"earlier run + its crash issue", EarlierRunCrashed, "Name: NSRangeException\nReason:index 3 beyond bounds"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // What reached the service, else what waits on disk, in order.
        std::vector<base::Value> found;
        if (c.kind == LiveBeforeLogin) {
            auto live = injector->getObject<QRNCurrentSession>();
            // Appended through the file service, so the filler carries no weight and the cut can
            // only come from the size.
            for (const auto& record : filler) live->fileManagerService->appendData(record);
            ASSERT_EQ(live->fileManagerService->logSize(), QRNFileManagerService::QRNMaxLogFileSize - 10);
            live->logObject(std::make_shared<QRNLogObject>(QRNInternalLogLevelInfo, QRNLogTypeDebug, c.last,
                                                           std::nullopt, nullptr));
            ASSERT_TRUE(settle());
            EXPECT_TRUE(packets().empty()) << "no key yet";
            // Copies are read before the running log, because they hold the older records; the
            // check on the order below relies on it.
            const std::string ready = live->basePath() + "/ready_to_send";
            for (const auto& name : logroadtest::namesIn(ready))
                for (const auto& record : base::Value::parse(logroadtest::readFile(ready + "/" + name)))
                    found.push_back(record);
            for (const auto& record :
                 base::Value::parse("[" + logroadtest::readFile(live->basePath() + "/_qrnLogsFile.txt") + "]"))
                found.push_back(record);
        } else {
            const std::string name = base::format("12000000%02d.000000", ++number);
            EarlierRun run{.sessionKey = true, .records = filler};
            if (c.kind == EarlierRunKilledByMemory)
                run.memoryIndicatorTouched = 1600000100.0;
            else
                run.exceptionReport = true;
            const size_t packetsBefore = packets().size();
            makeRun(name, run);
            resume();
            // The list is taken once, before any packet is answered, so the copies have to go out
            // together and not one after each acceptance.
            auto sent = packets();
            ASSERT_GT(sent.size(), packetsBefore);
            for (size_t i = packetsBefore; i < sent.size(); ++i) {
                for (const auto& record : parametersOf(sent[i]).value("messages", base::Value::array()))
                    found.push_back(record);
                // The body is more than the messages: the margin leaves room for the JSON around
                // them, such as the session key.
                EXPECT_LE(sent[i]->urlRequest()->HTTPBody()->size(), QRNFileManagerService::QRNMaxLogFileSize + 200);
                answer(sent[i], statusAnswer("OK"));
            }
            ASSERT_TRUE(settle());
            EXPECT_FALSE(exists(name)) << "every copy was accepted";
        }
        EXPECT_EQ(found.size(), filler.size() + 1) << "every record once";
        // The checks below go by index, so a wrong count ends this case here and lets the next one
        // run.
        if (found.size() != filler.size() + 1) continue;
        for (size_t i = 0; i < filler.size(); ++i) ASSERT_EQ(found[i].value("n", -1), static_cast<int>(i));
        EXPECT_EQ(found.back()["data"]["message"], c.last);
    }
}

// The login an earlier run makes for itself says which library sends it and the run's own mode,
// as the live session's login does.
TEST_F(QRNOldSessionsTest, AnEarlierRunsOwnLoginSendsTheLibrarysVersionAndTheRunsMode) {
    struct Case {
        const char* label;
        bool marketMode;
        const char* mode;
    } cases[] = {{"a QA-mode run", false, "QA_MODE"}, {"a market-mode run", true, "MARKET_MODE"}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = base::format("11000000%02d.000000", ++number);
        // No key, so the run has to log in for itself. The mark keeps the market-mode run from
        // being deleted before it does.
        makeRun(name, {.marketMode = c.marketMode, .forceSend = true});
        resume();
        auto session = sessionNamed(name);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(loginsOf(session).logins.size(), 1u);
        const auto& login = loginsOf(session).logins[0];
        // The recorded arguments are put into a real login request, so the check is on the body
        // the service would receive and not on the settings object.
        QRNLoginRequest request(login.email, login.password, login.settings, login.conditions, login.timestamp);
        const base::Value body = request.requestParameters().value_or(base::Value::object());
        EXPECT_EQ(body.value("library_version", base::Value::object()),
                  base::Value({{"name", "ZEV iOS Library 2.2.2 (2249)"}, {"number", 2249}}));
        EXPECT_EQ(body.value("mode", ""), c.mode);
        EXPECT_EQ(body.value("timestamp", ""), name);
    }
}

// An earlier run's packet carries its session key: to an address the current settings name over
// plain http beyond loopback it is refused on the device, and the folder waits.
TEST_F(QRNOldSessionsTest, AnEarlierRunsPacketGoesOnlyOverHttpsOrToLoopback) {
    struct Case {
        const char* server;
        bool sent;
    } cases[] = {{"http://qa.example.test", false},
                 {"http://10.0.0.8:8080", false},
                 {"https://qa.example.test", true},
                 {"http://127.0.0.1:8080", true}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        // Changes the current settings, while the run's archive still names the loopback server
        // over https. A refusal therefore shows that the current address is the one that counts.
        settings->setServerURL(std::string(c.server));
        const std::string name = base::format("10000000%02d.000000", ++number);
        makeRun(name, {.sessionKey = true});
        resume();
        // The packet is built in the refused cases as well; the refusal belongs to the request,
        // and the session has to cope with it as an answer.
        ASSERT_FALSE(packets().empty());
        auto packet = packets().back();
        EXPECT_EQ(parametersOf(packet).value("session_key", ""), "key-" + name);
        if (c.sent) {
            EXPECT_FALSE(packet->refusalErrorMessage());
            answerLastPacket("OK");
            EXPECT_FALSE(exists(name));
            continue;
        }
        // A host on a private network is refused just like a public name: over plain http loopback
        // alone is let through.
        EXPECT_EQ(packet->refusalErrorMessage().value_or("(sent)"), "BAD_ADDRESS");
        // What the network service answers such a request, without sending it.
        answer(packet, QRNMAPIResponse::refusedWithErrorMessage(QRNErrorBadAddress));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(exists(name)) << "the records wait for an address that keeps the key";
        // The copy is still in the ready folder, so a later start with another address can send it
        // without cutting it again.
        EXPECT_EQ(logroadtest::namesIn(folderOf(name) + "/ready_to_send").size(), 1u);
    }
}

}  // namespace
