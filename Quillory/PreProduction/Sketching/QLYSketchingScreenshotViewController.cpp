/*
 * Runs the sketching screen: it builds the view, connects the buttons and gestures to it, and
 * turns the result into a screenshot for the issue composer. The drawing itself stays in the
 * view's drawing layer, and this class only clears it, switches its tool and reads its sketch.
 * Done and Cancel both tell the delegate before the screen closes. Edit mode decides whether a
 * finished screenshot keeps its existing id and whether Cancel closes just this screen or the
 * whole window.
 */
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotViewController.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotView.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

namespace qly {

QLYSketchingScreenshotViewController::QLYSketchingScreenshotViewController(gfx::ImagePtr image, gfx::ImagePtr overlay,
                                                                           std::shared_ptr<QLYIssueComposer> composer)
    : screenshot_(std::move(image)), sreenshotAfterEdit_(std::move(overlay)), issueComposer_(std::move(composer)) {}

// Gives none when the view is not the container that loadView installs, so callers have to check.
std::shared_ptr<QLYNavigationBarContainerView> QLYSketchingScreenshotViewController::navigationBarContainerView() {
    return std::dynamic_pointer_cast<QLYNavigationBarContainerView>(view());
}

// Reaches the sketching view through the container instead of keeping a pointer of its own; the
// callers below treat none as nothing to do.
std::shared_ptr<QLYSketchingScreenshotView> QLYSketchingScreenshotViewController::editScreenshotView() {
    auto container = navigationBarContainerView();
    return container ? std::dynamic_pointer_cast<QLYSketchingScreenshotView>(container->contentView()) : nullptr;
}

void QLYSketchingScreenshotViewController::loadView() {
    // Starts without a frame, since the view computes its whole layout from its bounds later. An
    // overlay from an earlier edit becomes the starting sketch.
    auto sketching = QLYSketchingScreenshotView::make({}, screenshot_, sreenshotAfterEdit_);
    auto self = sharedAs<QLYSketchingScreenshotViewController>();
    // The controller owns the view, the view its buttons and recognizer, and those the callbacks;
    // a strong pointer in a callback would close that ring and keep the screen alive.
    auto weak = weakAs<QLYSketchingScreenshotViewController>();
    sketching->clearButton()->addTarget(
        self,
        [weak](ui::Control&, const ui::Event*) {
            if (auto s = weak.lock()) s->clearButtonPressed();
        },
        ui::ControlEventTouchUpInside);
    sketching->drawTypeButton()->addTarget(self, &QLYSketchingScreenshotViewController::drawTypeButtonPressed,
                                           ui::ControlEventTouchUpInside);
    // Two taps are required, so that single touches remain free for drawing.
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget(self, [weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->toggleOverlayVisibility();
    });
    sketching->addGestureRecognizer(doubleTap);

    auto container = QLYNavigationBarContainerView::make(sketching, true);
    container->setFloatingNavigationBar(true);
    configureNavigationBar(*container->navigationBar());
    // Installed last, when the sketching view and the bar are fully set up.
    setView(container);
}

void QLYSketchingScreenshotViewController::configureNavigationBar(ui::NavigationBar& bar) {
    auto item = std::make_shared<ui::NavigationItem>();
    // The theme comes first, so the two buttons set below stand whatever it does to the item;
    // without a theme the item is used plain.
    if (auto theme = QLYThemeManager::currentTheme()) theme->themeSketchingScreenshotNavigationItem(*item);
    // The bar belongs to the view, so its buttons must not hold the controller strongly either.
    auto weak = weakAs<QLYSketchingScreenshotViewController>();
    auto cancel = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Cancel, shared_from_this(),
                                                        [weak](ui::BarButtonItem&) {
                                                            if (auto s = weak.lock()) s->cancelButtonPressed();
                                                        });
    auto done = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Done, shared_from_this(),
                                                      [weak](ui::BarButtonItem&) {
                                                          if (auto s = weak.lock()) s->reportButtonPressed();
                                                      });
    // The bar's tint is the bar's own colour: its buttons' titles stand out in white.
    cancel->setTintColor(gfx::Color::whiteColor());
    done->setTintColor(gfx::Color::whiteColor());
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(done);
    bar.setItems({item});
}

void QLYSketchingScreenshotViewController::viewDidAppear(bool animated) {
    QLYBaseViewController::viewDidAppear(animated);
    // Looked up now but held weakly, so that a screen closed during the delay is neither kept
    // alive nor shown its interface.
    std::weak_ptr<QLYSketchingScreenshotView> weakView = editScreenshotView();
    base::performAfterDelay(
        shared_from_this(), "showInterface",
        [weakView] {
            if (auto sketching = weakView.lock()) sketching->showInterface();
        },
        ShowInterfaceDelay);
}

void QLYSketchingScreenshotViewController::toggleOverlayVisibility() {
    auto sketching = editScreenshotView();
    auto container = navigationBarContainerView();
    if (!sketching || !container) return;
    // The buttons' state decides for both, read once before either changes; the bar and the
    // buttons therefore come and go together even if they were out of step before.
    const bool visible = sketching->isOverlayVisible();
    container->setNavigationBarVisible(!visible, true);
    sketching->setOverlayVisible(!visible, true);
}

// The sketch has the size of the fitted view, not of the screenshot, so it is scaled to match: one
// of 320 x 480 drawn over a 640 x 960 screenshot comes back as 640 x 960.
gfx::ImagePtr QLYSketchingScreenshotViewController::overlayImage() {
    auto sketching = editScreenshotView();
    auto sketch = sketching ? sketching->drawImageOverlayView()->sketchImage() : nullptr;
    // No sketch gives none, which is the case when nothing was touched and no overlay was given.
    // Without a screenshot there is no size to scale to, and the sketch is returned as it is.
    if (!sketch || !screenshot_) return sketch;
    return QLYUtilities::scaleImage(sketch, screenshot_->size(), false);
}

void QLYSketchingScreenshotViewController::dismissModalViewControllerAnimated(bool animated) {
    // The delegate lets go of this screen when it hears of the dismissal.
    auto keep = shared_from_this();
    // The delegate hears of the dismissal before it starts; the pointer above keeps this object
    // valid for the call that follows.
    if (auto listener = delegate()) listener->didDismissSketchController();
    dismissViewControllerAnimated(animated, nullptr);
}

// Only tells the delegate and closes; no screenshot is built, so the composer keeps what it had.
void QLYSketchingScreenshotViewController::cancelButtonPressed() {
    if (auto listener = delegate()) listener->didCancelScreenshot();
    // In edit mode the report screen lies underneath and only this screen goes; otherwise the
    // kit's whole window is closed.
    if (isEditMode_)
        dismissModalViewControllerAnimated(true);
    else
        QLYWindowManager::dismissWindow();
}

void QLYSketchingScreenshotViewController::reportButtonPressed() {
    // The sketch is read before anything closes. An edited screenshot passes its id along, while a
    // new one is made without.
    auto shot = isEditMode_
                    ? QLYScreenshot::screenshotWithImage(screenshot_, overlayImage(), overlayFrame(), screenshotId_)
                    : QLYScreenshot::screenshotWithImage(screenshot_, overlayImage(), overlayFrame());
    // The composer gets the screenshot before the delegate hears that it was saved, so a delegate
    // that reads the composer then finds it there.
    if (issueComposer_) issueComposer_->addScreenshot(shot);
    // Fades out only the buttons; the sketch was already taken and does not contain them.
    if (auto sketching = editScreenshotView()) sketching->setOverlayVisible(false, true);
    if (auto listener = delegate()) listener->didSaveScreenshot();
    // From system 5.0 on the report screen plays its own save animation.
    dismissModalViewControllerAnimated(QLYUtilities::systemVersion() < 50000);
}

// Removes the marks but leaves the current tool, so the switch button still shows the right one.
void QLYSketchingScreenshotViewController::clearButtonPressed() {
    if (auto sketching = editScreenshotView()) sketching->drawImageOverlayView()->clearSketches();
}

// The button starts unselected and the drawing layer starts with the pencil, and each press flips
// both. Switching the tool anywhere else would leave the button showing the wrong one.
void QLYSketchingScreenshotViewController::drawTypeButtonPressed(ui::Control& button) {
    button.setSelected(!button.isSelected());
    // The label is read after the flip, so it names the tool now in use: the first press gives
    // "Spray", the second "Pencil".
    button.setAccessibilityLabel(QLYSketchingScreenshotView::drawTypeLabel(button.isSelected()));
    if (auto sketching = editScreenshotView()) sketching->drawImageOverlayView()->switchType();
}

}  // namespace qly
