// The logger controller built by a start injector: what it is given, its start road (migration
// first), shake reporting and its stop.

#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Services/Logging/QRNLogHandler.h"
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/OperationQueue.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace wiringtest;

class QRNLoggerControllerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        // The journal and the migration plan outlive a single test, so both are emptied before the
        // controller is built.
        Journal::shared().clear();
        MigrationPlan::tasks().clear();
        settings = std::make_shared<QRNInternalSettings>();
        settings->setMode(1);
    }
    void TearDown() override {
        MigrationPlan::tasks().clear();
        // Starting the controller installs a process-wide exception handler, which must not stay
        // behind for later tests.
        base::setUncaughtExceptionHandler(nullptr);
    }

    // Answers the controller as the injector built it. A null result is passed back, so the tests
    // can stop on it with an assertion.
    std::shared_ptr<QRNLoggerController> makeController() {
        auto module = std::make_shared<StandInModule<QRNModuleMarket>>();
        // The module hands out the fixture's settings object, so a change a test makes to it
        // reaches the controller.
        module->setSettings(settings);
        auto injector = di::createInjector(module);
        auto controller = injector->getObject<QRNLoggerController>();
        // The controller needs its injector set as well: tests ask it for the queue and compare it
        // with the one the factory holds.
        if (controller) controller->injector = injector;
        return controller;
    }

    qrntest::EditionStrings strings;
    std::shared_ptr<QRNInternalSettings> settings;
};

// QRN_DEBUG for the life of the object, then as it was.
class DebugLines {
public:
    // The old value is read in the initializer list, before the body overwrites it.
    explicit DebugLines(const char* value) : previous_(base::environmentVariable("QRN_DEBUG")) {
        base::setEnvironmentVariable("QRN_DEBUG", value);
    }
    // A variable that was not set is removed again and not left behind as an empty string.
    ~DebugLines() {
        if (previous_)
            base::setEnvironmentVariable("QRN_DEBUG", *previous_);
        else
            base::unsetEnvironmentVariable("QRN_DEBUG");
    }

private:
    std::optional<std::string> previous_;
};

TEST_F(QRNLoggerControllerTest, IsBuiltWithTheModuleHandlers) {
    auto controller = makeController();
    ASSERT_TRUE(controller);
    // Pairs a name with a check, so one run names all the parts that were left out and doesn't
    // stop at the first. The queue is compared by identity: asking the injector again has to give
    // the same one.
    const std::vector<std::pair<const char*, bool>> filled = {
        {"settings", controller->settings == settings},
        {"sessionHandler", controller->sessionHandler != nullptr},
        {"uiHandler", controller->uiHandler != nullptr},
        {"accelerometerHandler", controller->accelerometerHandler != nullptr},
        {"shakeGestureHandler", controller->shakeGestureHandler != nullptr},
        {"exceptionHandler", controller->exceptionHandler != nullptr},
        {"feedbackHandler", controller->feedbackHandler != nullptr},
        {"errorHandler", controller->errorHandler != nullptr},
        {"logHandler", controller->logHandler && controller->logHandler->currentSession},
        {"networkService", controller->networkService != nullptr},
        {"uploadingQueue", controller->uploadingQueue == controller->injector->getObject<base::OperationQueue>()},
        {"factory", controller->factory && controller->factory->injector() == controller->injector},
        {"migrationService", controller->migrationService != nullptr},
    };
    for (const auto& [name, ok] : filled) EXPECT_TRUE(ok) << name;

    // Uploads run one at a time. The stop test further down relies on this to keep its later
    // operations waiting.
    EXPECT_EQ(controller->uploadingQueue->maxConcurrentOperationCount(), 1);
    ASSERT_TRUE(controller->sessionUIConnector);
    // The connector has to work on the controller's own handlers; a second set would leave the
    // screens and the session out of step.
    EXPECT_EQ(controller->sessionUIConnector->uiHandler(), controller->uiHandler);
    EXPECT_EQ(controller->sessionUIConnector->sessionHandler(), controller->sessionHandler);
    // The log handler and the session handler share the live session.
    EXPECT_EQ(controller->logHandler->currentSession, controller->sessionHandler->currentSessionHandle());
}

// Compares the whole journal, so a missing step, an extra one or a changed order fails the case.
TEST_F(QRNLoggerControllerTest, StartRoad) {
    struct Task {
        const char* name;
        bool due;
        bool failing;
    };
    struct Case {
        const char* name;
        bool reportOnShake;
        std::vector<Task> tasks;
        std::vector<std::string> journal;
    };
    const std::vector<std::string> started = {"exception hook", "accelerometer on", "shake hook on", "login"};
    // In the last case "library" and "images" are due and "done" is not, so two migrate lines come
    // first. The failure of "images" doesn't keep the start from going on. With shake reporting
    // off, the accelerometer and the shake hook both stay out.
    const std::vector<Case> cases = {
        {"nothing to migrate", true, {{"old", false, false}}, started},
        {"report on shake off", false, {}, {"exception hook", "login"}},
        // Every due task runs before anything starts, failed ones included, within the start call.
        {"migration due",
         true,
         {{"library", true, false}, {"images", true, true}, {"done", false, false}},
         {"migrate library", "migrate images", "exception hook", "accelerometer on", "shake hook on", "login"}},
    };
    for (const auto& c : cases) {
        Journal::shared().clear();
        // The plan is shared, so the tasks of the case before would otherwise run again.
        MigrationPlan::tasks().clear();
        for (const auto& task : c.tasks)
            MigrationPlan::tasks().push_back(std::make_shared<FakeMigrationTask>(task.name, task.due, task.failing));
        settings->setReportOnShakeEnabled(c.reportOnShake);

        auto controller = makeController();
        ASSERT_TRUE(controller) << c.name;
        controller->start();
        // Read straight after the call returns, so a migration that was put off to later would be
        // missing here.
        EXPECT_EQ(Journal::shared().entries(), c.journal) << c.name;
        // The service no longer points back at the controller, whether a migration ran or none was
        // due.
        EXPECT_EQ(controller->migrationService->delegate(), nullptr) << c.name;
        EXPECT_TRUE(base::uncaughtExceptionHandler()) << c.name;
    }
}

TEST_F(QRNLoggerControllerTest, StartAndStopLinesObeyTheDebugSwitch) {
    struct Case {
        const char* debug;
        bool printed;
    };
    for (const Case c : {Case{"YES", true}, Case{"NO", false}}) {
        // Declared before the controller, so the switch is set while the controller is built,
        // started, stopped and destroyed.
        DebugLines debug(c.debug);
        auto controller = makeController();
        // Capturing begins after the controller is built, so the text holds what start and stop
        // print.
        testing::internal::CaptureStderr();
        controller->start();
        controller->stop();
        const std::string lines = testing::internal::GetCapturedStderr();
        // Comparing the search result with the flag covers both ways: the line must be there with
        // YES and absent with NO.
        EXPECT_EQ(lines.find("[QRN]Starting W2R\n") != std::string::npos, c.printed) << lines;
        EXPECT_EQ(lines.find("[QRN]Stoping W2R\n") != std::string::npos, c.printed) << lines;
    }
}

TEST_F(QRNLoggerControllerTest, ShakeOpensTheReportScreenOnlyWithALiveSession) {
    for (bool withSession : {true, false}) {
        Journal::shared().clear();
        auto controller = makeController();
        controller->start();
        // The session is taken away after the start, so the shake hook is already on and the
        // missing session alone can hold the screen back.
        if (!withSession)
            std::dynamic_pointer_cast<QRNBaseSessionHandler>(controller->sessionHandler)
                ->setCurrentSessionHandle(nullptr);
        auto accelerometer = std::dynamic_pointer_cast<RecordingAccelerometer>(controller->accelerometerHandler);
        ASSERT_TRUE(accelerometer);
        accelerometer->shake();
        EXPECT_EQ(Journal::shared().count("report problem screen"), withSession ? 1u : 0u) << withSession;
    }
}

TEST_F(QRNLoggerControllerTest, StopCancelsWaitingUploadsAndTheNetwork) {
    auto controller = makeController();
    controller->start();
    // Drops the lines of the start, so the comparison at the end sees those of the stop.
    Journal::shared().clear();

    // One latch tells the test that the first upload is running, the other keeps it running until
    // the stop has returned.
    std::latch running(1);
    std::latch release(1);
    // Written on the queue's thread and read by the test, hence atomic.
    std::atomic<bool> firstCancelled{false};
    std::atomic<int> laterRuns{0};
    auto first = std::make_shared<base::BlockOperation>([&](base::Operation& operation) {
        running.count_down();
        release.wait();
        firstCancelled = operation.isCancelled();
    });
    controller->uploadingQueue->addOperation(first);
    // With one operation at a time these two have to wait behind the first, which is still held.
    for (int i = 0; i < 2; ++i) controller->uploadingQueue->addOperation([&] { ++laterRuns; });
    // Without this wait the stop could cancel the first operation before it began, and its block
    // would have nothing to report.
    running.wait();

    // The first upload can't finish before the release below, so a stop that waited for it would
    // hang here.
    controller->stop();
    release.count_down();
    // The blocks hold references to the locals of this test, so they must be done before it reads
    // the results and returns.
    controller->uploadingQueue->waitUntilAllOperationsAreFinished();

    // The running upload runs to its end, marked cancelled; the waiting ones never start.
    EXPECT_TRUE(firstCancelled);
    EXPECT_EQ(laterRuns, 0);
    EXPECT_EQ(Journal::shared().entries(), (std::vector<std::string>{"network cancelled", "memory indicator cleared"}));
}

}  // namespace
