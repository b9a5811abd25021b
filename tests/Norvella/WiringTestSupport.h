#pragma once
// Stand-ins for the SDK's wiring tests: a live session that keeps what it is given, handlers that
// note what is asked of them in one journal, modules that bind them over the real ones, and a
// default module whose start modules are those.

#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Migration/QRNMigrationService.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"
#include "Norvella/Services/Session/QRNBaseSessionHandler.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/Services/Shake/QRNShakeGestureHandler.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackViewController.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wiringtest {

// What the stand-ins were asked, in order, across all of them.
class Journal {
public:
    static Journal& shared() {
        static Journal journal;
        return journal;
    }
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    size_t count(const std::string& entry) const {
        auto all = entries();
        return static_cast<size_t>(std::count(all.begin(), all.end(), entry));
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

inline void note(std::string entry) { Journal::shared().add(std::move(entry)); }

// Keeps every record, and what the mode's flags were when the injector built it.
class RecordingSession : public qrn::QRNCurrentSession {
public:
    static di::Requirements injectionRequires() { return {di::property("settings", &RecordingSession::settings)}; }
    void awakeFromInjection() {
        if (!settings) return;
        pushLogOnlyOnIssueOrCrashAtStart = settings->pushLogOnlyOnIssueOrCrash();
        symbolicationStrategyAtStart = settings->crashReporterSymbolicationStrategy();
    }

    void logObject(std::shared_ptr<qrn::QRNDataObject> object) override {
        std::lock_guard lock(mutex_);
        objects_.push_back(std::move(object));
    }
    void flushData() override { note("flush"); }
    void clearMemoryWarningIndicator() override { note("memory indicator cleared"); }
    void applicationCrahsedWithHighLevelException(const base::Exception& exception) override {
        note("crashed: " + exception.name());
    }

    std::vector<std::shared_ptr<qrn::QRNDataObject>> objects() const {
        std::lock_guard lock(mutex_);
        return objects_;
    }
    std::vector<std::shared_ptr<qrn::QRNLogObject>> logRecords() const {
        std::vector<std::shared_ptr<qrn::QRNLogObject>> records;
        for (const auto& object : objects())
            if (auto record = std::dynamic_pointer_cast<qrn::QRNLogObject>(object)) records.push_back(record);
        return records;
    }
    // The records of that message.
    std::vector<std::shared_ptr<qrn::QRNLogObject>> recordsWithMessage(const std::string& message) const {
        std::vector<std::shared_ptr<qrn::QRNLogObject>> found;
        for (const auto& record : logRecords())
            if (record->logMessage() == message) found.push_back(record);
        return found;
    }

    std::shared_ptr<qrn::QRNPrivateSetting> settings;
    std::optional<bool> pushLogOnlyOnIssueOrCrashAtStart;
    std::optional<unsigned long long> symbolicationStrategyAtStart;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<qrn::QRNDataObject>> objects_;
};

class RecordingSessionHandler : public qrn::QRNBaseSessionHandler {
public:
    void attemptToLogin() override { note("login"); }
};

class RecordingUIHandler : public qrn::QRNHeadlessUIHandler {
public:
    void showReportProblemScreen() override { note("report problem screen"); }
    void showReportFeedbackScreen() override { note("report feedback screen"); }
    void showReportBugScreen() override { note("report bug screen"); }
};

class RecordingExceptionHandler : public qrn::QRNExceptionHandler {
public:
    void handleExceptionWithName(const std::optional<std::string>& name, const std::optional<std::string>& reason,
                                 std::shared_ptr<qrn::QRNDebugInfo> debugInfo) override {
        lastName = name;
        lastReason = reason;
        lastDebugInfo = std::move(debugInfo);
        note("exception: " + name.value_or("(null)"));
    }
    void setUncaughtExceptionHandler() override {
        note("exception hook");
        QRNExceptionHandler::setUncaughtExceptionHandler();
    }

    std::optional<std::string> lastName;
    std::optional<std::string> lastReason;
    std::shared_ptr<qrn::QRNDebugInfo> lastDebugInfo;
};

class RecordingAccelerometer : public qrn::QRNSilentAccelerometerHandler {
public:
    void turnOnAccelerometer() override { note("accelerometer on"); }
    void shake() {
        if (auto listener = delegate()) listener->accelerometerHandlerReceivedShakeEvent(*this);
    }
};

class RecordingShakeGesture : public qrn::QRNShakeGestureHandler {
public:
    void turnOnShakeGestureToReportProblem() override { note("shake hook on"); }
};

class RecordingNetworkService : public qrn::QRNNetworkService {
public:
    void cancel() override { note("network cancelled"); }
};

// An SDK window may be set as shown; shown controllers are kept. With `presenting` on, a shown
// controller really goes into a window above the app (and a dismissal hides it), so that tests can
// tap it and render it. With `overlay` on as well, that window is the SDK's own overlay, with its
// animations, and a pad's jump-in screens sit in the small window as on a device.
class RecordingWindowManager : public qrn::QRNWindowManager {
public:
    bool isWindowDisplayed() const override { return displayed; }
    void showControllerWithJumpInAnimation(base::ObjectPtr controller) override {
        shown.push_back(std::dynamic_pointer_cast<qrn::QRNFeedbackViewController>(controller));
        if (presenting && overlay) {
            QRNWindowManager::showControllerWithJumpInAnimation(controller);
            shownInOverlay();
        } else {
            present(controller);
        }
        note("jump-in");
    }
    void showControllerWithFlashAnimation(base::ObjectPtr controller) override {
        flashed.push_back(controller);
        if (presenting && overlay) {
            QRNWindowManager::showControllerWithFlashAnimation(controller);
            shownInOverlay();
        } else {
            present(controller);
        }
        note("flash");
    }
    void dismissWindow() override {
        ++dismissals;
        hide();
        note("dismiss");
    }
    void dismissWindowWithMoveOut() override {
        ++moveOuts;
        hide();
        note("move-out");
    }

    // At a scene's end: hides the window and lets go of every controller shown. A shown
    // controller holds this manager, so a window left with its root keeps both alive.
    void letGo() {
        hide();
        window = nullptr;
        shown.clear();
        flashed.clear();
    }
    // The screen shown in the window (inside the small window on a pad).
    ui::ViewControllerPtr screen() const {
        if (!window || window->isHidden()) return nullptr;
        if (auto overlaid = std::dynamic_pointer_cast<qrn::QRNWindow>(window)) return overlaid->qrnRootViewController();
        return window->rootViewController();
    }

    bool displayed = false;
    bool presenting = false;
    bool overlay = false;
    std::vector<std::shared_ptr<qrn::QRNFeedbackViewController>> shown;
    std::vector<base::ObjectPtr> flashed;
    int dismissals = 0;
    int moveOuts = 0;
    ui::WindowPtr window;

private:
    void shownInOverlay() {
        window = visibleWindow();
        displayed = true;
    }
    void hide() {
        if (overlay) QRNWindowManager::dismissWindowWithoutAnimation();
        if (window) {
            window->setHidden(true);
            window->setRootViewController(nullptr);
        }
        displayed = false;
    }
    void present(const base::ObjectPtr& controller) {
        if (!presenting) return;
        auto screen = std::dynamic_pointer_cast<ui::ViewController>(controller);
        if (!screen) return;
        if (!window) window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        window->setFrame(ui::Screen::mainScreen()->bounds());
        window->setWindowLevel(ui::WindowLevelAlert);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        displayed = true;
    }
};

// A migration task that notes its run; "failing" ones end with an error.
class FakeMigrationTask : public base::Object, public qrn::QRNMigrating {
public:
    FakeMigrationTask(std::string name, bool due, bool failing)
        : name_(std::move(name)), due_(due), failing_(failing) {}
    bool shouldPerformMigration() override { return due_; }
    void performMigrationTask() override {
        note("migrate " + name_);
        due_ = false;
        if (failing_) errors_.push_back(std::make_shared<base::Error>("test", 1));
    }
    std::vector<base::ErrorPtr> migrationErrors() const override { return errors_; }

private:
    std::string name_;
    bool due_;
    bool failing_;
    std::vector<base::ErrorPtr> errors_;
};

// The tasks of the next built migration service; none by default.
struct MigrationPlan {
    static std::vector<std::shared_ptr<FakeMigrationTask>>& tasks() {
        static std::vector<std::shared_ptr<FakeMigrationTask>> planned;
        return planned;
    }
};

class FakeTasksBuilder : public qrn::QRNMigrationTasksBuilder {
public:
    qrn::QRNMigrationTasks buildMigrationTasks() const override {
        return {MigrationPlan::tasks().begin(), MigrationPlan::tasks().end()};
    }
};

// A start module with the stand-ins bound over the real classes.
template <typename Base>
class StandInModule : public Base {
public:
    void configure() override {
        Base::configure();
        this->template bindClassToClass<RecordingSession, qrn::QRNCurrentSession>();
        this->template registerSingleton<RecordingSession>();
        this->template bindClassToClass<RecordingNetworkService, qrn::QRNNetworkService>();
        this->template registerSingleton<RecordingNetworkService>();
        this->template bindClassToProtocol<RecordingSessionHandler, qrn::QRNSessionHandling>();
        this->template bindClassToProtocol<RecordingUIHandler, qrn::QRNUIHandling>();
        this->template bindClassToProtocol<RecordingExceptionHandler, qrn::QRNExceptionHandling>();
        this->template bindClassToProtocol<RecordingAccelerometer, qrn::QRNAccelerometerHandling>();
        this->template bindClassToClass<RecordingShakeGesture, qrn::QRNShakeGestureHandler>();
        this->template bindClassToClass<RecordingWindowManager, qrn::QRNWindowManager>();
        this->template registerSingleton<RecordingWindowManager>();
        this->template bindClassToClass<FakeTasksBuilder, qrn::QRNMigrationTasksBuilder>();
    }
};

// A default module whose start modules carry the stand-ins.
class StandInDefaultModule : public qrn::QRNDefaultModule {
public:
    void configure() override {
        QRNDefaultModule::configure();
        bindClassToClass<StandInModule<qrn::QRNModuleMarket>, qrn::QRNModuleMarket>();
        bindClassToClass<StandInModule<qrn::QRNModuleQA>, qrn::QRNModuleQA>();
        bindClassToClass<StandInModule<qrn::QRNModuleRovikQA>, qrn::QRNModuleRovikQA>();
    }
};

}  // namespace wiringtest
