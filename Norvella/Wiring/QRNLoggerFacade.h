/*
 * Forwarding calls run initialize() before they reach QRNInternalLogger, so the facade's settings
 * are offered before the logger does its work. The feedback shorthands leave that to the
 * forwarding method they go through. The logger and its settings belong to QRNInternalLogger and
 * not to a facade, so two facades with different Settings types act on the same ones, and the
 * second leaves in place what the first installed.
 */
#pragma once
// What a facade of the SDK shares: every class method of QRNInternalLogger, passed on unchanged,
// and the facade's own settings class, installed on its first use when the logger has none.

#include "Norvella/Wiring/QRNInternalLogger.h"

#include <mutex>

namespace qrn {

// Each Settings type makes a separate class with its own once flag. The type needs a default
// constructor, and a shared pointer to it must be accepted by setInternalSettings.
template <typename Settings>
class QRNLoggerFacade {
public:
    // Runs once per facade, on its first call.
    static void initialize() {
        static std::once_flag once;
        // Threads that arrive during the first call wait here until it is over, so none forwards
        // before the settings step has run. The flag is used up when the step returns, whether or
        // not it installed something; if the step throws, the next call runs it again.
        std::call_once(once, [] { initializeSettings(); });
    }
    // Asks QRNInternalLogger directly, because this class's own settings() and defaultLogger()
    // call initialize() and would enter the same once flag while it is still being run.
    static void initializeSettings() {
        if (QRNInternalLogger::settings()) return;
        if (auto logger = QRNInternalLogger::defaultLogger()) logger->setInternalSettings(std::make_shared<Settings>());
    }

    static std::shared_ptr<QRNInternalLogger> defaultLogger() {
        initialize();
        return QRNInternalLogger::defaultLogger();
    }
    static std::shared_ptr<QRNPrivateSetting> settings() {
        initialize();
        return QRNInternalLogger::settings();
    }
    static void registerMotionManager(base::ObjectPtr motionManager) {
        initialize();
        QRNInternalLogger::registerMotionManager(std::move(motionManager));
    }
    static void startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey) {
        initialize();
        QRNInternalLogger::startNewSessionWithApplicationKey(applicationKey);
    }
    static void logApplicationException(const base::Exception& exception) {
        initialize();
        QRNInternalLogger::logApplicationException(exception);
    }
    static base::ObjectPtr registerObjectForLogging(base::ObjectPtr object) {
        initialize();
        return QRNInternalLogger::registerObjectForLogging(std::move(object));
    }
    static void flush() {
        initialize();
        QRNInternalLogger::flush();
    }
    static void showReportScreen() {
        initialize();
        QRNInternalLogger::showReportScreen();
    }
    // No level is filled in here: the logger's own one-argument overload decides what a line
    // without a level means.
    static void log(const std::optional<std::string>& text) {
        initialize();
        QRNInternalLogger::log(text);
    }
    static void log(const std::optional<std::string>& text, std::int32_t level) {
        initialize();
        QRNInternalLogger::log(text, level);
    }
    // The format and its arguments are forwarded untouched with their value categories, so moved
    // arguments stay movable and formatting is left to the logger.
    template <typename... Args>
    static void logWithLevel(std::int32_t level, const std::optional<std::string>& tag, long long line,
                             const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                             std::vector<void*> stacktrace, Args&&... formatAndArgs) {
        initialize();
        QRNInternalLogger::logWithLevel(level, tag, line, fileName, method, std::move(stacktrace),
                                        std::forward<Args>(formatAndArgs)...);
    }
    static void logFormattedText(std::int32_t level, const std::optional<std::string>& tag, long long line,
                                 const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                                 std::vector<void*> stacktrace, bool writeToConsole, std::optional<std::string> text) {
        initialize();
        QRNInternalLogger::logFormattedText(level, tag, line, fileName, method, std::move(stacktrace), writeToConsole,
                                            std::move(text));
    }
    static void presentFeedbackReportWithTitle(const std::optional<std::string>& title,
                                               const std::optional<std::string>& placeholder) {
        initialize();
        QRNInternalLogger::presentFeedbackReportWithTitle(title, placeholder);
    }
    static void sendFeedbackMessage(const std::optional<std::string>& text) {
        initialize();
        QRNInternalLogger::sendFeedbackMessage(text);
    }

    // The simple feedback form with the default texts, a title, or both.
    static void feedback() { presentFeedbackReportWithTitle(std::nullopt, std::nullopt); }
    static void feedback(const std::optional<std::string>& title) {
        presentFeedbackReportWithTitle(title, std::nullopt);
    }
    // A single string is taken as the title, so a placeholder alone needs an explicit empty title:
    // feedback(std::nullopt, "text").
    static void feedback(const std::optional<std::string>& title, const std::optional<std::string>& placeholder) {
        presentFeedbackReportWithTitle(title, placeholder);
    }
    static void sendFeedback(const std::optional<std::string>& text) { sendFeedbackMessage(text); }
};

}  // namespace qrn
