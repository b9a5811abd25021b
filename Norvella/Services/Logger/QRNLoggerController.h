#pragma once
// The running SDK: one object per start, built by the start mode's injector with the handlers its
// module binds. Its start runs pending data migration, then installs the exception hook, turns on
// shake reporting and asks the session handler to log in. It owns its injector, and with it the
// singletons that injector built.

#include "Norvella/Services/Migration/QRNMigrationService.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>

namespace base {
class OperationQueue;
}  // namespace base

namespace qrn {

class QRNErrorHandling;
class QRNExceptionHandling;
class QRNFeedbackHandling;
class QRNInternalSettings;
class QRNLogHandler;
class QRNNetworkService;
class QRNObjectLogger;
class QRNQASessionUIConnection;
class QRNSessionHandling;
class QRNShakeGestureHandler;
class QRNUIHandling;

class QRNLoggerController : public base::Object,
                            public QRNAccelerometerHandlerDelegate,
                            public QRNMigrationServiceDelegate {
public:
    static di::Requirements injectionRequires();
    // Uploads run one at a time; the session-UI connection is built with the UI and session handlers.
    void awakeFromInjection();

    // Migration first when it is due (synchronously, whatever its outcome), then startLogger.
    void start();
    // The "Starting" line, the uncaught-exception hook, shake reporting, the login.
    void startLogger();
    // Only with report-on-shake on: the controller hears the shakes, and the platform's shake
    // event is hooked.
    void enableShakeToReportIfAvailable();
    // Cancels the waiting uploads and the network thread and clears the memory-warning indicator.
    // Shake detection, the exception hook and the log redirection stay as they are.
    void stop();

    // The report screen, while the session handler has a live session.
    void accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling& handler) override;
    void migrationServiceDidFinishedMigration(QRNMigrationService& service,
                                              const QRNMigrationTasks& failedTasks) override;

    std::shared_ptr<QRNInternalSettings> settings;
    std::shared_ptr<QRNSessionHandling> sessionHandler;
    std::shared_ptr<QRNUIHandling> uiHandler;
    std::shared_ptr<QRNAccelerometerHandling> accelerometerHandler;
    std::shared_ptr<QRNShakeGestureHandler> shakeGestureHandler;
    std::shared_ptr<QRNExceptionHandling> exceptionHandler;
    std::shared_ptr<QRNFeedbackHandling> feedbackHandler;
    std::shared_ptr<QRNErrorHandling> errorHandler;
    std::shared_ptr<QRNObjectLogger> objectLogger;
    std::shared_ptr<QRNLogHandler> logHandler;
    std::shared_ptr<QRNNetworkService> networkService;
    std::shared_ptr<base::OperationQueue> uploadingQueue;
    std::shared_ptr<QRNQASessionUIConnection> sessionUIConnector;
    std::shared_ptr<di::ObjectFactory> factory;
    // Set by the controller factory.
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNMigrationService> migrationService;
};

}  // namespace qrn
