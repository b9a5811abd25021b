#include "Norvella/Services/Errors/QRNExceptionHandling.h"

#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Logger/QRNInternalLogger.h"
#include "Norvella/UI/Reporting/QRNCrashIssueComposer.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

std::string QRNExceptionHandler::crashMessage(const std::optional<std::string>& name,
                                              const std::optional<std::string>& reason) {
    return base::format(QRNLocalizedString("Name: %@\nReason:%@"), name, reason);
}

void QRNExceptionHandler::handleExceptionWithName(const std::optional<std::string>&, const std::optional<std::string>&,
                                                  std::shared_ptr<QRNDebugInfo>) {}

void QRNExceptionHandler::handleExceptionLog(const base::Exception& exception) {
    auto debugInfo = QRNDebugInfo::infoWithStackTrace(exception.callStackReturnAddresses(), std::nullopt, 0, std::nullopt);
    handleExceptionWithName(exception.name(), exception.reason(), std::move(debugInfo));
}

void QRNExceptionHandler::handleApplicationException(const base::Exception& exception) {
    if (currentSession) currentSession->applicationCrahsedWithHighLevelException(exception);
}

void QRNExceptionHandler::setUncaughtExceptionHandler() { base::setUncaughtExceptionHandler(QRNHandleUncaughtException); }

void QRNSilentExceptionHandler::handleExceptionWithName(const std::optional<std::string>& name,
                                                        const std::optional<std::string>& reason,
                                                        std::shared_ptr<QRNDebugInfo> debugInfo) {
    if (!currentSession) return;
    currentSession->logObject(std::make_shared<QRNIssue>(std::move(debugInfo), crashMessage(name, reason),
                                                         QRNIssueTypeCrash, QRNIssue::Attachments{}));
}

void QRNQAModeExceptionHandler::handleExceptionWithName(const std::optional<std::string>& name,
                                                        const std::optional<std::string>& reason,
                                                        std::shared_ptr<QRNDebugInfo> debugInfo) {
    std::shared_ptr<QRNCrashIssueComposer> composer;
    if (factory) composer = factory->getObject<QRNCrashIssueComposer>();
    if (!composer) composer = std::make_shared<QRNCrashIssueComposer>();
    composer->setDebugInfo(std::move(debugInfo));
    composer->setMessage(crashMessage(name, reason));
    if (visibleWindowsRenderer) {
        if (auto image = visibleWindowsRenderer->renderVisibleWindowsIntoImage())
            composer->addScreenshot(QRNScreenshot::screenshotWithImage(std::move(*image), std::nullopt, QRNRect{}));
    }
    if (currentSession) currentSession->logObject(composer->issue());
}

}  // namespace qrn
