#pragma once
// What the credentials login screen needs of the tutorial and of the welcome-message handler,
// which come with the tutorial screens. Until then the tutorial is a plain page with a close
// button, and the handler never finds a message due, so no tutorial is shown. Main thread only.

#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>

namespace qrn {

class QRNTutorialViewControllerDelegate {
public:
    virtual ~QRNTutorialViewControllerDelegate() = default;
    virtual void tutorialViewControllerDismissed(const ui::ViewControllerPtr& tutorial) = 0;
};

class QRNPlaceholderTutorialViewController : public ui::ViewController {
public:
    // Held weakly.
    std::weak_ptr<QRNTutorialViewControllerDelegate> tutorialDelegate;
    // The app as the report pages show it.
    gfx::ImagePtr screenshot;

    void loadView() override;
    // Tells the delegate that the tutorial ended.
    void closeButtonPressed(ui::Control& sender);
};

class QRNWelcomeMessageHandling : public base::Object {
public:
    // The message has an address and was not shown to this user yet.
    virtual bool shouldPresentMessage(const std::shared_ptr<QRNWelcomeMessage>& /*message*/) { return false; }
    virtual void markWelcomeMessageAsPresented(const std::shared_ptr<QRNWelcomeMessage>& /*message*/) {}
};

}  // namespace qrn
