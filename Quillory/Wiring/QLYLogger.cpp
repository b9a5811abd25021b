/*
 * Gives a host its entry points for starting a session, logging, sending feedback and changing
 * settings. These calls first run a one-time setup that requires a server address and fills in the
 * bundle's versions. The start overloads funnel into startNewSessionWithSettings(), which checks
 * its input, hands over to the mode manager and then switches the SDK on through QLY_ENABLED. Log
 * records and feedback leave as notifications, so this code holds no reference to their receivers.
 * Default settings and the mode manager live in one process-wide state behind a mutex.
 */
#include "Quillory/Wiring/QLYLogger.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Quillory/Shared/Model/QLYFeedbackComposer.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"
#include "Quillory/Shared/Utility/QLYProxy.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "Quillory/Wiring/QLYModeManager.h"

#include <mutex>

// This registration is what lets checkLinkerFlags() find the class by name and a session start.
BASE_REGISTER_CLASS(qly::QLYLinkerFlagsCheck, qly::QLYLinkerFlagsCheckClassName);

namespace qly {

namespace {

constexpr const char* QLYDefaultFeedbackTitle = "Feedback";
constexpr const char* QLYDefaultFeedbackPlaceholder = "Write your feedback here";

// The mutex guards the two pointers, not the objects behind them: callers take a shared pointer
// and use it after the lock is released.
struct QLYFacadeState {
    std::mutex mutex;
    std::shared_ptr<QLYSettings> defaultSettings;
    std::shared_ptr<QLYModeManager> modeManager;
};

// Process-wide, made once and never freed (the facade outlives every static destructor's user).
QLYFacadeState& facadeState() {
    static auto* state = new QLYFacadeState;
    return *state;
}

// The version fields are left out here, since initialize() fills them from the bundle.
std::shared_ptr<QLYSettings> makeDefaultSettings() {
    auto settings = std::make_shared<QLYSettings>();
    settings->setReportOnShakeEnabled(true);
    settings->setReportOnDoubleSlideEnabled(false);
    settings->setWithRovik(false);
    settings->setScreenShotsFromDoruvez(false);
    settings->setMachExceptionEnabled(false);
    settings->setQuilloryMode(0);
    return settings;
}

// The facade's settings, made on first use; taking them does not run the facade's initialisation.
std::shared_ptr<QLYSettings> settingsSlot() {
    auto& state = facadeState();
    std::lock_guard lock(state.mutex);
    // Creating under the lock means that two threads racing for the first call still get the same
    // object.
    if (!state.defaultSettings) state.defaultSettings = makeDefaultSettings();
    return state.defaultSettings;
}

}  // namespace

void QLYUncaughtExceptionHandler(const base::Exception& exception) {
    // The switch is read when the exception arrives, not when the handler is installed.
    if (!QLYUtilities::isQlyEnabled()) return;
    // The finished text goes in as an argument, so a percent sign in the reason is not read as a
    // format.
    QLYLog("%@", base::format("%@: %@", exception.name(), exception.reason()));
    QLYPostApplicationException(exception);
}

void QLYLogger::initialize() {
    // A raise leaves the flag unset, so the check runs again on the next message.
    static std::once_flag once;
    std::call_once(once, [] {
        // Comes before the settings are touched, so a missing address leaves the whole setup to
        // the retry.
        checkHostUrlConfigured();
        auto settings = settingsSlot();
        settings->setApplicationVersionCode(QLYUtilities::applicationVersionCode());
        settings->setApplicationVersionName(QLYUtilities::applicationVersionName());
    });
}

void QLYLogger::checkHostUrlConfigured() {
    if (QLYHost::hostUrl().empty()) {
        throw base::Exception("Quillory: Setup incomplete",
                              "Please make sure you have configured server address with method [QLYHost setHostUrl:]");
    }
}

void QLYLogger::startNewSessionWithSettings(const std::shared_ptr<QLYSettings>& settings) {
    initialize();
    checkLinkerFlags();
    // The settings may be the host's own object rather than the shared one, so the versions filled
    // in by initialize() cannot be assumed.
    if (!settings || !settings->applicationId() || !settings->applicationVersionCode() ||
        !settings->applicationVersionName()) {
        throw base::Exception(
            "Quillory: Insufficient data available.",
            "When starting Quillory you must provide application ID, Quillory start mode, application version name "
            "(obtained via CFBundleShortVersionString, please set manually if you are not using that value in your "
            "Info.plist), application versiond code (obtained via CFBundleVersion, please set manually if you are not "
            "using that value in your Info.plist");
    }
    std::shared_ptr<QLYModeManager> manager;
    {
        auto& state = facadeState();
        // The lock covers only finding or making the manager, which later sessions reuse. The
        // mutex is not recursive, so holding it through the start could deadlock a call back into
        // modeManager() or defaultSettings().
        std::lock_guard lock(state.mutex);
        if (!state.modeManager) state.modeManager = std::make_shared<QLYModeManager>();
        manager = state.modeManager;
    }
    manager->startSessionWithSettings(settings);
    // Installed after the session start has returned, so a start that raises leaves the former
    // handler in place.
    base::setUncaughtExceptionHandler(QLYUncaughtExceptionHandler);
    // Last, so that a raise above leaves the SDK off.
    base::setEnvironmentVariable("QLY_ENABLED", "YES");
}

std::shared_ptr<QLYSettings> QLYLogger::defaultSettings() {
    // Like every facade call it initialises first, so the bundle's versions never replace values
    // a host set on these settings before its first other call.
    initialize();
    return settingsSlot();
}

// Null until a session start has passed its checks, which is what feedback() tests for. It does
// not initialise, so it can be called before a server address is set.
std::shared_ptr<QLYModeManager> QLYLogger::modeManager() {
    auto& state = facadeState();
    std::lock_guard lock(state.mutex);
    return state.modeManager;
}

void QLYLogger::startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey) {
    initialize();
    startNewSessionWithApplicationKey(applicationKey, defaultSettings());
}

void QLYLogger::startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey,
                                                  const std::shared_ptr<QLYSettings>& settings) {
    initialize();
    // The key is written into the caller's own object. Null settings skip this and are refused by
    // the call below.
    if (settings) settings->setApplicationId(applicationKey);
    startNewSessionWithSettings(settings);
}

void QLYLogger::feedback() { feedback(std::string(QLYDefaultFeedbackTitle)); }

void QLYLogger::feedback(const std::optional<std::string>& title) {
    feedback(title, std::string(QLYDefaultFeedbackPlaceholder));
}

void QLYLogger::feedback(const std::optional<std::string>& title, const std::optional<std::string>& placeholder) {
    initialize();
    if (!modeManager()) {
        throw base::Exception(
            "Quillory: session not started",
            "You tried to use [QLYLogger feedback] before [QLYLogger startNewSessionWithApplicationKey]");
    }
    QLYLog("Show feedback!");
    auto composer = std::make_shared<QLYFeedbackComposer>();
    // An explicit none gives the same default texts as the shorter overloads, while an empty
    // string is kept as it is.
    composer->setTitle(title.value_or(QLYDefaultFeedbackTitle));
    composer->setFeedbackPlaceholder(placeholder.value_or(QLYDefaultFeedbackPlaceholder));
    QLYPostNotificationNow(QLYFeedbackNotification, composer);
}

void QLYLogger::sendFeedback(const std::optional<std::string>& text) {
    initialize();
    // Needs no screen and no composer: the text becomes a problem issue without attachments and
    // goes out under the same notification name as log records.
    auto issue = std::make_shared<QLYIssue>(nullptr, text, QLYIssueTypeProblem, QLYIssue::Attachments{});
    QLYPostNotificationNow(QLYLogDataObjectNotification, issue);
}

void QLYLogger::logApplicationException(const base::Exception& exception) {
    initialize();
    // The lookup by name makes analytics optional: an unregistered class or one of another type is
    // passed over. It comes before the switch is tested, so analytics gets the exception even
    // while the SDK is off.
    if (auto entry = base::classNamed(QLYAnalyticsClassName)) {
        if (auto analytics = std::dynamic_pointer_cast<QLYAnalyticsErrorLogging>(entry->newObject()))
            analytics->logError(std::nullopt, std::nullopt, exception);
    }
    if (!QLYUtilities::isQlyEnabled()) return;
    QLYPostNotificationNow(QLYExceptionLogNotification, std::make_shared<QLYExceptionHolder>(exception));
}

void QLYLogger::logMessage(int level, const std::optional<std::string>& tag, long long line,
                           const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                           std::vector<void*> stacktrace, const std::optional<std::string>& message) {
    initialize();
    // Printed before the switch is tested, so the host's message reaches the platform log even
    // without a session.
    base::log(base::format("%@", message));
    if (!QLYUtilities::isQlyEnabled()) return;
    std::shared_ptr<QLYDebugInfo> debugInfo;
    // Debug info is attached from warning level upwards; below that the given stack, line, file
    // and method are dropped.
    if (level >= QLYLogLevelWarning)
        debugInfo = QLYDebugInfo::debugInfoWithStackTrace(stacktrace, method, static_cast<int>(line), fileName);
    auto record = std::make_shared<QLYLogObject>(level, QLYLogTypeDebug, message, tag, std::move(debugInfo));
    QLYPostNotificationNow(QLYLogDataObjectNotification, record);
}

void QLYLogger::setDebugModeEnabled(bool enabled) {
    initialize();
    base::setEnvironmentVariable("QLY_DEBUG", enabled ? "YES" : "NO");
}

base::ObjectPtr QLYLogger::registerObjectForLogging(base::ObjectPtr object) {
    initialize();
    // An object registered while the SDK is off comes back unwrapped, and a session started later
    // does not change that.
    if (!QLYUtilities::isQlyEnabled()) return object;
    auto proxy = std::make_shared<QLYProxy>();
    proxy->setObject(std::move(object));
    return proxy;
}

void QLYLogger::flush() {
    initialize();
    QLYPostNotificationNow(QLYLogFlushNotification);
}

void QLYLogger::showReportScreen() {
    initialize();
    // Goes straight to the center rather than through the queue, so it is not coalesced with an
    // equal request.
    base::NotificationCenter::defaultCenter().post(QLYShowQuilloryReportProblemScreenNotification);
}

// Looks the marker up at run time, because the mode handler and analytics are also found by class
// name and depend on being registered.
void QLYLogger::checkLinkerFlags() {
    if (!base::classNamed(QLYLinkerFlagsCheckClassName)) {
        throw base::Exception(
            "Quillory: Setup incomplete",
            "Please make sure you have added -all_load and -ObjC to OTHER_LINKER_FLAGS of your project");
    }
}

void QLYLogger::startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey,
                                                  const std::optional<std::string>& quilloryMode) {
    startNewSessionWithApplicationKey(applicationKey, quilloryMode, false);
}

void QLYLogger::startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey,
                                                  const std::optional<std::string>& quilloryMode, bool withRovik) {
    initialize();
    auto settings = defaultSettings();
    // An unknown mode raises here, before the flag below changes or a session starts.
    // "QLYQuilloryModeQA" stores 0; silent and market both store 1.
    settings->setQuilloryMode(QLYUtilities::stringQuilloryModeToNumber(quilloryMode));
    settings->setWithRovik(withRovik);
    startNewSessionWithApplicationKey(applicationKey, settings);
}

void QLYLogger::setDefaultUser(const std::optional<std::string>& email) {
    initialize();
    // Changes the shared settings object, which a later start without settings of its own picks
    // up.
    defaultSettings()->setDefaultUser(email);
}

void QLYLogger::setReportOnShakeEnabled(bool enabled) {
    initialize();
    defaultSettings()->setReportOnShakeEnabled(enabled);
}

void QLYLogger::setReportOnDoubleSlideEnabled(bool enabled) {
    initialize();
    defaultSettings()->setReportOnDoubleSlideEnabled(enabled);
}

void QLYLogger::setVersionName(const std::optional<std::string>& name) {
    initialize();
    // Replaces the name taken from the bundle; the one-time setup has already run by now, so it
    // cannot overwrite this value.
    defaultSettings()->setApplicationVersionName(name);
}

void QLYLogger::setVersionNumber(const std::optional<std::string>& number) {
    initialize();
    defaultSettings()->setApplicationVersionCode(number);
}

}  // namespace qly
