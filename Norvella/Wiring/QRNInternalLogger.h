#pragma once
// The SDK's static interface: every public operation is a class method here, and the facades
// (TQDLogger, QLYLogger) pass theirs on to it. It owns the default logger, the default injector's
// singleton that holds the settings, the parts that start the SDK and, after a start, the
// controller of the running SDK.
//
// Start, stop, settings, feedback and report calls are made on the main thread; log calls may come
// from any thread. Every call reaches the default logger's controller of the moment; without one
// it reaches nothing.

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace di {
class Requirements;
}

namespace qrn {

// A host sees only what it calls; the parts of the start road are known to the .cpp file.
class QRNAPIKeyParser;
class QRNExceptionFactory;
class QRNLoggerController;
class QRNLoggerControllerFactory;
class QRNLoggerSetupValidator;
class QRNMotionManagerHandler;

class QRNInternalLogger : public base::Object {
public:
    static di::Requirements injectionRequires();

    // The first call of any class method: QRN_DEBUG becomes "NO" (the SDK's console lines are off
    // until setDebugModeEnabled), and the default injector is made from a bare default module.
    static void initialize();

    // ---- Class interface

    // The default injector's logger.
    static std::shared_ptr<QRNInternalLogger> defaultLogger();
    // The default logger's settings (the facade's settings object).
    static std::shared_ptr<QRNPrivateSetting> settings();
    static void registerMotionManager(base::ObjectPtr motionManager);
    // Parses the key, builds the controller of the start mode, configures and checks the set-up,
    // then starts. A start while running first stops the running controller. A start mode without
    // a module leaves the SDK idle, with one warning line. A missing linker-flag check class or
    // server address raises "Setup incomplete"; an invalid server address stops the SDK through
    // the error handler.
    static void startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey);
    static void logApplicationException(const base::Exception& exception);
    // A logging proxy around the object while the SDK runs (QRNProxy: it logs each message sent
    // to it by selector and passes it on); the object itself while nothing runs.
    static base::ObjectPtr registerObjectForLogging(base::ObjectPtr object);
    // The running injector's live session sends what it holds.
    static void flush();
    static void showReportScreen();

    // At INFO (log) or the given level, echoed to the console; the text is not a format.
    static void log(const std::optional<std::string>& text);
    static void log(const std::optional<std::string>& text, std::int32_t level);

    // The log family. The stack is return addresses (base::captureCallStack), empty for none; the
    // format is filled with the arguments as base::format does. Echoed to the console unless a
    // bool writeToConsole says otherwise.
    template <typename... Args>
    static void logWithLevel(std::int32_t level, const std::optional<std::string>& tag, long long line,
                             const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                             std::vector<void*> stacktrace, std::string_view format, const Args&... args) {
        logFormattedText(level, tag, line, fileName, method, std::move(stacktrace), true,
                         base::format(format, args...));
    }
    template <std::same_as<bool> Echo, typename... Args>
    static void logWithLevel(std::int32_t level, const std::optional<std::string>& tag, long long line,
                             const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                             std::vector<void*> stacktrace, Echo writeToConsole, std::string_view format,
                             const Args&... args) {
        logFormattedText(level, tag, line, fileName, method, std::move(stacktrace), writeToConsole,
                         base::format(format, args...));
    }
    // The family's common end, with the text already filled in (none for no format): to the
    // controller's log handler.
    static void logFormattedText(std::int32_t level, const std::optional<std::string>& tag, long long line,
                                 const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                                 std::vector<void*> stacktrace, bool writeToConsole, std::optional<std::string> text);

    // The feedback form; raises "session not started" when the feedback handler does not take the
    // request (always so while nothing runs).
    static void presentFeedbackReportWithTitle(const std::optional<std::string>& title,
                                               const std::optional<std::string>& placeholder);
    static void sendFeedbackMessage(const std::optional<std::string>& text);

    // ---- The logger object

    std::shared_ptr<QRNPrivateSetting> internalSettings() const;
    // Stores a different settings object, then copies the host bundle's version code and name
    // into it (through the object, so a value fixed by the property list stays). Its class is
    // remembered: a stop makes fresh settings of it.
    template <typename T>
    requires std::derived_from<T, QRNPrivateSetting>
    void setInternalSettings(std::shared_ptr<T> settings) {
        SettingsMaker maker;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            maker = [] { return std::shared_ptr<QRNPrivateSetting>(std::make_shared<T>()); };
        storeInternalSettings(std::move(settings), std::move(maker));
    }

    std::shared_ptr<QRNLoggerController> controller() const;
    void setController(std::shared_ptr<QRNLoggerController> controller);

    // Key, controller, configuration and set-up check (the start road up to the start itself).
    // False with an error for an invalid server address; false without one when the start mode
    // has no module.
    bool configureWithApplicationID(const std::optional<std::string>& applicationID, base::ErrorPtr* error);
    // Sets QRN_DEBUG to "YES" or "NO".
    void setDebugModeEnabled(bool enabled);
    // The error to the controller's error handler, whose callback stops the SDK.
    void stopLoggerWithError(const base::ErrorPtr& error);
    // Stops the controller and returns to idle: a new default injector, a new default logger,
    // fresh settings of the same class.
    void stop();

    std::shared_ptr<QRNAPIKeyParser> APIKeyParser;
    std::shared_ptr<QRNLoggerSetupValidator> setupValidator;
    std::shared_ptr<QRNMotionManagerHandler> motionManagerHandler;
    std::shared_ptr<QRNLoggerControllerFactory> controllerFactory;
    std::shared_ptr<QRNExceptionFactory> exceptionFactory;

private:
    using SettingsMaker = std::function<std::shared_ptr<QRNPrivateSetting>()>;
    void storeInternalSettings(std::shared_ptr<QRNPrivateSetting> settings, SettingsMaker maker);
    // The controller of the moment, for class methods that reach through it.
    static std::shared_ptr<QRNLoggerController> currentController();

    // Log calls read these from any thread.
    mutable std::mutex mutex_;
    std::shared_ptr<QRNPrivateSetting> internalSettings_;
    SettingsMaker settingsMaker_;
    std::shared_ptr<QRNLoggerController> controller_;
};

}  // namespace qrn
