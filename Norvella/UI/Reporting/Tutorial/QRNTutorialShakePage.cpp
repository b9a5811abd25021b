/*
 * Fills the shake page's view with texts and pictures, and ties both the rocking phone and the
 * listening for real shakes to the page's time on screen. The accelerometer is turned on at load,
 * while the page makes itself the handler's delegate on appearing and takes that back when about
 * to disappear. A shake is handed on to the page's own delegate, which decides what follows. The
 * page to move to by itself is the one nextTutorialViewController still points at.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePage.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageShakeAnimation.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageView.h"
#include "Norvella/Utility/Categories/NSMutableAttributedString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <string>

namespace qrn {

namespace {
std::string shakePageText(const std::shared_ptr<QRNStringsManager>& strings, const std::string& key) {
    // Without an injected strings manager the lookup goes through the global function, so a page
    // made by hand still finds its texts.
    return strings ? strings->localizedString(key) : QRNLocalizedString(key);
}
}  // namespace

di::Requirements QRNTutorialShakePageViewController::injectionRequires() {
    using C = QRNTutorialShakePageViewController;
    return {di::property("factory", &C::factory), di::property("stringsManager", &C::stringsManager),
            di::property("animation", &C::animation), di::property("accelerometerHandler", &C::accelerometerHandler)};
}

void QRNTutorialShakePageViewController::loadView() {
    auto view = factory ? factory->getObject<QRNTutorialShakePageView>() : nullptr;
    setView(view ? view : QRNTutorialShakePageView::make());
}

// Null for a view of another type. The callers here use the result unchecked, so the page's view
// must stay a QRNTutorialShakePageView.
std::shared_ptr<QRNTutorialShakePageView> QRNTutorialShakePageViewController::shakeView() {
    return std::dynamic_pointer_cast<QRNTutorialShakePageView>(view());
}

void QRNTutorialShakePageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTopLabelText();
    setDeviceImage();
    setBottomLabelText();
    if (accelerometerHandler) accelerometerHandler->turnOnAccelerometer();
}

void QRNTutorialShakePageViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto view = shakeView();
    // The animation made here is kept, so viewWillDisappear stops the same object that a later
    // appearance starts again.
    if (!animation) animation = std::make_shared<QRNTutorialShakePageShakeAnimation>();
    animation->animateDeviceImage(view->deviceImageView, view->deviceShadowImageView);
    if (accelerometerHandler) accelerometerHandler->setDelegate(weakAs<QRNAccelerometerHandlerDelegate>());
}

void QRNTutorialShakePageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (animation) animation->stopAnimation();
    if (accelerometerHandler) accelerometerHandler->setDelegate({});
}

void QRNTutorialShakePageViewController::setTopLabelText() {
    shakeView()->topLabel->setText(shakePageText(stringsManager, "How to report\nbugs or feedback?"));
}

void QRNTutorialShakePageViewController::setDeviceImage() {
    auto view = shakeView();
    view->deviceImageView->setImage(QRNTutorialImageNamed("tutorialShakeIphoneImage"));
    view->deviceImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->annotationsImageView->setImage(QRNTutorialImageNamed("tutorialShakeAnnotationsImage"));
    view->annotationsImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->deviceShadowImageView->setImage(QRNTutorialImageNamed("tutorialShakeDeviceShadowImage"));
    // The shadow is stretched to its box, so its proportions depend on the layout's sizing; the
    // other two pictures keep their own.
    view->deviceShadowImageView->setContentMode(ui::ContentMode::ScaleToFill);
}

void QRNTutorialShakePageViewController::setBottomLabelText() {
    auto view = shakeView();
    std::string text = shakePageText(stringsManager, "It's very simple.\nFirst - shake your\ndevice.");
    std::string emphasis = shakePageText(stringsManager, "shake your\ndevice.");
    gfx::AttributedString attributed(text);
    auto at = text.find(emphasis);
    auto theme = QRNThemeManager::currentTheme();
    // A translation that lacks the emphasised words verbatim stays in one font. An empty emphasis
    // would be found at 0, hence its own check.
    if (at != std::string::npos && !emphasis.empty() && theme) {
        // find counts UTF-8 bytes, but the range counts UTF-16 units: an é before the match is two
        // bytes and one unit. With the keys themselves as texts, the range starts at 26 and is 18
        // long.
        base::TextRange range{base::utf16OffsetFromUTF8(text, at), base::utf16Length(emphasis)};
        qrn_setFont(attributed, theme->hintMediumFontWithSize(21), range);
    }
    qrn_setAttributedText(*view->bottomLabel, attributed);
}

void QRNTutorialShakePageViewController::accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling&) {
    // This shared pointer keeps the page alive through the call, even if the listener lets go of
    // it while moving on.
    auto self = std::static_pointer_cast<QRNTutorialShakePageViewController>(shared_from_this());
    if (auto listener = delegate.lock()) listener->tutorialShakePageViewControllerDidReceiveShakeGesture(*self);
}

// The list is not used. Null comes back when no next page was set or it is gone, and the automatic
// change then does not start.
ui::ViewControllerPtr QRNTutorialShakePageViewController::viewControllerToTransitionAutomaticallyFromViewControllers(
    const std::vector<ui::ViewControllerPtr>&) {
    return nextTutorialViewController.lock();
}

}  // namespace qrn
