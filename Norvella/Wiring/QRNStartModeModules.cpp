#include "Norvella/Wiring/QRNStartModeModules.h"

#include "Norvella/Services/Errors/QRNErrorHandling.h"
#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Session/QRNBaseSessionHandler.h"
#include "Norvella/Services/Session/QRNQASessionHandler.h"
#include "Norvella/Services/Session/QRNSessionDescriptorHandling.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Reporting/QRNFeedbackHandler.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/QRNQAModeExceptionHandler.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"

namespace qrn {

void QRNModuleMarket::configure() {
    QRNDefaultModule::configure();
    bindClassToProtocol<QRNSilentSessionHandler, QRNSessionHandling>();
    bindClassToProtocol<QRNHeadlessUIHandler, QRNUIHandling>();
    bindClassToProtocol<QRNFeedbackHandler, QRNFeedbackHandling>();
}

void QRNModuleQA::configure() {
    QRNDefaultModule::configure();
    registerSingleton<QRNWindowManager>();
    // One image factory, and so one memory cache of theme images, per injector. Font loaders and
    // font factories are made anew for each request.
    registerSingleton<QRNImageFactory>();

    bindClassToProtocol<QRNQASessionHandler, QRNSessionHandling>();
    bindClassToProtocol<QRNQASessionDescriptorHandler, QRNSessionDescriptorHandling>();
    bindClassToProtocol<QRNUIHandler, QRNUIHandling>();
    bindClassToProtocol<QRNAccelerometerHandler, QRNAccelerometerHandling>();
    bindClassToProtocol<QRNQAModeExceptionHandler, QRNExceptionHandling>();
    bindClassToProtocol<QRNErrorHandler, QRNErrorHandling>();

    // One per run: the message is never found due twice in one run.
    registerSingleton<QRNWelcomeMessageHandler>();

    registerSingleton<QRNBugIssueComposer>();
    // Settings that are missing count as feedback switched off.
    auto settings = this->settings();
    if (settings && settings->withFeedback()) {
        registerSingleton<QRNFeedbackIssueComposer>();
    } else {
        bindToClass<QRNFeedbackIssueComposer>(std::make_shared<QRNDisabledIssueComposer>());
    }
}

void QRNModuleRovikQA::configure() {
    QRNModuleQA::configure();
    bindClassToProtocol<QRNRovikUIHandler, QRNUIHandling>();
    bindClassToClass<QRNRovikReportIssueViewController, QRNReportIssueViewController>();
}

}  // namespace qrn
