#include "Shared/Application/FeedbackSDK.h"

#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Foundation/Exception.h"

namespace vko {

namespace {
// The SDK logger's INFO level, which every line of the app uses.
constexpr std::int32_t LogLevelInfo = 2;
}  // namespace

void FeedbackSDK::setReportOnShakeEnabled(bool enabled) {
    qrn::TQDLogger::settings()->setReportOnShakeEnabled(enabled);
}

void FeedbackSDK::setMode(long long mode) { qrn::TQDLogger::settings()->setMode(mode); }

void FeedbackSDK::startNewSessionWithApplicationKey(const std::string& applicationKey) {
    qrn::TQDLogger::startNewSessionWithApplicationKey(applicationKey);
}

void FeedbackSDK::installUncaughtExceptionHandler() {
    base::setUncaughtExceptionHandler(qrn::TQDHandleUncaughtException);
}

void FeedbackSDK::log(const std::string& message, const char* file, int line, const char* function) {
    // Skips this frame and the app's log function.
    qrn::TQDLogger::logFormattedText(LogLevelInfo, std::nullopt, line, std::string(file ? file : ""),
                                     std::string(function ? function : ""), base::captureCallStack(2), true, message);
}

std::shared_ptr<FeedbackSDK> facadeFeedbackSDK() {
    static const auto& facade = *new std::shared_ptr<FeedbackSDK>(
        std::make_shared<FeedbackSDK>());  // never destroyed: threads read it while the process quits
    return facade;
}

}  // namespace vko
