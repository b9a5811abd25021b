#include "Norvella/Wiring/QRNNSLogChanger.h"

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Platform/Foundation/Log.h"

#include <atomic>
#include <mutex>

namespace qrn {

namespace {
std::atomic<bool> installed{false};
// A platform log line written while a redirected line is being recorded (by the session, say)
// goes to the console only, so recording never feeds itself.
thread_local bool recordingLine = false;
}  // namespace

void QRNNSLogChanger::changeNSLogToQRNLogWithSettings(const QRNPrivateSetting& settings) {
    if (settings.mode() != 0 || !settings.sendAllNSLogToServer()) return;
    static std::once_flag once;
    std::call_once(once, [] {
        base::setLogHook(QRNNSLogReplacement);
        installed = true;
    });
}

bool QRNNSLogChanger::isRedirectionInstalled() { return installed; }

void QRNNSLogReplacement(const std::string& message) {
    if (!recordingLine) {
        recordingLine = true;
        struct Reset {
            ~Reset() { recordingLine = false; }
        } reset;
        QRNInternalLogger::logFormattedText(QRNInternalLogLevelInfo, std::nullopt, -1, std::nullopt, std::nullopt, {},
                                            false, message);
    }
    base::logToConsole(message);
}

}  // namespace qrn
