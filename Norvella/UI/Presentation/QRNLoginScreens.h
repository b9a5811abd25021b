#pragma once
// How the QA UI handlers open the login and test-cycle screens: each screen is made by the object
// factory (so its injected services and window manager are set), given what the handler knows and
// shown as the overlay window's root with the jump-in animation. None of them asks whether a window
// is displayed: the new screen takes the window. Main thread only.

#include "Norvella/UI/Forward.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>
#include <vector>

namespace qrn {

class QRNEndpointProviding;
class QRNLoginDescriptor;
class QRNLoginViewControllerDelegate;
class QRNTestCycle;
class QRNUserDataModel;
class QRNWindowManager;

// The credentials form, with a reset-passcode service on the endpoint provider.
std::shared_ptr<QRNCredentialsLoginViewController> QRNShowCredentialsLoginScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    std::shared_ptr<QRNLoginDescriptor> loginDescriptor, std::shared_ptr<QRNEndpointProviding> endpointProvider,
    std::weak_ptr<QRNLoginViewControllerDelegate> delegate);

std::shared_ptr<QRNQuickLoginViewController> QRNShowQuickLoginScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    const std::vector<std::shared_ptr<QRNUserDataModel>>& users, std::shared_ptr<QRNLoginDescriptor> loginDescriptor,
    std::weak_ptr<QRNLoginViewControllerDelegate> delegate);

// Nothing for an empty list.
std::shared_ptr<QRNTestCyclesViewController> QRNShowTestCyclesScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    const std::vector<std::shared_ptr<QRNTestCycle>>& testCycles,
    std::shared_ptr<QRNTestCyclesViewControllerDelegate> delegate);

std::shared_ptr<QRNOfflineTestCycleViewController> QRNShowOfflineTestCycleScreen(
    const di::ObjectFactory& factory, QRNWindowManager& windowManager,
    std::weak_ptr<QRNOfflineTestCycleViewControllerDelegate> delegate);

}  // namespace qrn
