/*
 * Starts, serves and stops the SDK behind class methods that find the default logger anew at each
 * call and mostly work through its controller. A start parses the key into the settings, makes and
 * configures an injector for the start mode, builds the controller, checks the set-up and then
 * starts it; a refused set-up goes to the error handler. Two injectors are in play: the default
 * one holds the logger, the start's own one builds the running parts. A stop replaces the default
 * injector and with it the logger, so a logger kept from before a stop is out of date.
 */
#include "Norvella/Wiring/QRNInternalLogger.h"

#include "Norvella/Services/Logging/QRNLogHandler.h"
#include "Norvella/Services/Logging/QRNObjectLogger.h"
#include "Norvella/Services/Screens/QRNFeedbackHandling.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"
#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Services/Setup/QRNExceptionFactory.h"
#include "Norvella/Services/Setup/QRNLoggerConfigurator.h"
#include "Norvella/Services/Setup/QRNLoggerSetupValidator.h"
#include "Norvella/Services/Shake/QRNMotionManagerHandler.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNLoggerControllerFactory.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Log.h"

namespace qrn {

namespace {

// The default logger as it is, without making the default injector.
std::shared_ptr<QRNInternalLogger> existingDefaultLogger() {
    // Does not call initialize(), because it also serves the providers, and those could be asked
    // while initialize() is still building the injector; entering its call_once again from inside
    // would deadlock.
    auto injector = di::defaultInjector();
    return injector ? injector->getObject<QRNInternalLogger>() : nullptr;
}

// A new default injector from a bare default module. The strings manager and the settings'
// description read the default injector of the moment through these providers.
void makeDefaultInjector() {
    // The providers capture nothing and look the injector up at each call, so they stay right when
    // stop() puts a new one in place. They are set before the injector is made, so that objects
    // built with it can already use them.
    QRNStringsManager::setSharedManagerProvider([]() -> std::shared_ptr<QRNStringsManager> {
        auto injector = di::defaultInjector();
        return injector ? injector->getObject<QRNStringsManager>() : nullptr;
    });
    QRNInternalSettings::setFacadeSettingsProvider([]() -> std::shared_ptr<base::Object> {
        auto logger = existingDefaultLogger();
        return logger ? std::dynamic_pointer_cast<base::Object>(logger->internalSettings()) : nullptr;
    });
    QRNSetRunningExceptionHandlerProvider([]() -> std::shared_ptr<QRNExceptionHandling> {
        auto logger = existingDefaultLogger();
        auto controller = logger ? logger->controller() : nullptr;
        return controller ? controller->exceptionHandler : nullptr;
    });
    di::setDefaultInjector(di::createInjector(std::make_shared<QRNDefaultModule>()));
}

}  // namespace

di::Requirements QRNInternalLogger::injectionRequires() {
    using L = QRNInternalLogger;
    // The injector fills these five fields. The settings and the controller are not among them:
    // both start null, the one until setInternalSettings, the other until a start has been
    // configured.
    return {di::property("APIKeyParser", &L::APIKeyParser), di::property("setupValidator", &L::setupValidator),
            di::property("motionManagerHandler", &L::motionManagerHandler),
            di::property("controllerFactory", &L::controllerFactory),
            di::property("exceptionFactory", &L::exceptionFactory)};
}

void QRNInternalLogger::initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        makeDefaultInjector();
    });
}

// ---- Class interface

std::shared_ptr<QRNInternalLogger> QRNInternalLogger::defaultLogger() {
    initialize();
    return existingDefaultLogger();
}

// The returned pointer holds the controller, so a log call on another thread can finish on it
// while the main thread stops the SDK.
std::shared_ptr<QRNLoggerController> QRNInternalLogger::currentController() {
    auto logger = defaultLogger();
    return logger ? logger->controller() : nullptr;
}

std::shared_ptr<QRNPrivateSetting> QRNInternalLogger::settings() {
    auto logger = defaultLogger();
    return logger ? logger->internalSettings() : nullptr;
}

void QRNInternalLogger::registerMotionManager(base::ObjectPtr motionManager) {
    auto logger = defaultLogger();
    if (logger && logger->motionManagerHandler)
        logger->motionManagerHandler->registerMotionManager(std::move(motionManager));
}

void QRNInternalLogger::startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey) {
    auto logger = defaultLogger();
    if (!logger) return;
    if (auto running = logger->controller()) {
        // Two controllers never run side by side (two network threads, two upload queues).
        running->stop();
        // Cleared before configuring, so that a start that fails early leaves no stopped
        // controller behind for the check in the else branch below.
        logger->setController(nullptr);
    }

    base::ErrorPtr error;
    if (logger->configureWithApplicationID(applicationKey, &error)) {
        if (auto controller = logger->controller()) controller->start();
        auto settings = logger->internalSettings();
        base::logDebug(base::format(QRNLocalizedString("Norvella started with settings: %@"),
                                    settings ? std::dynamic_pointer_cast<base::Object>(settings) : nullptr));
        auto address = settings ? settings->serverURL() : std::nullopt;
        if (!address || address->empty()) {
            static base::dispatch::OnceFlag told;
            base::dispatch::once(told, [] {
                base::log("Norvella: no QA service address is set: records are kept on disk and nothing is sent");
            });
        }
    } else if (logger->controller()) {
        // A refused set-up leaves its controller in place, and with it the error handler that
        // takes the error. With no controller the start broke off earlier and there is nothing to
        // stop.
        logger->stopLoggerWithError(error);
    }
}

void QRNInternalLogger::logApplicationException(const base::Exception& exception) {
    auto controller = currentController();
    if (controller && controller->exceptionHandler) controller->exceptionHandler->handleExceptionLog(exception);
}

base::ObjectPtr QRNInternalLogger::registerObjectForLogging(base::ObjectPtr object) {
    auto controller = currentController();
    if (controller && controller->objectLogger) controller->objectLogger->registerObjectForLogging(object);
    return object;
}

void QRNInternalLogger::flush() {
    auto controller = currentController();
    if (!controller || !controller->injector) return;
    // Asked of the controller's injector: the default injector has a session singleton of its own,
    // which is not the one the running parts use.
    if (auto session = controller->injector->getObject<QRNCurrentSession>()) session->flushData();
}

void QRNInternalLogger::showReportScreen() {
    auto controller = currentController();
    if (controller && controller->uiHandler) controller->uiHandler->showReportProblemScreen();
}

void QRNInternalLogger::log(const std::optional<std::string>& text) { log(text, QRNInternalLogLevelInfo); }

void QRNInternalLogger::log(const std::optional<std::string>& text, std::int32_t level) {
    logFormattedText(level, std::nullopt, -1, std::nullopt, std::nullopt, {}, true, text);
}

void QRNInternalLogger::logFormattedText(std::int32_t level, const std::optional<std::string>& tag, long long line,
                                         const std::optional<std::string>& fileName,
                                         const std::optional<std::string>& method, std::vector<void*> stacktrace,
                                         bool writeToConsole, std::optional<std::string> text) {
    auto controller = currentController();
    if (!controller || !controller->logHandler) return;
    controller->logHandler->logWithLevel(level, tag, line, fileName, method, std::move(stacktrace), writeToConsole,
                                         std::move(text));
}

void QRNInternalLogger::presentFeedbackReportWithTitle(const std::optional<std::string>& title,
                                                       const std::optional<std::string>& placeholder) {
    auto controller = currentController();
    auto handler = controller ? controller->feedbackHandler : nullptr;
    // Only a true answer ends the call; a missing handler and a declined request both go on to
    // raise.
    if (handler && handler->showFeedbackComposerWithTitle(title, placeholder)) return;
    auto logger = defaultLogger();
    auto factory =
        logger && logger->exceptionFactory ? logger->exceptionFactory : std::make_shared<QRNExceptionFactory>();
    factory->raiseExceptionOfType(QRNExceptionTypeSessionNotStarted);
}

void QRNInternalLogger::sendFeedbackMessage(const std::optional<std::string>& text) {
    auto controller = currentController();
    if (controller && controller->feedbackHandler) controller->feedbackHandler->sendFeedback(text);
}

// ---- The logger object

std::shared_ptr<QRNPrivateSetting> QRNInternalLogger::internalSettings() const {
    std::lock_guard lock(mutex_);
    return internalSettings_;
}

void QRNInternalLogger::storeInternalSettings(std::shared_ptr<QRNPrivateSetting> settings, SettingsMaker maker) {
    {
        std::lock_guard lock(mutex_);
        // The same object again changes nothing: the earlier maker stays and the version values
        // are not copied anew.
        if (settings == internalSettings_) return;
        internalSettings_ = settings;
        settingsMaker_ = std::move(maker);
    }
    if (!settings) return;
    // Outside the lock, since std::mutex is not recursive and a setter that asked this logger for
    // its settings would deadlock.
    settings->setApplicationVersionCode(QRNUtilities::applicationVersionCode());
    settings->setApplicationVersionName(QRNUtilities::applicationVersionName());
}

std::shared_ptr<QRNLoggerController> QRNInternalLogger::controller() const {
    std::lock_guard lock(mutex_);
    return controller_;
}

void QRNInternalLogger::setController(std::shared_ptr<QRNLoggerController> controller) {
    std::shared_ptr<QRNLoggerController> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(controller_, std::move(controller));
    }
    // `old`, and with it its injector, goes outside the lock.
}

bool QRNInternalLogger::configureWithApplicationID(const std::optional<std::string>& applicationID,
                                                   base::ErrorPtr* error) {
    auto loggerSettings = internalSettings();
    if (!loggerSettings || !controllerFactory) return false;
    // Two settings objects are used from here: the parser and the controller factory get the
    // implementation, the configurator and the validator the stored one.
    auto settings = loggerSettings->settingsImplementation();
    if (!settings) return false;
    if (APIKeyParser) APIKeyParser->parserPropertiesFromKey(applicationID, *settings);

    // Comes after the key is parsed, because the factory is given the same settings and must see
    // whatever the key changed in them.
    auto injector = controllerFactory->createInjectorForSettings(settings);
    if (!injector) {
        QRNWarningLog(
            "%@", base::format("Start mode %lld has no injection module; the SDK was not started", settings->mode()));
        return false;
    }
    // Configured before the controller's objects exist, so that the live session they share
    // already sees the mode's flags (market mode never pushes on its own).
    if (auto configurator = injector->getObject<QRNLoggerConfigurator>()) {
        configurator->themeInstaller = [](std::shared_ptr<base::Object> theme) {
            QRNThemeManager::setCurrentTheme(std::dynamic_pointer_cast<QRNThemeProtocol>(theme));
        };
        configurator->configureLogger(*loggerSettings, applicationID);
    }
    // Stored before the check below, because a refusal is reported through this controller's error
    // handler.
    setController(controllerFactory->createLoggerControllerWithInjector(injector));

    if (!setupValidator) return true;
    return setupValidator->isSetupValidForLogger(*loggerSettings, error);
}

void QRNInternalLogger::setDebugModeEnabled(bool enabled) {
    // An environment variable belongs to the process, not to this logger, so the choice carries
    // over to the logger that follows a stop.
    base::setEnvironmentVariable("QRN_DEBUG", enabled ? "YES" : "NO");
}

void QRNInternalLogger::stopLoggerWithError(const base::ErrorPtr& error) {
    // The callback may stop the SDK before handleError returns, releasing the controller and the
    // handler; both are kept until the call is over.
    auto controller = this->controller();
    auto handler = controller ? controller->errorHandler : nullptr;
    if (!handler) return;
    // The logger holds the controller and the controller its handler, so a strong capture would
    // close a ring if the handler kept the callback. If the logger is already gone, the callback
    // does nothing.
    auto weakSelf = weakAs<QRNInternalLogger>();
    handler->handleError(error, [weakSelf] {
        if (auto self = weakSelf.lock()) self->stop();
    });
}

// The order matters: the controller stops while the logger still has it, then the fields are
// emptied and the old objects let go, and only then is the new injector made, so this logger holds
// no old parts once new ones exist.
void QRNInternalLogger::stop() {
    // Replacing the default injector below releases this logger.
    auto self = sharedAs<QRNInternalLogger>();
    if (auto running = controller()) running->stop();

    SettingsMaker maker;
    {
        std::lock_guard lock(mutex_);
        maker = settingsMaker_;
    }
    std::shared_ptr<QRNPrivateSetting> oldSettings;
    std::shared_ptr<QRNLoggerController> oldController;
    {
        std::lock_guard lock(mutex_);
        oldSettings = std::exchange(internalSettings_, nullptr);
        oldController = std::exchange(controller_, nullptr);
    }
    // Both are released outside the lock, the controller first, so the settings are still there if
    // its objects are torn down here.
    oldController.reset();
    oldSettings.reset();

    makeDefaultInjector();
    auto next = existingDefaultLogger();
    // A settings class that cannot be made without arguments left no maker; the new logger then
    // has no settings, and a start does nothing until some are set.
    if (next && maker) {
        auto fresh = maker();
        // The maker goes along with the settings, since the next logger is a new object and its
        // own stop will need it too.
        next->storeInternalSettings(fresh, maker);
    }
}

}  // namespace qrn
