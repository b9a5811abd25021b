#include "Norvella/UI/Presentation/QRNWindowManager.h"

#include "Platform/UIKit/Application.h"

namespace qrn {

unsigned QRNWindowManager::supportedInterfaceOrientationMaskForKeyWindow() const {
    auto& application = ui::Application::shared();
    return application.supportedInterfaceOrientationsForWindow(application.keyWindow());
}

}  // namespace qrn
