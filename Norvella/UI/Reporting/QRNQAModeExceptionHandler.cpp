/*
 * Fills a crash composer with the exception's text, debug information and a picture of the visible
 * windows, then logs the issue it makes.
 */
#include "Norvella/UI/Reporting/QRNQAModeExceptionHandler.h"

#include "Norvella/UI/Reporting/QRNCrashIssueComposer.h"

namespace qrn {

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
            composer->addScreenshot(QRNScreenshot::screenshotWithImage(std::move(image), nullptr, QRNRect{}));
    }
    // issue() waits for the queued screenshot files, so they are written before the session gets
    // the issue. Unlike discardIssue it deletes nothing, so they outlast this local composer.
    if (currentSession) currentSession->logObject(composer->issue());
}

}  // namespace qrn
