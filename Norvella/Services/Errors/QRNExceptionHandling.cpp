/*
 * Carries exceptions to the live session by two roads. An uncaught one enters at the free function
 * QRNHandleUncaughtException, which asks the stored provider for the running handler. A logged one
 * gets debug information from its call stack and goes through handleExceptionWithName, where the
 * subclass decides what is recorded. Until a provider is set, the first road ends without effect.
 */
#include "Norvella/Services/Errors/QRNExceptionHandling.h"

#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Platform/Foundation/Format.h"

#include <mutex>

namespace qrn {

namespace {
// Guards the provider, since one thread may replace it while another is handling an exception.
std::mutex providerMutex;
QRNRunningExceptionHandlerProvider& runningHandlerProvider() {
    static auto& provider =
        *new QRNRunningExceptionHandlerProvider;  // never destroyed: threads read it while the process quits
    return provider;
}
}  // namespace

void QRNSetRunningExceptionHandlerProvider(QRNRunningExceptionHandlerProvider provider) {
    std::lock_guard lock(providerMutex);
    runningHandlerProvider() = std::move(provider);
}

void QRNHandleUncaughtException(const base::Exception& exception) {
    QRNRunningExceptionHandlerProvider provider;
    {
        // The lock covers only the copy. The provider and the handler run after its release, so
        // either may set a new provider without deadlocking on this non-recursive mutex.
        std::lock_guard lock(providerMutex);
        provider = runningHandlerProvider();
    }
    auto handler = provider ? provider() : nullptr;
    if (handler) handler->handleApplicationException(exception);
}

std::string QRNExceptionHandler::crashMessage(const std::optional<std::string>& name,
                                              const std::optional<std::string>& reason) {
    return base::format(QRNLocalizedString("Name: %@\nReason:%@"), name, reason);
}

void QRNExceptionHandler::handleExceptionWithName(const std::optional<std::string>&, const std::optional<std::string>&,
                                                  std::shared_ptr<QRNDebugInfo>) {}

void QRNExceptionHandler::handleExceptionLog(const base::Exception& exception) {
    auto debugInfo =
        QRNDebugInfo::infoWithStackTrace(exception.callStackReturnAddresses(), std::nullopt, 0, std::nullopt);
    // A virtual call: the silent handler logs an issue here, while the base class drops the
    // exception.
    handleExceptionWithName(exception.name(), exception.reason(), std::move(debugInfo));
}

void QRNExceptionHandler::handleApplicationException(const base::Exception& exception) {
    if (currentSession) currentSession->applicationCrahsedWithHighLevelException(exception);
}

void QRNExceptionHandler::setUncaughtExceptionHandler() {
    // A free function holds no handler, so the running one is looked up when the exception
    // happens, not when this is registered.
    base::setUncaughtExceptionHandler(QRNHandleUncaughtException);
}

void QRNSilentExceptionHandler::handleExceptionWithName(const std::optional<std::string>& name,
                                                        const std::optional<std::string>& reason,
                                                        std::shared_ptr<QRNDebugInfo> debugInfo) {
    if (!currentSession) return;
    currentSession->logObject(std::make_shared<QRNIssue>(std::move(debugInfo), crashMessage(name, reason),
                                                         QRNIssueTypeCrash, QRNIssue::Attachments{}));
}

}  // namespace qrn
