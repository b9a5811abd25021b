/*
 * Builds one log record per call: optional console output, then debug information for the higher
 * levels, then the record, which goes to the current session. Without a session the record is
 * dropped after the console output.
 */
#include "Norvella/Services/Logging/QRNLogHandler.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"

namespace qrn {

void QRNLogHandler::logWithLevel(std::int32_t level, const std::optional<std::string>& tag, long long line,
                                 const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                                 std::vector<void*> stacktrace, bool writeToConsole,
                                 std::optional<std::string> formatedString) {
    // Has to come before the record is made, because the text is moved into it.
    if (writeToConsole) base::logDebug(base::format("%@", formatedString));

    std::shared_ptr<QRNDebugInfo> debugInfo;
    // The unsigned reading puts negative levels on top: -1 becomes 4294967295 and so gets debug
    // information. Levels below INFO leave debugInfo null.
    if (static_cast<std::uint32_t>(level) >= static_cast<std::uint32_t>(QRNInternalLogLevelInfo)) {
        // Without a call stack the record still carries "stacktrace": "" (an empty address list).
        debugInfo = QRNDebugInfo::infoWithStackTrace(std::move(stacktrace), method, static_cast<long>(line), fileName);
    }

    auto record = std::make_shared<QRNLogObject>(static_cast<QRNInternalLogLevel>(level), QRNLogTypeDebug,
                                                 std::move(formatedString), tag, std::move(debugInfo));
    if (currentSession) currentSession->logObject(std::move(record));
}

}  // namespace qrn
