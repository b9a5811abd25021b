/*
 * Starts and stops the SDK by driving the injected handlers. start either goes straight to
 * startLogger or hands control to the migration service, whose finish callback leads to the same
 * place. From then on a shake can reach the report screen by two routes, the accelerometer
 * delegate and the block given to the gesture handler. Handlers are checked for null before use,
 * so one that is absent only drops its own step.
 */
#include "Norvella/Services/Logger/QRNLoggerController.h"

#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Errors/QRNErrorHandling.h"
#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Logging/QRNLogHandler.h"
#include "Norvella/Services/Logging/QRNObjectLogger.h"
#include "Norvella/Services/Migration/QRNMigrationService.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Screens/QRNFeedbackHandling.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"
#include "Norvella/Services/Session/QRNSessionHandling.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/Services/Shake/QRNShakeGestureHandler.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/OperationQueue.h"

namespace qrn {

di::Requirements QRNLoggerController::injectionRequires() {
    using C = QRNLoggerController;
    return {di::property("settings", &C::settings),
            di::property("sessionHandler", &C::sessionHandler),
            di::property("uiHandler", &C::uiHandler),
            di::property("accelerometerHandler", &C::accelerometerHandler),
            di::property("shakeGestureHandler", &C::shakeGestureHandler),
            di::property("exceptionHandler", &C::exceptionHandler),
            di::property("feedbackHandler", &C::feedbackHandler),
            di::property("errorHandler", &C::errorHandler),
            di::property("objectLogger", &C::objectLogger),
            di::property("logHandler", &C::logHandler),
            di::property("networkService", &C::networkService),
            di::property("uploadingQueue", &C::uploadingQueue),
            di::property("factory", &C::factory),
            di::property("migrationService", &C::migrationService)};
}

// Works on the injected members, so the queue, the factory and the two handlers passed to the
// connection have to be filled in before it runs.
void QRNLoggerController::awakeFromInjection() {
    if (uploadingQueue) uploadingQueue->setMaxConcurrentOperationCount(1);
    if (factory) sessionUIConnector = factory->getObject<QRNQASessionUIConnection>(uiHandler, sessionHandler);
}

void QRNLoggerController::start() {
    if (migrationService && migrationService->migrationNeeded()) {
        // The service reports back (and the start goes on) before startMigration returns.
        migrationService->setDelegate(weakAs<QRNMigrationServiceDelegate>());
        migrationService->startMigration();
        // The finish callback has already called startLogger by now; falling through would install
        // the hook and log in a second time.
        return;
    }
    startLogger();
}

// The failed tasks are not looked at, so a failed migration does not hold up the start. Clearing
// the delegate afterwards keeps a later run of the service from starting the logger again.
void QRNLoggerController::migrationServiceDidFinishedMigration(QRNMigrationService& service, const QRNMigrationTasks&) {
    startLogger();
    service.setDelegate({});
}

void QRNLoggerController::startLogger() {
    QRNDebugLog("%@", QRNLocalizedString("Starting Norvella"));
    if (exceptionHandler) exceptionHandler->setUncaughtExceptionHandler();
    enableShakeToReportIfAvailable();
    if (sessionHandler) sessionHandler->attemptToLogin();
}

void QRNLoggerController::enableShakeToReportIfAvailable() {
    if (!settings || !settings->isReportOnShakeEnabled()) return;
    if (accelerometerHandler) {
        accelerometerHandler->setDelegate(weakAs<QRNAccelerometerHandlerDelegate>());
        accelerometerHandler->turnOnAccelerometer();
    }
    // The two handlers are independent: without an accelerometer handler the gesture is still
    // hooked.
    if (!shakeGestureHandler) return;
    // The controller owns the handler and the handler keeps this block, so a strong capture would
    // form a cycle and neither would be freed.
    auto weak = weakAs<QRNLoggerController>();
    shakeGestureHandler->reportScreenBlock = [weak] {
        auto self = weak.lock();
        if (self && self->uiHandler) self->uiHandler->showReportProblemScreen();
    };
    shakeGestureHandler->turnOnShakeGestureToReportProblem();
}

void QRNLoggerController::accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling&) {
    if (!sessionHandler || !sessionHandler->currentSessionHandle()) return;
    if (uiHandler) uiHandler->showReportProblemScreen();
}

void QRNLoggerController::stop() {
    QRNDebugLog("%@", QRNLocalizedString("Stoping Norvella"));
    // The queue holds one running upload at a time. It is cancelled before the network, so an
    // upload that ends through the network cancel is not followed by the next one waiting.
    if (uploadingQueue) uploadingQueue->cancelAllOperations();
    if (networkService) networkService->cancel();
    if (sessionHandler) {
        if (auto session = sessionHandler->currentSessionHandle()) session->clearMemoryWarningIndicator();
    }
}

}  // namespace qrn
