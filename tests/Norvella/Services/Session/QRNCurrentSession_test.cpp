// The live session: what it writes into its folder, when it cuts a copy for sending (weights, the
// file cap and the force-send indicator), the flush, the memory-warning indicator through the
// app's life cycle, the crash mark, the login it sends, the background task around uploads and
// records that arrive from other threads.

#include "Norvella/Model/Conditions/QRNConditionObject.h"
#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qrn;
using namespace logroadtest;

// Counts the pushes the session asks for.
class RecordingUploader : public QRNLogFilesUploader {
public:
    using QRNLogFilesUploader::QRNLogFilesUploader;
    // Nothing is sent and nothing is deleted here, so each copy that was cut stays in the ready
    // folder and the number of copies can be compared with this count.
    void pushData() override { ++pushes; }
    bool pushUnderWay() const override { return underWay.load(); }
    int pushes = 0;
    std::atomic<bool> underWay{false};
};

class SessionModule : public LogRoadModule {
public:
    using LogRoadModule::LogRoadModule;
    // The usual bindings are made first and the recording uploader is bound on top of them. The
    // fixture's uploader() depends on this binding: its cast to RecordingUploader throws
    // std::bad_cast for a different class.
    void configure() override {
        LogRoadModule::configure();
        bindClassToClass<RecordingUploader, QRNLogFilesUploader>();
    }
};

class RecordingSessionDelegate : public base::Object, public QRNCurrentSessionDelegate {
public:
    void failedToLoginWithError(QRNCurrentSession&, const base::ErrorPtr& error) override { failures.push_back(error); }
    void didReceiveSessionDescriptor(QRNCurrentSession&, const std::shared_ptr<QRNSessionDescriptor>& d) override {
        descriptors.push_back(d);
    }
    std::vector<base::ErrorPtr> failures;
    std::vector<std::shared_ptr<QRNSessionDescriptor>> descriptors;
};

// The type is the same for each record, so between two records with the same message a difference
// in weight comes from the level.
std::shared_ptr<QRNLogObject> record(QRNInternalLogLevel level, const std::string& message = "line") {
    return std::make_shared<QRNLogObject>(level, QRNLogTypeDebug, message, std::nullopt, nullptr);
}
std::shared_ptr<QRNIssue> issue(QRNIssue::Attachments attachments = {}) {
    return std::make_shared<QRNIssue>(nullptr, "it broke", QRNIssueTypeProblem, std::move(attachments));
}
std::shared_ptr<QRNConditionObject> condition() {
    return std::make_shared<QRNConditionObject>(base::Value{{"battery", {{"level", "50%"}}}}, std::nullopt);
}

// Tests drive the session with makeSession(), log() and the virtual clock, then read the result
// back from the session's folder through logged(), cut() and indicator(). Timers follow the
// virtual clock, so a delay of ten minutes costs no real time.
class QRNCurrentSessionTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override { base::setEnvironmentVariable("QRN_DEBUG", "NO"); }
    // Members are destroyed in reverse order of declaration, which would take the delegate away
    // before the session pointer. The reset lets go of the session first.
    void TearDown() override { session.reset(); }

    // A live session of the mode: QA (automatic sending) or market (only on an issue, crash or flush).
    void makeSession(bool market) {
        // Settings, module and injector are built anew on each call, so a test can loop over modes
        // without carrying a weight over. The folder is named after the clock, so the clock must
        // move between two calls for the second session to get a folder of its own.
        settings = std::make_shared<QRNInternalSettings>();
        settings->setPushLogOnlyOnIssueOrCrash(market);
        settings->setApplicationId(std::string("0123456789abcdef"));
        module = std::make_shared<SessionModule>(settings);
        injector = di::createInjector(module);
        session = injector->getObject<QRNCurrentSession>();
        ASSERT_TRUE(session);
        session->setDelegate(delegate);
    }

    RecordingUploader& uploader() { return dynamic_cast<RecordingUploader&>(*session->logFilesUploader); }
    std::string pathFor(const std::string& name) const { return session->basePath() + "/" + name; }
    std::string readyFolder() const { return pathFor("ready_to_send"); }
    // The records of the current log.
    base::Value logged() const { return base::Value::parse("[" + readFile(pathFor("_qrnLogsFile.txt")) + "]"); }
    // The records of every copy cut for sending, in order.
    base::Value cut() const {
        // A copy is a complete JSON array, unlike the running log, whose comma-joined records get
        // their brackets in logged(). The items are flattened, so cut()[0] is the first record of
        // the first copy.
        base::Value all = base::Value::array();
        for (const auto& name : namesIn(readyFolder()))
            for (const auto& item : base::Value::parse(readFile(readyFolder() + "/" + name))) all.push_back(item);
        return all;
    }
    bool indicator(const char* name) const { return fileExists(pathFor(name)); }

    // Records are a moment apart, as they are in a running app.
    void log(const std::shared_ptr<QRNDataObject>& object) {
        session->logObject(object);
        // A second cut within one tick is put off until the clock moves. With this step each
        // record can get a copy of its own, and copies can be counted against pushes.
        clock.advance(0.001);
    }

    base::VirtualClock clock{1700000000.0};
    std::shared_ptr<QRNInternalSettings> settings;
    std::shared_ptr<SessionModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNCurrentSession> session;
    std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST_F(QRNCurrentSessionTest, AwakeningMakesTheFolderTheIndicatorAndAnUploaderForTheMode) {
    for (bool market : {false, true}) {
        makeSession(market);
        // The first pass ends by moving the clock one second, so the second session starts at
        // 1700000001 and has its own folder.
        const std::string name = market ? "1700000001.000000" : "1700000000.000000";
        EXPECT_EQ(session->timestampId(), name);
        EXPECT_EQ(session->basePath(), base::format("%@/Library/Norvella/%@", home.path(), name));
        EXPECT_TRUE(fileExists(pathFor("_qrnLogsFile.txt")));
        EXPECT_TRUE(indicator("memoryIndicator.indicator"));
        EXPECT_EQ(session->logFilesUploader->autoSending(), !market);
        EXPECT_EQ(session->minimalLogLevel(), 0);
        // Weight cannot cause a push until startSessionHandle() has run, and it has not been
        // called here.
        EXPECT_EQ(session->logsWeightTreshold(), QRNCurrentSession::UnreachableWeightThreshold);
        auto crash = std::dynamic_pointer_cast<RecordingCrashController>(session->crashController);
        ASSERT_TRUE(crash);
        EXPECT_EQ(crash->reportDirectory(), session->basePath());
        session.reset();
        clock.advance(1);
    }
}

// The cases share one session, and the expected size runs on through them: 1, 1, 2, 3, 4, 5, 6.
// This works because the handle is not started: the issue's weight cuts nothing and the log keeps
// growing.
TEST_F(QRNCurrentSessionTest, MinimalLevelDropsOnlyLowerLogRecords) {
    makeSession(false);
    struct Case {
        std::int32_t minimal;
        std::shared_ptr<QRNDataObject> object;
        bool written;
    } cases[] = {
        {QRNInternalLogLevelWarning, record(QRNInternalLogLevelWarning), true},
        {QRNInternalLogLevelWarning, record(QRNInternalLogLevelInfo), false},
        {QRNInternalLogLevelWarning, record(QRNInternalLogLevelFatal), true},
        {QRNInternalLogLevelFatal, issue(), true},
        {QRNInternalLogLevelFatal, condition(), true},
        {QRNInternalLogLevelVerbose, record(QRNInternalLogLevelVerbose), true},
        // Compared as unsigned: a negative level is above every other.
        {QRNInternalLogLevelFatal, record(static_cast<QRNInternalLogLevel>(-1)), true},
    };
    size_t expected = 0;
    for (const auto& c : cases) {
        session->setMinimalLogLevel(c.minimal);
        log(c.object);
        if (c.written) ++expected;
        EXPECT_EQ(logged().size(), expected) << c.object->description();
    }
}

// The table fixes the weights. 25 Info records make 50, so one weighs 2; the 17th Warning passes
// 50, so one weighs 3 (48 after 16, 51 after 17); three issues make 153, so one weighs 51 and
// passes the limit alone. The Big record counts as Info: 31 times 2 is 62.
TEST_F(QRNCurrentSessionTest, WeightCapAndForceSendDecideWhenACopyIsCut) {
    enum Kind { Verbose, Info, Warning, Issue, Big, Flush };
    struct Step {
        Kind kind;
        int times;
    };
    struct Case {
        const char* name;
        bool market;
        // Whether startSessionHandle() is called, which brings the weight threshold down from its
        // unreachable start value.
        bool started;
        std::vector<Step> steps;
        int pushes;
        double weightAfter;
        // Copies cut, when not one per push.
        std::optional<int> copies = std::nullopt;
    } cases[] = {
        {"QA: a weight of exactly 50 waits", false, true, {{Info, 25}}, 0, 50},
        {"QA: the record past 50 pushes", false, true, {{Info, 25}, {Verbose, 1}}, 1, 0},
        {"QA: one issue alone passes 50", false, true, {{Issue, 1}}, 1, 0},
        {"QA: weight restarts after a push", false, true, {{Warning, 17}, {Warning, 17}, {Info, 1}}, 2, 2},
        {"QA before the handle starts: weight never pushes", false, false, {{Issue, 3}}, 0, 153},
        {"QA before the handle starts: the file cap pushes", false, false, {{Big, 1}}, 1, 0},
        {"QA: the file cap pushes below the weight", false, true, {{Big, 1}}, 1, 0},
        // The big record cuts the log before it: the copy waits for an issue, a crash or a flush.
        {"market: weight and size never push", true, true, {{Info, 30}, {Big, 1}}, 0, 62, 1},
        {"market: the issue and every record after it push", true, true, {{Info, 2}, {Issue, 1}, {Info, 3}}, 4, 0},
        {"market: so even before the handle starts", true, false, {{Issue, 1}, {Verbose, 1}}, 2, 0},
        {"market: a flush, then every record pushes", true, true, {{Info, 1}, {Flush, 1}, {Info, 2}}, 3, 0},
        {"market: a flush of an empty log does nothing", true, true, {{Flush, 1}, {Info, 2}}, 0, 4},
    };
    // The message alone is as long as the cap, so the record with its JSON around it is over the
    // cap whatever the log held before.
    const std::string bigText(QRNFileManagerService::QRNMaxLogFileSize, 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeSession(c.market);
        if (c.started) session->startSessionHandle();
        int records = 0;
        for (const auto& step : c.steps) {
            for (int i = 0; i < step.times; ++i) {
                switch (step.kind) {
                    case Verbose: log(record(QRNInternalLogLevelVerbose)); break;
                    case Info: log(record(QRNInternalLogLevelInfo)); break;
                    case Warning: log(record(QRNInternalLogLevelWarning)); break;
                    case Issue: log(issue()); break;
                    case Big: log(record(QRNInternalLogLevelInfo, bigText)); break;
                    case Flush:
                        session->flushData();
                        clock.advance(0.001);
                        // A flush of an empty log writes no marker. The count is of records so
                        // far, not of those now in the log; the two agree because the table
                        // flushes either first or right after an Info record that is still uncut.
                        if (records) ++records;  // the flush marker
                        continue;
                }
                ++records;
            }
        }
        EXPECT_EQ(uploader().pushes, c.pushes);
        EXPECT_EQ(session->currentSessionLogsWeight(), c.weightAfter);
        // In market mode a copy can be cut without a push: the Big record cuts the 30 before it
        // and stays in the log itself, which gives one copy and no push.
        EXPECT_EQ(namesIn(readyFolder()).size(), static_cast<size_t>(c.copies.value_or(c.pushes)))
            << "one new copy per push";
        EXPECT_EQ(cut().size() + logged().size(), static_cast<size_t>(records)) << "nothing lost, nothing twice";
        session.reset();
    }
}

TEST_F(QRNCurrentSessionTest, FlushLogsItsMarkerMarksTheSessionAndPushes) {
    makeSession(false);
    session->flushData();
    EXPECT_FALSE(indicator("forceSend.indicator")) << "an empty log is left as it is";
    EXPECT_EQ(uploader().pushes, 0);

    log(record(QRNInternalLogLevelInfo, "before the flush"));
    session->flushData();
    // The indicator outlasts the copy it was made for: in market mode it makes the records after
    // the flush push as well.
    EXPECT_TRUE(indicator("forceSend.indicator"));
    EXPECT_EQ(uploader().pushes, 1);
    EXPECT_EQ(session->currentSessionLogsWeight(), 0);
    auto copy = cut();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1]["group"], "CONDITION");
    EXPECT_EQ(copy[1]["data"], (base::Value{{"custom", {{"norvella", "flush"}}}}));
    EXPECT_EQ(logged().size(), 0u);
}

TEST_F(QRNCurrentSessionTest, CutsWithinOneTickOfTheClockKeepEveryRecord) {
    makeSession(true);
    // logObject() is called directly, since log() would move the clock. The issue marks the
    // session for sending, so the records after it ask for cuts too, but the first cut has used up
    // this tick and they stay in the log.
    session->logObject(issue());
    for (int i = 0; i < 3; ++i) session->logObject(record(QRNInternalLogLevelInfo, base::format("r%d", i)));
    EXPECT_EQ(namesIn(readyFolder()).size(), 1u) << "the clock stood still: one copy so far";
    // The next tick cuts the three waiting records together, without a new record to set it off.
    clock.advance(0.001);
    EXPECT_EQ(namesIn(readyFolder()).size(), 2u);
    auto copy = cut();
    ASSERT_EQ(copy.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy[i + 1]["data"]["message"], base::format("r%d", i));
    // One push for each copy is the least; a further push for a record that had to wait is
    // allowed.
    EXPECT_GE(uploader().pushes, 2);
}

// Records met by a push wait in the log and are cut when its end reaches the main thread, however
// that end and the records interleave: none stays behind and none is cut twice.
TEST_F(QRNCurrentSessionTest, RecordsMetByAPushAreCutAtItsEndAndNoneStaysBehind) {
    // The issue logged below marks the session, so in market mode a later record is cut and pushed
    // at once unless a push is under way.
    makeSession(true);
    auto& uploads = *session->logFilesUploader;
    // The end as the upload queue reports it: from its own thread, queued for the main thread.
    auto reportEndFromTheQueue = [&] { std::thread([&] { session->logFilesUploaderBecameIdle(uploads); }).join(); };
    size_t records = 0;
    auto logLine = [&](const char* text) {
        log(record(QRNInternalLogLevelInfo, text));
        ++records;
    };
    log(issue());
    ++records;
    ASSERT_EQ(namesIn(readyFolder()).size(), 1u);
    ASSERT_EQ(uploader().pushes, 1);

    // The end reported while the records wait: one copy of them all, and one push.
    uploader().underWay = true;
    for (const char* text : {"met 1", "met 2", "met 3"}) logLine(text);
    // As the log would be had they been cut: no record after them, so no flush marker.
    session->flushData();
    // Moves past the tick, so that a cut merely put off by the clock would show up in the next two
    // checks.
    clock.advance(0.001);
    EXPECT_EQ(namesIn(readyFolder()).size(), 1u);
    EXPECT_EQ(uploader().pushes, 1);
    uploader().underWay = false;
    // The helper joins its thread, but that thread has just posted the report. The session acts on
    // it when the main loop runs.
    reportEndFromTheQueue();
    EXPECT_EQ(namesIn(readyFolder()).size(), 1u) << "the report waits for the main thread";
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_EQ(namesIn(readyFolder()).size(), 2u);
    EXPECT_EQ(uploader().pushes, 2);
    EXPECT_EQ(logged().size(), 0u);

    // The push ends, and a record comes before the report does: that record finds no push and
    // cuts the waiting one with it; the late report finds nothing left.
    uploader().underWay = true;
    logLine("before the end");
    uploader().underWay = false;
    // This report is posted but has not run when the next record arrives. The flag is already
    // down, so that record cuts both lines at once.
    reportEndFromTheQueue();
    logLine("after the end");
    EXPECT_EQ(namesIn(readyFolder()).size(), 3u);
    EXPECT_EQ(uploader().pushes, 3);
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_EQ(namesIn(readyFolder()).size(), 3u);
    EXPECT_EQ(uploader().pushes, 3);

    // A new push is under way when the last one's report arrives: the records wait for its end.
    uploader().underWay = true;
    logLine("met by two pushes");
    // The report belongs to a push that is over while the flag is up again. The session goes by
    // the flag at the time the report runs, so nothing is cut yet.
    reportEndFromTheQueue();
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_EQ(namesIn(readyFolder()).size(), 3u);
    uploader().underWay = false;
    reportEndFromTheQueue();
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_EQ(namesIn(readyFolder()).size(), 4u);
    EXPECT_EQ(uploader().pushes, 4);

    EXPECT_EQ(logged().size(), 0u);
    // The four copies hold 1, 3, 2 and 1 records: the issue, the three met lines, the pair around
    // the late report and the last line, seven in all.
    EXPECT_EQ(cut().size(), records) << "every record once";
}

// Waiting records never grow the log past a packet's size: the copy of a larger log would keep
// only its newest records.
TEST_F(QRNCurrentSessionTest, RecordsWaitingForAPushAreCutBeforeTheyPassAPacketsSize) {
    makeSession(true);
    log(issue());
    uploader().underWay = true;
    // Two such records fit under the cap together with their JSON. Three do not: their messages
    // alone come to the cap, less the rounding of the division, and the JSON around them takes the
    // log over it.
    const std::string third(QRNFileManagerService::QRNMaxLogFileSize / 3, 'x');
    for (int i = 0; i < 3; ++i) log(record(QRNInternalLogLevelInfo, third));
    // The size rule goes before the waiting: the first two are cut together although a push is
    // under way, and the third starts a new log.
    EXPECT_EQ(namesIn(readyFolder()).size(), 2u) << "the third record would have passed the size";
    EXPECT_EQ(logged().size(), 1u);
    uploader().underWay = false;
    // Called on the main thread, the report takes effect at once, so the folder can be read
    // without running the main loop.
    session->logFilesUploaderBecameIdle(*session->logFilesUploader);
    const auto names = namesIn(readyFolder());
    ASSERT_EQ(names.size(), 3u);
    // The records and their commas may fill the cap; the two bytes on top are the brackets of the
    // array.
    for (const auto& name : names)
        EXPECT_LE(readFile(readyFolder() + "/" + name).size(), QRNFileManagerService::QRNMaxLogFileSize + 2) << name;
    EXPECT_EQ(cut().size(), 4u);
    EXPECT_EQ(logged().size(), 0u);
}

// Copies cut while the run had no key (a push without one sends nothing and sets no timer) go out
// as soon as a login brings one, not once new records pass the weight.
TEST_F(QRNCurrentSessionTest, CopiesThatWaitedForAKeyArePushedWhenALoginBringsOne) {
    struct Case {
        const char* label;
        bool market;
        bool marked;  // an issue, a crash or a flush marked the session for sending
        bool copyWaits;
        int pushes;
    } cases[] = {
        {"QA: a copy waits", false, false, true, 1},
        {"QA: nothing waits", false, false, false, 0},
        {"market, unmarked: the copy waits for an issue", true, false, true, 0},
        {"market, marked", true, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        makeSession(c.market);
        if (c.copyWaits) {
            // Written through the file service, past the session, so the copy exists without a
            // push having been asked for.
            session->fileManagerService->appendData(R"({"n":1})");
            session->fileManagerService->prepareFileForSending();
        }
        if (c.marked) session->fileManagerService->createForceSendIndicator();
        ASSERT_EQ(uploader().pushes, 0);
        // The login's answer, as the session handler passes it on.
        auto descriptor = std::make_shared<QRNSessionDescriptor>();
        descriptor->sessionKey = "key";
        // The key comes first, because a push without one would send nothing. The two calls
        // together must lead to at most one push, although both belong to the same login.
        session->sessionDescriptorAvailable(descriptor);
        session->startSessionHandle();
        EXPECT_EQ(uploader().pushes, c.pushes);
        EXPECT_EQ(namesIn(readyFolder()).size(), c.copyWaits ? 1u : 0u);
        session.reset();
        clock.advance(1);
    }
}

TEST_F(QRNCurrentSessionTest, AnIssueMovesItsAttachmentsIntoTheFolderAndArchivesThemByItsId) {
    makeSession(true);
    const std::string composer = home.pathFor("Library/Caches/composer");
    base::FileManager::defaultManager()->createDirectoryAtPath(composer, true);
    auto shot = std::make_shared<QRNScreenshotAttachment>(composer, "b.png", "o.png", QRNRect{}, "t.png", "m.png",
                                                          "shot", QRNSize{1, 1});
    for (const auto& name : shot->files()) writeFile(composer + "/" + name, name);
    auto reported = issue({shot});
    log(reported);

    for (const auto& name : shot->files()) {
        EXPECT_TRUE(fileExists(pathFor(name))) << name;
        EXPECT_FALSE(fileExists(composer + "/" + name)) << name;
    }
    EXPECT_EQ(shot->baseDirectory(), session->basePath());
    // The archive is named by the issue's id, which also stands in the logged record, so the
    // attachments can be matched to their issue later.
    auto archived = session->fileManagerService->unarchiveObjectsFromFile(reported->issueId());
    ASSERT_TRUE(archived);
    ASSERT_EQ(archived->size(), 1u);
    auto back = std::dynamic_pointer_cast<QRNScreenshotAttachment>((*archived)[0]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->merged(), "m.png");
    EXPECT_TRUE(indicator("forceSend.indicator"));

    auto copy = cut();
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0]["data"]["issue_id"], reported->issueId());
    EXPECT_EQ(copy[0]["data"]["num_attachments"], 1);
}

TEST_F(QRNCurrentSessionTest, MemoryIndicatorFollowsTheAppsLifeCycle) {
    for (bool market : {false, true}) {
        SCOPED_TRACE(market ? "market" : "QA");
        makeSession(market);
        const std::string path = pathFor("memoryIndicator.indicator");
        // The date is set far back first, so the check below passes only if the session has
        // touched the file since.
        base::FileManager::defaultManager()->setModificationDate(path, 1600000000.0);
        clock.advance(2.0);
        auto attributes = base::FileManager::defaultManager()->attributesOfItemAtPath(path);
        ASSERT_TRUE(attributes);
        EXPECT_NEAR(attributes->modificationDate, clock.wallNow(), 0.01) << "touched every 2 s";

        // A later start reads an indicator that was left behind as a run killed in the foreground.
        // It is therefore removed on entering the background, made again on return, and removed
        // once more when the app terminates in an orderly way.
        base::Application::shared().enterBackground();
        EXPECT_FALSE(fileExists(path));
        // No record was logged, so neither weight nor the file cap can account for the push in QA
        // mode.
        EXPECT_EQ(uploader().pushes, market ? 0 : 1) << "entering the background pushes in QA mode only";
        base::Application::shared().enterForeground();
        EXPECT_TRUE(fileExists(path));
        base::Application::shared().becomeActive();
        base::NotificationCenter::defaultCenter().post(base::ApplicationWillTerminateNotification);
        EXPECT_FALSE(fileExists(path));
        session.reset();
    }
}

TEST_F(QRNCurrentSessionTest, AnUncaughtExceptionMarksTheSessionForSendingBeforeItIsRecorded) {
    makeSession(true);
    session->applicationCrahsedWithHighLevelException(base::Exception("NSRangeException", "index 3 beyond bounds"));
    EXPECT_TRUE(indicator("forceSend.indicator"));
    // Left in place, the indicator would also speak for a memory kill when a later start examines
    // the folder, besides the crash that really ended the run.
    EXPECT_FALSE(indicator("memoryIndicator.indicator"));
    auto crash = std::dynamic_pointer_cast<RecordingCrashController>(session->crashController);
    EXPECT_EQ(crash->exceptions, std::vector<std::string>{"NSRangeException"});
}

TEST_F(QRNCurrentSessionTest, TheRunArchivesItsStartAndLogsInWithIt) {
    makeSession(true);
    const base::Value conditions = {{"screen", {{"width", 320}}}};
    session->initializeSessionWithInitialConditions(conditions);
    EXPECT_EQ(std::dynamic_pointer_cast<RecordingCrashController>(session->crashController)->reportingTurnedOn, 1);
    // A later start treats this run by what it archived about itself, so the archive must give
    // back the run's own application id and mode.
    auto archived = session->unArchiveSettings();
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->applicationId(), "0123456789abcdef");
    EXPECT_TRUE(archived->pushLogOnlyOnIssueOrCrash());

    session->runSessionWithUserEmail("tester@example.com", "secret");
    auto auth = std::dynamic_pointer_cast<RecordingAuthenticationService>(session->authenticationService);
    ASSERT_EQ(auth->logins.size(), 1u);
    EXPECT_EQ(auth->logins[0].email, "tester@example.com");
    EXPECT_EQ(auth->logins[0].timestamp, "1700000000.000000");
    EXPECT_EQ(auth->logins[0].conditions, conditions);
    EXPECT_EQ(session->loggedInUserEmail(), "tester@example.com");

    auto descriptor = std::make_shared<QRNSessionDescriptor>();
    descriptor->sessionKey = "key-7";
    session->sessionDescriptorAvailable(descriptor);
    // The key is saved in the session's folder, where a later start can pick it up and send what
    // is left without a new login.
    EXPECT_EQ(session->fileManagerService->restoredSessionKey(), "key-7");
    ASSERT_EQ(delegate->descriptors.size(), 1u);

    session->loginFailedWithError(norvellaErrorWithMessage("BAD_CREDENTIALS"));
    EXPECT_FALSE(session->loggedInUserEmail());
    EXPECT_EQ(delegate->failures.size(), 1u);
}

// A login that failed for a passing reason is sent again: 60 s, doubling, at most 10 minutes.
TEST_F(QRNCurrentSessionTest, ALoginThatFailedForAPassingReasonIsTriedAgainOnAGrowingDelay) {
    // The error name is the same as in the answered BAD_ADDRESS case below. The connection-failed
    // flag is the one difference, and it decides that the login is tried again.
    auto noAnswer = [] {
        base::Value info = norvellaErrorWithMessage("BAD_ADDRESS")->userInfo();
        info[QRNConnectionFailedKey] = true;
        return std::make_shared<base::Error>(QRNErrorDomain, 0, std::move(info));
    };
    auto keyless = std::make_shared<QRNSessionDescriptor>();  // {"status":"OK","session_key":7}
    struct Case {
        const char* label;
        std::function<void(QRNCurrentSession&)> fail;
        bool retried;
    } cases[] = {
        {"time-out", [&](QRNCurrentSession& s) { s.loginFailedWithError(noAnswer()); }, true},
        {"HTTP 5xx",
         [](QRNCurrentSession& s) { s.loginFailedWithError(norvellaErrorWithMessage("INTERNAL_SERVER_ERROR")); }, true},
        {"key of the wrong type", [&](QRNCurrentSession& s) { s.sessionDescriptorAvailable(keyless); }, true},
        {"offline", [](QRNCurrentSession& s) { s.loginFailedWithError(norvellaErrorWithMessage("NO_CONNECTION")); },
         true},
        {"BAD_CREDENTIALS",
         [](QRNCurrentSession& s) { s.loginFailedWithError(norvellaErrorWithMessage("BAD_CREDENTIALS")); }, false},
        {"BAD_ADDRESS answered",
         [](QRNCurrentSession& s) { s.loginFailedWithError(norvellaErrorWithMessage("BAD_ADDRESS")); }, false},
    };
    for (bool market : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (market ? ", market mode" : ", QA mode"));
            makeSession(market);
            auto auth = std::dynamic_pointer_cast<RecordingAuthenticationService>(session->authenticationService);
            session->runSessionWithUserEmail("tester@example.com", "secret");
            ASSERT_EQ(auth->logins.size(), 1u);
            if (!c.retried) {
                c.fail(*session);
                EXPECT_FALSE(session->loginRetryDelay());
                // The longest delay passes without another login, so no retry was set at all.
                clock.advance(QRNCurrentSession::LoginRetryMaxDelay);
                EXPECT_EQ(auth->logins.size(), 1u);
                continue;
            }
            // 60 doubles to 120, 240 and 480; the next would be 960 and is held at 600, where it
            // stays.
            const double delays[] = {60, 120, 240, 480, 600, 600};
            for (size_t i = 0; i < std::size(delays); ++i) {
                c.fail(*session);
                ASSERT_EQ(session->loginRetryDelay(), delays[i]);
                // The clock stops one second short and then goes the last second, which shows the
                // retry at its time and not before. On the first round that is one login after 59
                // seconds and two after 60.
                clock.advance(delays[i] - 1);
                EXPECT_EQ(auth->logins.size(), i + 1) << "not before its time";
                clock.advance(1);
                ASSERT_EQ(auth->logins.size(), i + 2);
                EXPECT_EQ(auth->logins.back().email, "tester@example.com");
                EXPECT_EQ(auth->logins.back().password, "secret");
            }
            // A key ends the retries, and the next failure starts at a minute again.
            auto descriptor = std::make_shared<QRNSessionDescriptor>();
            descriptor->sessionKey = "key-1";
            session->sessionDescriptorAvailable(descriptor);
            EXPECT_FALSE(session->loginRetryDelay());
            // The failures before had taken the delay to 600. After a key the same failure gives
            // 60, so the key resets the doubling.
            c.fail(*session);
            EXPECT_EQ(session->loginRetryDelay(), 60.0);
        }
    }
}

TEST_F(QRNCurrentSessionTest, OneBackgroundTaskIsHeldWhileTheUploaderUploads) {
    makeSession(true);
    // The application object is shared across the process, so tasks are counted from this value
    // and not from zero.
    const size_t before = base::Application::shared().backgroundTaskCount();
    auto& uploads = *session->logFilesUploader;
    std::atomic<bool> announced{false};
    // The start is announced twice from another thread. The second announcement must not open
    // another task, or one would be left over after the single finish below.
    std::thread queue([&] {
        session->logFilesUploaderWillBeginUploadingData(uploads);
        session->logFilesUploaderWillBeginUploadingData(uploads);
        announced = true;
    });
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return announced.load(); }));
    queue.join();
    // The announcements reach the main thread queued, without the queue waiting for them.
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_NE(session->backgroundTaskId(), base::InvalidBackgroundTask);
    EXPECT_EQ(base::Application::shared().backgroundTaskCount(), before + 1);
    // One finish ends the task although two starts were announced: starts are not counted against
    // finishes.
    session->logFilesUploaderDidFinishUploadingData(uploads);
    EXPECT_EQ(session->backgroundTaskId(), base::InvalidBackgroundTask);
    EXPECT_EQ(base::Application::shared().backgroundTaskCount(), before);
}

TEST_F(QRNCurrentSessionTest, RecordsFromAnotherThreadArriveInTheirOrder) {
    // The handle stays unstarted on purpose: 50 Info records weigh 100, which would otherwise push
    // and empty the log on the way.
    makeSession(false);
    std::thread producer([&] {
        for (int i = 0; i < 50; ++i) session->logObject(record(QRNInternalLogLevelInfo, base::format("m%d", i)));
    });
    // The thread can end before the main loop runs, so logObject() does not wait for the main
    // thread; the records are queued and reach the log in the loop below.
    producer.join();
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return logged().size() == 50; }));
    auto records = logged();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(records[i]["data"]["message"], base::format("m%d", i));
}

}  // namespace
