#pragma once
// The manager of the SDK's overlay window: it creates the one window above the host's windows,
// puts a screen controller into it with a show animation, takes it away with a hide animation and
// answers whether an SDK screen is up. The window and its type (0 full screen, 1 the small window
// on a pad) are process-wide: every manager shares them. On dismissal the manager forgets the
// window at once; the hide animation holds it until it ends. Main thread only.

#include "Norvella/Utility/QRNWindow.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/ViewController.h"

#include <cstdint>
#include <memory>

namespace qrn {

enum QRNWindowType : std::int32_t { QRNWindowTypeFullScreen = 0, QRNWindowTypeSmallWindow = 1 };

class QRNWindowManager : public base::Object {
public:
    static di::Requirements injectionRequires() { return {di::property("factory", &QRNWindowManager::factory)}; }

    // A fresh hidden window in place of the current one (which fades out first).
    virtual void setupWindow();
    // A window of that type (a new one when the type changes) with the controller shown in it;
    // on a pad's small window inside the framed container.
    virtual void showWindowType(std::int32_t type, const ui::ViewControllerPtr& controller);
    // On a pad in the small window with its jump-in; elsewhere full screen. Every screen but the
    // report window.
    virtual void showControllerWithJumpInAnimation(base::ObjectPtr controller);
    // Full screen on every device, behind a white flash: the report window.
    virtual void showControllerWithFlashAnimation(base::ObjectPtr controller);
    // Cancel paths: the window fades out.
    virtual void dismissWindow();
    // Success paths: the window slides out.
    virtual void dismissWindowWithMoveOut();
    // The window is forgotten but left as it is.
    virtual void dismissWindowWithoutAnimation();
    virtual bool isWindowDisplayed() const;
    // Whether the SDK screen shown (inside the small window on a pad) is of the class.
    template <typename T>
    bool isRootViewControllerKindOfClass() const {
        auto window = visibleWindow();
        return window && std::dynamic_pointer_cast<T>(window->qrnRootViewController()) != nullptr;
    }
    std::shared_ptr<QRNWindow> visibleWindow() const;
    // The orientations the host app allows for its key window (an interface-orientation mask).
    virtual unsigned supportedInterfaceOrientationMaskForKeyWindow() const;

    std::shared_ptr<di::ObjectFactory> factory;

private:
    template <typename Animation>
    void dismissWith();
};

}  // namespace qrn
