/*
 * Opens the login and test-cycle screens in one pattern: get the controller from the object
 * factory, fill in its fields, hand it to the window manager and return it. The fields are set
 * before the window manager is called, so the controller has them by the time it is shown. A null
 * result means that the factory gave no controller or, for test cycles, that the list was empty;
 * the window manager has then not been called.
 */
#include "Norvella/UI/Presentation/QRNLoginScreens.h"

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Model/Session/QRNEndpointProviding.h"
#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Services/Network/QRNResetPasscodeService.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewController.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNQuickLoginViewController.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"
#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

std::shared_ptr<QRNCredentialsLoginViewController> QRNShowCredentialsLoginScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    std::shared_ptr<QRNLoginDescriptor> loginDescriptor, std::shared_ptr<QRNEndpointProviding> endpointProvider,
    std::weak_ptr<QRNLoginViewControllerDelegate> delegate) {
    base::assertMainThread();
    auto screen = factory.getObject<QRNCredentialsLoginViewController>();
    if (!screen) return nullptr;
    screen->loginDescriptor = std::move(loginDescriptor);
    // The endpoint provider goes to the factory as an argument of the request for the service, not
    // to the screen. It is moved here and must not be used below this line.
    screen->resetPasscodeService = factory.getObject<QRNResetPasscodeService>(std::move(endpointProvider));
    // The delegate comes in as a weak_ptr, so this call does not keep it alive; the caller has to
    // see that something else owns it.
    screen->delegate = std::move(delegate);
    windowManager.showControllerWithJumpInAnimation(screen);
    return screen;
}

std::shared_ptr<QRNQuickLoginViewController> QRNShowQuickLoginScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    const std::vector<std::shared_ptr<QRNUserDataModel>>& users, std::shared_ptr<QRNLoginDescriptor> loginDescriptor,
    std::weak_ptr<QRNLoginViewControllerDelegate> delegate) {
    base::assertMainThread();
    // The users are passed with the request, so the factory has them while it makes the
    // controller, unlike the fields set below.
    auto screen = factory.getObject<QRNQuickLoginViewController>(users);
    if (!screen) return nullptr;
    screen->loginDescriptor = std::move(loginDescriptor);
    screen->delegate = std::move(delegate);
    windowManager.showControllerWithJumpInAnimation(screen);
    return screen;
}

std::shared_ptr<QRNTestCyclesViewController> QRNShowTestCyclesScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    const std::vector<std::shared_ptr<QRNTestCycle>>& testCycles,
    std::shared_ptr<QRNTestCyclesViewControllerDelegate> delegate) {
    base::assertMainThread();
    // Checked before the factory is asked, so an empty list creates no controller and leaves the
    // current window content alone.
    if (testCycles.empty()) return nullptr;
    auto screen = factory.getObject<QRNTestCyclesViewController>(testCycles);
    if (!screen) return nullptr;
    // This delegate arrives as a shared_ptr, where the other functions take a weak_ptr, so the
    // call itself keeps it alive up to this assignment.
    screen->testCyclesDelegate = std::move(delegate);
    windowManager.showControllerWithJumpInAnimation(screen);
    return screen;
}

std::shared_ptr<QRNOfflineTestCycleViewController> QRNShowOfflineTestCycleScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    std::weak_ptr<QRNOfflineTestCycleViewControllerDelegate> delegate) {
    base::assertMainThread();
    auto screen = factory.getObject<QRNOfflineTestCycleViewController>();
    if (!screen) return nullptr;
    screen->delegate = std::move(delegate);
    windowManager.showControllerWithJumpInAnimation(screen);
    return screen;
}

}  // namespace qrn
