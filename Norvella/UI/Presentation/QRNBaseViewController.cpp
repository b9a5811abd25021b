/*
 * Gives the screens derived from it common rules for rotation and touches. One rotation method
 * compares with the status bar's present orientation, the other asks the injected window manager
 * for a mask and falls back to the platform's answer without one.
 */
#include "Norvella/UI/Presentation/QRNBaseViewController.h"

#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/Event.h"

namespace qrn {

di::Requirements QRNBaseViewController::injectionRequires() {
    return {di::property("windowManager", &QRNBaseViewController::windowManager)};
}

bool QRNBaseViewController::isBaseViewController(const base::Object& controller) {
    return dynamic_cast<const QRNBaseViewController*>(&controller) != nullptr;
}

bool QRNBaseViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::Application::shared().statusBarOrientation();
}

unsigned QRNBaseViewController::supportedInterfaceOrientations() const {
    if (!windowManager) return ui::ViewController::supportedInterfaceOrientations();
    return windowManager->supportedInterfaceOrientationMaskForKeyWindow();
}

bool QRNBaseViewController::shouldReceiveTouch(ui::GestureRecognizer& /*recognizer*/, const ui::Touch& touch) {
    if (QRNUtilities::systemVersion() >= 60000) return true;
    // A touch on a button is refused here, so the recogniser does not get it; a touch with no view
    // fails the cast and is received.
    return !std::dynamic_pointer_cast<ui::Control>(touch.view());
}

}  // namespace qrn
