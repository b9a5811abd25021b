/*
 * Shows one screenshot full screen and runs it from fade-in to dismissal. Loading builds the view
 * from the stored image, attaches the tap handler and starts the fade-in, so the image has to be
 * set before the view loads. A tap runs the fade-out, whose completion tells the weakly held
 * delegate. Both fades change the backdrop's alpha and leave the screenshot's alone.
 */
#include "Norvella/UI/Reporting/ScreenshotPreview/QRNScreenShotFullScreenViewController.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"

namespace qrn {

// Null until the view is loaded, so asking does not itself load it.
std::shared_ptr<QRNScreenShotFullScreenView> QRNScreenShotFullScreenViewController::fullScreenView() {
    return isViewLoaded() ? std::dynamic_pointer_cast<QRNScreenShotFullScreenView>(view()) : nullptr;
}

void QRNScreenShotFullScreenViewController::loadView() { setView(QRNScreenShotFullScreenView::make(screenShot)); }

void QRNScreenShotFullScreenViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(sharedAs<QRNScreenShotFullScreenViewController>(),
                   &QRNScreenShotFullScreenViewController::didTapContentView);
    view()->addGestureRecognizer(tap);
    showInAnimation();
}

void QRNScreenShotFullScreenViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto toast =
        QRNSimpleToastView::make(QRNLocalizedString("Tap to close full screen view"), QRNSimpleToastViewPositionCenter);
    // The theme goes first, so the shadow and alpha set below override its choices.
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeSimpleToastView(*toast);
    toast->setAccessibilityLabel(QRNLocalizedString("Tap To Close Full Screen View"));
    toast->setShadowVisible(false);
    toast->setVisibleAlpha(0.8);
    toast->showInView(view());
}

void QRNScreenShotFullScreenViewController::didTapContentView(ui::TapGestureRecognizer&) {
    // A weak capture keeps the pending fade from holding the controller alive; if it has gone by
    // the end, no dismissal is sent.
    auto weak = weakAs<QRNScreenShotFullScreenViewController>();
    showOutAnimationWithCompletion([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto listener = self->delegate.lock()) listener->screenShotFullScreenViewControllerWantsDismiss(*self);
    });
}

void QRNScreenShotFullScreenViewController::showInAnimation() {
    auto backdrop = fullScreenView() ? fullScreenView()->backgroundView() : nullptr;
    if (!backdrop) return;
    backdrop->setAlpha(0);
    ui::View::animateWithDuration(FadeDuration, [backdrop] { backdrop->setAlpha(1.0); });
}

void QRNScreenShotFullScreenViewController::showOutAnimationWithCompletion(std::function<void()> completion) {
    auto backdrop = fullScreenView() ? fullScreenView()->backgroundView() : nullptr;
    // With no backdrop to fade, the completion runs at once, so a tap still leads to dismissal.
    if (!backdrop) {
        if (completion) completion();
        return;
    }
    ui::View::animateWithDuration(
        FadeDuration, 0, ui::ViewAnimationOptionCurveLinear, [backdrop] { backdrop->setAlpha(0); },
        [completion = std::move(completion)](bool) {
            // The finished flag is ignored, so an interrupted fade still completes.
            if (completion) completion();
        });
}

}  // namespace qrn
