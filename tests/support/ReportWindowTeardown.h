#pragma once
// The end of an SDK screen scene that shows its screens through the stand-in window manager,
// written once for those scenes: the manager lets go of its window and the screens it showed (a
// shown screen holds the manager, so the pair would outlive the test), the host app's window is
// hidden, and the theme and the default injector are what they were before the scene.

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/Window.h"

#include <memory>

namespace testsupport {

class ReportWindowTeardown {
public:
    // Called from the scene's destructor, while its members still live.
    template <typename WindowManager>
    void run(WindowManager& windows, const ui::WindowPtr& hostAppWindow = nullptr) const {
        windows.letGo();
        if (hostAppWindow) hostAppWindow->setHidden(true);
        qrn::QRNThemeManager::setCurrentTheme(nullptr);
        di::setDefaultInjector(injectorBefore_);
    }

private:
    // Taken when the scene is made, before it installs its own.
    std::shared_ptr<di::Injector> injectorBefore_ = di::defaultInjector();
};

}  // namespace testsupport
