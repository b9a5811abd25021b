#pragma once
// The full-screen preview of a feedback's screenshot: the backdrop fades in as the view loads, a
// hint bubble says how to close it, and a tap fades the backdrop out and then asks the delegate to
// remove the preview. Main thread only (ui::ViewController's and ui::View's entries, which drive it, check it).

#include "Norvella/UI/Reporting/ScreenshotPreview/QRNScreenShotFullScreenView.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ViewController.h"

#include <functional>
#include <memory>

namespace qrn {

class QRNScreenShotFullScreenViewController;

class QRNScreenShotFullScreenViewControllerDelegate {
public:
    virtual ~QRNScreenShotFullScreenViewControllerDelegate() = default;
    // Sent once the fade-out has ended; the delegate removes the controller.
    virtual void screenShotFullScreenViewControllerWantsDismiss(QRNScreenShotFullScreenViewController& controller) = 0;
};

class QRNScreenShotFullScreenViewController : public ui::ViewController {
public:
    static constexpr double FadeDuration = 0.2;

    QRNScreenShotFullScreenViewController() = default;
    // initWithScreenShot:
    explicit QRNScreenShotFullScreenViewController(gfx::ImagePtr screenShot) : screenShot(std::move(screenShot)) {}

    std::shared_ptr<QRNScreenShotFullScreenView> fullScreenView();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void didTapContentView(ui::TapGestureRecognizer& recognizer);
    void showInAnimation();
    void showOutAnimationWithCompletion(std::function<void()> completion);

    gfx::ImagePtr screenShot;
    std::weak_ptr<QRNScreenShotFullScreenViewControllerDelegate> delegate;
};

}  // namespace qrn
