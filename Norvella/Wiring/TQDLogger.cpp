/*
 * The screen calls and the crash report fetch the running controller anew each time and use one of
 * its handlers, doing nothing when the logger, the controller or that handler is missing. The
 * uncaught exception function needs no controller here and passes straight on.
 */
#include "Norvella/Wiring/TQDLogger.h"

#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"

namespace qrn {

// The facade forwards to these class methods, so a signature that drifts from the concept stops
// the build here.
static_assert(QRNLogging<QRNInternalLogger>);

namespace {
// Going through the facade also runs initialize(), so a call before any start can already install
// the settings.
std::shared_ptr<QRNLoggerController> runningController() {
    auto logger = TQDLogger::defaultLogger();
    return logger ? logger->controller() : nullptr;
}
}  // namespace

void TQDLogger::showFeedbackScreen() {
    auto controller = runningController();
    if (controller && controller->uiHandler) controller->uiHandler->showReportFeedbackScreen();
}

void TQDLogger::showBugScreen() {
    auto controller = runningController();
    if (controller && controller->uiHandler) controller->uiHandler->showReportBugScreen();
}

void TQDLogger::reportCrashWithMessage(const std::optional<std::string>& message,
                                       const std::optional<std::string>& stackTrace) {
    auto controller = runningController();
    if (!controller || !controller->exceptionHandler) return;
    controller->exceptionHandler->handleExceptionWithName(message, std::nullopt,
                                                          QRNDebugInfo::infoWithStackTrace(stackTrace));
}

void TQDHandleUncaughtException(const base::Exception& exception) { QRNHandleUncaughtException(exception); }

}  // namespace qrn
