#pragma once
// The older edition's public facade: class methods only. Start calls, logging, feedback, flush,
// the report screen and the deprecated setters; the uncaught-exception handler a host installs.
// Set-up errors are exceptions named "Quillory: ..."; run-time failures are absorbed.

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qly {

class QLYModeManager;
class QLYSettings;

// Found by name at start: its presence shows the host linked the SDK whole.
class QLYLinkerFlagsCheck : public base::Object {};
inline constexpr const char* QLYLinkerFlagsCheckClassName = "QLYLinkerFlagsCheck";

// An outside analytics class a host may carry, looked up by this name in the platform's class
// registry; when a host registers one adopting the interface below, every exception it reports
// through the facade goes there too.
inline constexpr const char* QLYAnalyticsClassName = "FlurryAPI";
class QLYAnalyticsErrorLogging {
public:
    virtual ~QLYAnalyticsErrorLogging() = default;
    // logError:message:exception:
    virtual void logError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                          const base::Exception& exception) = 0;
};

// Writes the exception to the debug log and posts QLYApplicationExceptionOccuredNotification;
// returns at once while the SDK is off.
void QLYUncaughtExceptionHandler(const base::Exception& exception);

class QLYLogger {
public:
    // Runs once, before the first message: the server address check, then the bundle's versions
    // into the default settings.
    static void initialize();
    static void checkHostUrlConfigured();

    static void startNewSessionWithSettings(const std::shared_ptr<QLYSettings>& settings);
    // Made on first use, under a lock; never freed.
    static std::shared_ptr<QLYSettings> defaultSettings();
    static void startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey);
    static void startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey,
                                                  const std::shared_ptr<QLYSettings>& settings);

    static void feedback();
    static void feedback(const std::optional<std::string>& title);
    static void feedback(const std::optional<std::string>& title, const std::optional<std::string>& placeholder);
    // Logged as a reported problem.
    static void sendFeedback(const std::optional<std::string>& text);

    static void logApplicationException(const base::Exception& exception);

    // Levels: VERBOSE 0, INFO 2, WARNING 4, ERROR 8, FATAL 16. Always printed; recorded while on.
    template <typename... Args>
    static void logWithLevel(int level, const std::optional<std::string>& tag, long long line,
                             const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                             std::vector<void*> stacktrace, std::string_view format, const Args&... args) {
        logMessage(level, tag, line, fileName, method, std::move(stacktrace), base::format(format, args...));
    }
    // No format: the message is none.
    static void logWithLevel(int level, const std::optional<std::string>& tag, long long line,
                             const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                             std::vector<void*> stacktrace, std::nullopt_t) {
        logMessage(level, tag, line, fileName, method, std::move(stacktrace), std::nullopt);
    }
    static void logMessage(int level, const std::optional<std::string>& tag, long long line,
                           const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                           std::vector<void*> stacktrace, const std::optional<std::string>& message);

    static void setDebugModeEnabled(bool enabled);
    // The object itself while off; a new logging proxy (QLYProxy) around it while on.
    static base::ObjectPtr registerObjectForLogging(base::ObjectPtr object);
    static void flush();
    static void showReportScreen();
    static void checkLinkerFlags();

    // --- Deprecated: all act on the default settings ------------------------------------------
    static void startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey,
                                                  const std::optional<std::string>& quilloryMode);
    static void startNewSessionWithApplicationKey(const std::optional<std::string>& applicationKey,
                                                  const std::optional<std::string>& quilloryMode, bool withRovik);
    static void setDefaultUser(const std::optional<std::string>& email);
    static void setReportOnShakeEnabled(bool enabled);
    static void setReportOnDoubleSlideEnabled(bool enabled);
    static void setVersionName(const std::optional<std::string>& name);
    static void setVersionNumber(const std::optional<std::string>& number);

    // The one mode manager, made by the first start call (none before).
    static std::shared_ptr<QLYModeManager> modeManager();
};

}  // namespace qly
