/*
 * Builds a screen that holds nothing but a Close button and hands its tap to the delegate; the
 * screen does not dismiss itself.
 */
#include "Norvella/UI/Presentation/CredentialsLogin/QRNTutorialLink.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

void QRNPlaceholderTutorialViewController::loadView() {
    auto view = ui::View::make(ui::Screen::mainScreen()->bounds());
    auto theme = QRNThemeManager::currentTheme();
    view->setBackgroundColor(theme ? theme->contentBackgroundColor() : norvella_white());
    auto close = QRNViewFactory::acceptButton();
    close->setTitle(QRNLocalizedString("Close"), ui::ControlStateNormal);
    // Leaves 20 points free on either side: a view 320 wide gets a button 280 wide, and the
    // flexible width keeps those margins when the view is resized.
    close->setFrame({20, 40, view->bounds().size.width - 40, 40});
    close->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    close->addTarget(sharedAs<QRNPlaceholderTutorialViewController>(), &QRNPlaceholderTutorialViewController::closeButtonPressed,
                     ui::ControlEventTouchUpInside);
    view->addSubview(close);
    setView(view);
}

void QRNPlaceholderTutorialViewController::closeButtonPressed(ui::Control&) {
    // The delegate is held weakly, so a tap after it has gone does nothing.
    if (auto delegate = tutorialDelegate.lock()) delegate->tutorialViewControllerDismissed(sharedAs<ui::ViewController>());
}

}  // namespace qrn
