/*
 * The controller wraps the sketching view in a container with a floating navigation bar and fades
 * background, bars and toolbar in on load and out on leaving. Button taps go to the sketch layer,
 * and a double tap shows or hides both bars. Done builds a screenshot from the original and the
 * sketch, gives it to the composer and tells the delegate after the fade; Cancel only fades and
 * tells the delegate.
 */
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotViewController.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotView.h"
#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"
#include "Norvella/Utility/Categories/UINavigationBar+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/NavigationItem.h"

namespace qrn {

namespace {

constexpr double SketchShowInterfaceDelay = 0.6;
constexpr const char* SketchShowInterfaceSelector = "showInterface";

// The toolbar's own animation uses the same theme value and the same 0.2 fallback, so navigation
// bar and toolbar can fade at one pace.
double sketchFadeDuration() {
    auto theme = QRNThemeManager::currentTheme();
    return theme ? theme->overlayVisibilityAnimationDuration() : 0.2;
}

}  // namespace

std::shared_ptr<QRNNavigationBarContainerView> QRNSketchingScreenshotViewController::navigationBarContainerView() {
    return std::dynamic_pointer_cast<QRNNavigationBarContainerView>(view());
}

// Null when the root view is not the expected container or its content is not a sketching view;
// most callers check for that before acting.
std::shared_ptr<QRNSketchingScreenshotView> QRNSketchingScreenshotViewController::editScreenshotView() {
    auto container = navigationBarContainerView();
    return container ? std::dynamic_pointer_cast<QRNSketchingScreenshotView>(container->contentView()) : nullptr;
}

void QRNSketchingScreenshotViewController::loadView() {
    auto sketching = QRNSketchingScreenshotView::make({}, screenshot, screenshotAfterEdit);
    auto self = sharedAs<QRNSketchingScreenshotViewController>();
    // The handlers hold the controller weakly. The controller owns the view and the view its
    // controls, so a strong capture would close a cycle and keep them all alive.
    auto weak = weakAs<QRNSketchingScreenshotViewController>();
    sketching->clearButton()->addTarget(
        self,
        [weak](ui::Control&, const ui::Event*) {
            if (auto s = weak.lock()) s->clearButtonPressed();
        },
        ui::ControlEventTouchUpInside);
    // Pencil and spray handlers receive the tapped button because they change its selection; clear
    // needs no sender.
    sketching->pencilButton()->addTarget(self, &QRNSketchingScreenshotViewController::pencilButtonPressed,
                                         ui::ControlEventTouchUpInside);
    sketching->sprayButton()->addTarget(self, &QRNSketchingScreenshotViewController::sprayButtonPressed,
                                        ui::ControlEventTouchUpInside);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget(self, [weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->toggleOverlayVisibility();
    });
    sketching->addGestureRecognizer(doubleTap);

    auto container = QRNNavigationBarContainerView::make(sketching);
    container->setFloatingNavigationBar(true);
    auto bar = container->navigationBar();
    configureNavigationBar(*bar);
    // As with the toolbar, clipping is off so that the shadow can fall outside the bar, here 2
    // points below it.
    bar->setClipsToBounds(false);
    bar->layer()->setShadowOffset({0, 2});
    bar->layer()->setShadowOpacity(0.125);
    bar->layer()->setShadowRadius(3);
    // An empty image replaces the bar's own shadow image, leaving the layer shadow set above.
    qrn_setShadowImage(*bar, gfx::Image::make(0, 0));
    setView(container);
}

void QRNSketchingScreenshotViewController::configureNavigationBar(ui::NavigationBar& bar) {
    auto item = std::make_shared<ui::NavigationItem>(QRNLocalizedString("Screenshot Editor"));
    auto weak = weakAs<QRNSketchingScreenshotViewController>();
    auto cancel = ui::BarButtonItem::makeWithTitle(QRNLocalizedString("Cancel"), ui::BarButtonItemStyle::Plain,
                                                   shared_from_this(), [weak](ui::BarButtonItem&) {
                                                       if (auto s = weak.lock()) s->cancelButtonPressed();
                                                   });
    auto done = ui::BarButtonItem::makeWithTitle(QRNLocalizedString("Done"), ui::BarButtonItemStyle::Done,
                                                 shared_from_this(), [weak](ui::BarButtonItem&) {
                                                     if (auto s = weak.lock()) s->reportButtonPressed();
                                                 });
    // Without a theme the buttons keep the plain and done styles they were made with.
    if (auto theme = QRNThemeManager::currentTheme()) {
        theme->themeCancelBarButtonItem(*cancel, ui::BarButtonItemStyle::Done);
        theme->themeConfirmBarButtonItem(*done, ui::BarButtonItemStyle::Done);
    }
    cancel->setAccessibilityLabel(QRNLocalizedString("Cancel Sketch Button"));
    done->setAccessibilityLabel(QRNLocalizedString("Confirm Sketch Button"));
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(done);
    bar.setItems({item});
}

void QRNSketchingScreenshotViewController::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    // The drawing view starts with the pencil as its tool, so marking the button is enough and
    // switchToType is not needed.
    if (auto sketching = editScreenshotView()) sketching->pencilButton()->setSelected(true);
    showInAnimation();
}

// This runs at each appearance, so the toast and the delayed call come again whenever the screen
// reappears.
void QRNSketchingScreenshotViewController::viewDidAppear(bool animated) {
    QRNBaseViewController::viewDidAppear(animated);
    std::weak_ptr<QRNSketchingScreenshotView> weakView = editScreenshotView();
    base::performAfterDelay(
        shared_from_this(), SketchShowInterfaceSelector,
        [weakView] {
            // If the toolbar is already visible, as it is after the fade-in, showInterface changes
            // nothing; it matters when the toolbar was hidden during the delay.
            if (auto sketching = weakView.lock()) sketching->showInterface();
        },
        SketchShowInterfaceDelay);
    auto toast =
        QRNSimpleToastView::make(QRNLocalizedString("Double tap to show/hide menu"), QRNSimpleToastViewPositionCenter);
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeSimpleToastView(*toast);
    qrn_configureAccessibilityLabel(*toast, QRNLocalizedString("Double Tap Info Toast"), std::string());
    toast->showInView(view());
}

void QRNSketchingScreenshotViewController::showInAnimation() {
    auto sketching = editScreenshotView();
    auto container = navigationBarContainerView();
    if (!sketching || !container) return;
    // The hidden state is set without animation first, giving the fade a known starting point.
    sketching->backgroundView()->setAlpha(0);
    container->setNavigationBarVisible(false, false);
    sketching->setOverlayVisible(false, false);
    auto weak = weakAs<QRNSketchingScreenshotViewController>();
    ui::View::animateWithDuration(sketchFadeDuration(), [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto shown = self->editScreenshotView();
        shown->backgroundView()->setAlpha(1);
        // The setters are called unanimated inside the block because the enclosing animation
        // already animates their changes; animating here would start a second one with its own
        // timing.
        self->navigationBarContainerView()->setNavigationBarVisible(true, false);
        shown->setOverlayVisible(true, false);
    });
}

void QRNSketchingScreenshotViewController::showOutAnimationWithCompletion(std::function<void()> completion) {
    auto weak = weakAs<QRNSketchingScreenshotViewController>();
    ui::View::animateWithDuration(
        sketchFadeDuration(), 0, ui::ViewAnimationOptionCurveLinear,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            auto shown = self->editScreenshotView();
            shown->backgroundView()->setAlpha(0);
            self->navigationBarContainerView()->setNavigationBarVisible(false, false);
            shown->setOverlayVisible(false, false);
        },
        [completion = std::move(completion)](bool) {
            // The completion runs whether or not the animation finished, since the flag is
            // ignored, and an empty function is allowed.
            if (completion) completion();
        });
}

void QRNSketchingScreenshotViewController::clearButtonPressed() {
    // Only the marks go; the selected button and the current tool stay as they are.
    if (auto sketching = editScreenshotView()) sketching->drawImageOverlayView()->clearSketches();
}

// Exactly one tool button is meant to look selected, so choosing the pencil deselects the spray.
// Tapping the pencil again keeps it selected and merely sets the same tool once more.
void QRNSketchingScreenshotViewController::pencilButtonPressed(ui::Control& button) {
    auto sketching = editScreenshotView();
    if (!sketching) return;
    if (!button.isSelected()) {
        button.setSelected(true);
        sketching->sprayButton()->setSelected(false);
    }
    sketching->drawImageOverlayView()->switchToType(QRNSketchingToolTypePencil);
}

void QRNSketchingScreenshotViewController::sprayButtonPressed(ui::Control& button) {
    auto sketching = editScreenshotView();
    if (!sketching) return;
    if (!button.isSelected()) {
        button.setSelected(true);
        sketching->pencilButton()->setSelected(false);
    }
    sketching->drawImageOverlayView()->switchToType(QRNSketchingToolTypeSpray);
}

void QRNSketchingScreenshotViewController::toggleOverlayVisibility() {
    auto sketching = editScreenshotView();
    auto container = navigationBarContainerView();
    if (!sketching || !container) return;
    // The toolbar's state is read once and decides for both bars, so they move to the same state.
    // Reading it again after the first change could split them.
    const bool visible = sketching->isOverlayVisible();
    container->setNavigationBarVisible(!visible, true);
    sketching->setOverlayVisible(!visible, true);
}

// The sketch has the size of the displayed view, not of the screenshot, so it is scaled back here.
// A 375 by 667 screenshot shown in a 667 by 375 view has a sketch of 211 by 375, which returns to
// 375 by 667. Without a sketch the result is null; without a screenshot the sketch is returned
// unscaled.
gfx::ImagePtr QRNSketchingScreenshotViewController::overlayImage() {
    auto sketching = editScreenshotView();
    auto sketch = sketching ? sketching->drawImageOverlayView()->sketchImage() : nullptr;
    if (!sketch || !screenshot) return sketch;
    return qrn_imageWithSize(*sketch, screenshot->size());
}

void QRNSketchingScreenshotViewController::reportButtonPressed() {
    const QRNRect frame = overlayFrame();
    // In edit mode the result is built with the existing screenshotId; otherwise no id is passed.
    auto result = isEditMode ? QRNScreenshot::screenshotWithImage(screenshot, overlayImage(), frame, screenshotId)
                             : QRNScreenshot::screenshotWithImage(screenshot, overlayImage(), frame);
    // The composer gets the screenshot before the fade begins, so it already has it when the
    // delegate hears of the save.
    if (issueComposer) issueComposer->addScreenshot(result);
    auto weak = weakAs<QRNSketchingScreenshotViewController>();
    // The controller is held weakly: if it goes away during the fade the delegate is not told, but
    // the screenshot has already been added.
    showOutAnimationWithCompletion([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto listener = self->delegate.lock()) listener->sketchingScreenShotViewControllerDidSave(*self);
    });
}

// Nothing reaches the composer here and screenshotAfterEdit is left alone, so the new marks are
// lost with the view. The delegate is told only after the fade, which lets it remove the screen
// without cutting the animation short.
void QRNSketchingScreenshotViewController::cancelButtonPressed() {
    auto weak = weakAs<QRNSketchingScreenshotViewController>();
    showOutAnimationWithCompletion([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto listener = self->delegate.lock()) listener->sketchingScreenshotViewControllerDidCancel(*self);
    });
}

}  // namespace qrn
