#pragma once
// The tutorial's shake page: a caption, a phone rocking as if shaken (with its shadow and motion
// marks), a second caption; a real shake while the page is on screen moves the tutorial on.
// Main thread only (ui::ViewController's and ui::View's entries, which drive it, check it).

#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <vector>

namespace qrn {

class QRNStringsManager;
class QRNTutorialShakePageShakeAnimation;
class QRNTutorialShakePageView;

class QRNTutorialShakePageViewController : public ui::ViewController,
                                           public QRNAutomaticTutorialTransitioning,
                                           public QRNAccelerometerHandlerDelegate {
public:
    static di::Requirements injectionRequires();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::shared_ptr<QRNTutorialShakePageView> shakeView();

    void setTopLabelText();
    void setDeviceImage();
    void setBottomLabelText();

    void accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling& handler) override;
    ui::ViewControllerPtr viewControllerToTransitionAutomaticallyFromViewControllers(
        const std::vector<ui::ViewControllerPtr>& viewControllers) override;

    std::weak_ptr<QRNTutorialShakePageDelegate> delegate;
    std::weak_ptr<ui::ViewController> nextTutorialViewController;
    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNStringsManager> stringsManager;
    std::shared_ptr<QRNTutorialShakePageShakeAnimation> animation;
    // Its own handler, apart from the SDK core's shake reporting.
    std::shared_ptr<QRNAccelerometerHandler> accelerometerHandler;
};

}  // namespace qrn
