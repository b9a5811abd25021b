#pragma once
// The sketching screen: one screenshot full screen under a floating bar (Cancel, Done), marked up
// with the pencil or the spray; a double tap hides or shows bar and buttons together. Done hands
// the screenshot with its sketch to the issue composer (re-edited: under its own id, so that it
// replaces its record) and tells the report screen; Cancel of a fresh screenshot closes the whole
// report window without adding it, of a re-edit only this screen. Every dismissal through
// dismissModalViewControllerAnimated tells the delegate first. Main thread only (ui::ViewController's and ui::View's
// entries, which drive it, check it).

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Forward.h"
#include "Quillory/PreProduction/Views/QLYBaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYIssueComposer;
class QLYNavigationBarContainerView;
class QLYSketchingScreenshotView;

class QLYSketchingScreenshotViewControllerDelegate {
public:
    virtual ~QLYSketchingScreenshotViewControllerDelegate() = default;
    virtual void didSaveScreenshot() = 0;
    virtual void didCancelScreenshot() = 0;
    virtual void didDismissSketchController() = 0;
};

class QLYSketchingScreenshotViewController : public QLYBaseViewController {
public:
    static constexpr double ShowInterfaceDelay = 0.6;

    // initWithImage:overlay:issueComposer: not in edit mode.
    QLYSketchingScreenshotViewController(gfx::ImagePtr image, gfx::ImagePtr overlay,
                                         std::shared_ptr<QLYIssueComposer> composer);

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void configureNavigationBar(ui::NavigationBar& bar);

    std::shared_ptr<QLYSketchingScreenshotView> editScreenshotView();
    std::shared_ptr<QLYNavigationBarContainerView> navigationBarContainerView();

    void toggleOverlayVisibility();
    // The sketch at the screenshot's size, not opaque; none without a sketch.
    gfx::ImagePtr overlayImage();
    // Always the zero rectangle.
    gfx::Rect overlayFrame() const { return {}; }
    // Tells the delegate, then dismisses as the platform does.
    void dismissModalViewControllerAnimated(bool animated);

    void cancelButtonPressed();
    // Done.
    void reportButtonPressed();
    void clearButtonPressed();
    void drawTypeButtonPressed(ui::Control& button);

    const gfx::ImagePtr& screenshot() const { return screenshot_; }
    const gfx::ImagePtr& sreenshotAfterEdit() const { return sreenshotAfterEdit_; }
    const std::shared_ptr<QLYIssueComposer>& issueComposer() const { return issueComposer_; }
    std::shared_ptr<QLYSketchingScreenshotViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QLYSketchingScreenshotViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    bool isEditMode() const { return isEditMode_; }
    void setIsEditMode(bool editMode) { isEditMode_ = editMode; }
    const std::optional<std::string>& screenshotId() const { return screenshotId_; }
    void setScreenshotId(std::optional<std::string> id) { screenshotId_ = std::move(id); }

private:
    gfx::ImagePtr screenshot_;
    gfx::ImagePtr sreenshotAfterEdit_;
    std::shared_ptr<QLYIssueComposer> issueComposer_;
    std::weak_ptr<QLYSketchingScreenshotViewControllerDelegate> delegate_;
    bool isEditMode_ = false;
    std::optional<std::string> screenshotId_;
};

}  // namespace qly
