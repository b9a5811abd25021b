#pragma once
// The base class of every screen controller of the SDK's own screens: the overlay window manager
// decides the orientations, and the custom conditions never report these screens' appearance as
// the host's. Every subclass inherits the windowManager requirement besides its own.

#include "Norvella/Services/Session/QRNSessionHandling.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>

namespace qrn {

class QRNWindowManager;

class QRNBaseViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
public:
    static di::Requirements injectionRequires();

    // Whether the controller is one of the SDK's own screens (this class or a subclass).
    static bool isBaseViewController(const base::Object& controller);

    // Only the orientation the status bar has now.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    // What the host allows for its key window; the platform's default until a window manager is
    // injected.
    unsigned supportedInterfaceOrientations() const override;
    // Before system 6.0 a recogniser whose delegate this is leaves touches on controls alone.
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    std::shared_ptr<QRNWindowManager> windowManager;
};

// The base of the login screens, which answer the session handler's login callbacks.
class QRNBaseLoginViewController : public QRNBaseViewController, public QRNLoginDelegate {};

// The base of the SDK's plain views.
class QRNBasicView : public ui::View {
public:
    using ui::View::View;
};

}  // namespace qrn
