/*
 * Makes a new bar or footer on each call, so a layout must keep the pointer it gets in order to
 * place the view later.
 */
#include "Norvella/UI/Presentation/QRNZEVLoginChrome.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIColor+QRNZEVColorPalette.h"

namespace qrn {

ui::ViewPtr QRNZEVLoginTopSeparator() {
    auto bar = std::make_shared<ui::View>(gfx::Rect{0, 0, 0, 7});
    bar->setBackgroundColor(norvella_zev_blue());
    return bar;
}

std::shared_ptr<ui::Label> QRNZEVLoginFooterLabel() {
    auto footer = std::make_shared<ui::Label>();
    footer->setText(QRNLocalizedString("ZEV Footer"));
    if (auto theme = QRNThemeManager::currentTheme()) footer->setFont(theme->hintRegularFontWithSize(12));
    footer->setTextColor(norvella_steel());
    // Measures the label, so it has to follow the text and the font.
    footer->sizeToFit();
    return footer;
}

}  // namespace qrn
