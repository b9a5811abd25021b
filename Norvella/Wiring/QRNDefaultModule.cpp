/*
 * Tells an injector which class or object to hand out for the types the SDK asks for. Configuring
 * makes four groups of bindings: singletons and platform objects, handlers by protocol, theme and
 * strings, and at the end the settings of the start. Only the last group reads the module's own
 * state, a weak pointer, so the caller must set it first and keep the object alive until
 * configuring is done. The singletons carry state between callers: the logger and the session are
 * found again later by asking an injector for their class.
 */
#include "Norvella/Wiring/QRNDefaultModule.h"

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/Conditions/QRNCustomConditionDataGroup.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Norvella/Resources/Strings/QRNZEVStrings.h"
#include "Norvella/Services/Errors/QRNErrorHandling.h"
#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Screens/QRNFeedbackHandling.h"
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"
#include "Norvella/Services/Session/QRNSessionDescriptorHandling.h"
#include "Norvella/Services/Setup/QRNServerURLHandler.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/Services/Shake/QRNMotionManagerHandler.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/QRNToastWindow.h"
#include "Norvella/UI/Presentation/QRNUserPhotoImager.h"
#include "Norvella/UI/Presentation/QRNZEVThemeFactory.h"
#include "Norvella/Wiring/QRNInjectableStringsManager.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/QRNNSLogChanger.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/NetworkReachability.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

void QRNDefaultModule::configure() {
    di::Module::configure();
    // The core cannot see the screens; it learns here which controllers are the SDK's own.
    QRNCustomConditionDataGroup::setOwnScreenTest(&QRNBaseViewController::isBaseViewController);
    bindSingletons();
    bindHandlers();
    bindThemeAndTranslations();
    bindSettings();
}

void QRNDefaultModule::bindSingletons() {
    // QRNInternalLogger looks itself up through the default injector at each call; without a
    // single instance a lookup could get a new logger, with neither settings nor controller.
    registerSingleton<QRNInternalLogger>();
    registerSingleton<QRNNetworkService>();
    // The upload queue.
    registerSingleton<base::OperationQueue>();
    registerSingleton<QRNMotionManagerHandler>();
    // The logger's flush() asks the running injector for this class and must reach the very
    // session that the controller's objects share.
    registerSingleton<QRNCurrentSession>();
    registerSingleton<QRNConditionHandler>();
    // The groups it makes report to it through their protocol.
    bindClassToProtocol<QRNConditionHandler, QRNConditionsGroupDelegate>();
    // Two steps: a request for the base class is led to the injectable one, and that one is kept
    // single, so callers by either name share one manager and its table.
    bindClassToClass<QRNInjectableStringsManager, QRNStringsManager>();
    registerSingleton<QRNInjectableStringsManager>();
    registerSingleton<QRNToastWindow>();
    registerSingleton<QRNWelcomeMessage>();

    // The machine's monitor, one per injector, for everything that asks for a reachability.
    bindClassToClass<sys::NetworkReachability, sys::Reachability>();
    registerSingleton<sys::NetworkReachability>();

    // These platform objects exist already, one for the process, so the objects themselves are
    // bound and injectors made from this module hand out the same ones.
    bindToClass<base::NotificationCenter>(
        base::NotificationCenter::defaultCenter().sharedAs<base::NotificationCenter>());
    bindToClass<base::FileManager>(base::FileManager::defaultManager());
    bindToClass<sys::Device>(sys::Device::currentDevice());
    bindToClass<ui::Screen>(ui::Screen::mainScreen());
    bindToClass<ui::Application>(ui::Application::sharedPtr());
}

void QRNDefaultModule::bindHandlers() {
    bindClassToProtocol<QRNServerURLHandler, QRNServerURLHandling>();
    bindClassToProtocol<QRNQASessionHandlerUIConnection, QRNQASessionUIConnection>();
    bindClassToProtocol<QRNSessionDescriptorHandler, QRNSessionDescriptorHandling>();
    bindClassToProtocol<QRNSilentAccelerometerHandler, QRNAccelerometerHandling>();
    bindClassToProtocol<QRNSilentFeedbackHandler, QRNFeedbackHandling>();
    bindClassToProtocol<QRNSilentErrorHandler, QRNErrorHandling>();
    bindClassToProtocol<QRNSilentExceptionHandler, QRNExceptionHandling>();
    // The configurator holds its log changer by protocol.
    bindClassToProtocol<QRNNSLogChanger, QRNNSLogChanging>();
    bindClassToProtocol<QRNUserPhotoImager, QRNUserPhotoImaging>();
    // The core shows its toasts through the protocol; every request gets a controller of its own.
    bindClassToProtocol<QRNToastController, QRNToastPresenting>();
}

void QRNDefaultModule::bindThemeAndTranslations() {
    bindClassToProtocol<QRNZEVThemeFactory, QRNThemeCreating>();
    // This is the table QRNInjectableStringsManager receives through its stringsTable requirement.
    bindClassToClass<QRNZEVStrings, QRNStringsTable>();
}

void QRNDefaultModule::bindSettings() {
    // Locking once keeps the object alive over both bindings. A bare default module has no
    // settings, so neither is made.
    auto settings = settings_.lock();
    if (!settings) return;
    bindToProtocol<QRNPrivateSetting>(settings);
    bindToClass<QRNInternalSettings>(settings);
}

}  // namespace qrn
