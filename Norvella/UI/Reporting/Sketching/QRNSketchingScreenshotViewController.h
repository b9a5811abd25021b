#pragma once
// The screenshot editor ("Screenshot Editor"): one screenshot full screen under a floating bar
// (Cancel, Done) with the pencil/spray/clear toolbar at the bottom; a double tap shows or hides
// bar and toolbar together. Done stores the screenshot with its sketch in the composer (in edit
// mode in place of the screenshot with the same id, else as a new one); Cancel leaves the composer
// alone. Either fades out first and then tells the delegate. Main thread only (ui::ViewController's and ui::View's
// entries, which drive it, check it).

#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotViewControllerDelegate.h"
#include "Norvella/Utility/QRNGeometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Forward.h"

#include <functional>
#include <memory>
#include <string>

namespace qrn {

class QRNIssueComposer;
class QRNNavigationBarContainerView;
class QRNSketchingScreenshotView;

class QRNSketchingScreenshotViewController;

class QRNSketchingScreenshotViewController : public QRNBaseViewController {
public:
    static di::Requirements injectionRequires() { return QRNBaseViewController::injectionRequires(); }

    QRNSketchingScreenshotViewController() = default;
    // initWithImage:overlay:issueComposer: not in edit mode.
    QRNSketchingScreenshotViewController(gfx::ImagePtr image, gfx::ImagePtr overlay,
                                         std::shared_ptr<QRNIssueComposer> composer)
        : screenshot(std::move(image)), screenshotAfterEdit(std::move(overlay)), issueComposer(std::move(composer)) {}

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void configureNavigationBar(ui::NavigationBar& bar);

    void showInAnimation();
    void showOutAnimationWithCompletion(std::function<void()> completion);

    void clearButtonPressed();
    void pencilButtonPressed(ui::Control& button);
    void sprayButtonPressed(ui::Control& button);
    void toggleOverlayVisibility();

    // The sketch at the screenshot's size, or none.
    gfx::ImagePtr overlayImage();
    // Always the zero rectangle.
    QRNRect overlayFrame() const { return {}; }
    void cancelButtonPressed();
    void reportButtonPressed();

    std::shared_ptr<QRNNavigationBarContainerView> navigationBarContainerView();
    std::shared_ptr<QRNSketchingScreenshotView> editScreenshotView();

    std::weak_ptr<QRNSketchingScreenshotViewControllerDelegate> delegate;
    bool isEditMode = false;
    std::string screenshotId;
    gfx::ImagePtr screenshot;
    gfx::ImagePtr screenshotAfterEdit;
    std::shared_ptr<QRNIssueComposer> issueComposer;
};

}  // namespace qrn
