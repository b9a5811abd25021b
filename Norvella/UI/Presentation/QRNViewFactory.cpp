/*
 * Builds separators and buttons through overloads that fill in what the caller left out: each
 * shorter form supplies the thickness or the colour and calls a fuller one, and the plain
 * separators all end in separatorWithFrame. Colours and fonts are read from the current theme at
 * the moment of the call, so nothing here restyles a view made earlier when the theme changes.
 * With no theme set, the methods still build their views, only without the theme's part of the
 * look.
 */
#include "Norvella/UI/Presentation/QRNViewFactory.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/NSException+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

// In points, not pixels: 0.5 points at scale 2 is one physical pixel.
double QRNViewFactory::separatorWidth() { return QRNIsRetina() ? 0.5 : 1.0; }

// Empty when no theme is set. The plain separators pass that on as an absent background colour,
// while the dashed one has to replace it.
std::optional<gfx::Color> QRNViewFactory::themeSeparatorColor() {
    base::assertMainThread();
    auto theme = QRNThemeManager::currentTheme();
    if (!theme) return std::nullopt;
    return theme->separatorColor();
}

ui::ViewPtr QRNViewFactory::horizontalSeparator() { return horizontalSeparatorWithWidth(separatorWidth()); }

ui::ViewPtr QRNViewFactory::horizontalSeparatorWithWidth(double thickness) {
    base::assertMainThread();
    return horizontalSeparatorWithWidth(thickness, themeSeparatorColor());
}

// The given colour bypasses the theme; an empty one is passed on as it is, not replaced by the
// theme's separator colour.
ui::ViewPtr QRNViewFactory::horizontalSeparatorWithColor(std::optional<gfx::Color> color) {
    base::assertMainThread();
    return horizontalSeparatorWithWidth(separatorWidth(), color);
}

ui::ViewPtr QRNViewFactory::horizontalSeparatorWithWidth(double thickness, std::optional<gfx::Color> color) {
    base::assertMainThread();
    // Only the thickness is final, here as the height: 0.5 gives a frame of 0 by 0.5, which stays
    // invisible until a layout gives it a width.
    return separatorWithFrame(gfx::Rect(0, 0, 0, thickness), color);
}

ui::ViewPtr QRNViewFactory::verticalSeparator() { return verticalSeparatorWithWidth(separatorWidth()); }

ui::ViewPtr QRNViewFactory::verticalSeparatorWithWidth(double thickness) {
    base::assertMainThread();
    return verticalSeparatorWithWidth(thickness, themeSeparatorColor());
}

ui::ViewPtr QRNViewFactory::verticalSeparatorWithColor(std::optional<gfx::Color> color) {
    base::assertMainThread();
    return verticalSeparatorWithWidth(separatorWidth(), color);
}

ui::ViewPtr QRNViewFactory::verticalSeparatorWithWidth(double thickness, std::optional<gfx::Color> color) {
    base::assertMainThread();
    // The axes are swapped against the horizontal form: the thickness is the width, and the height
    // waits for the layout.
    return separatorWithFrame(gfx::Rect(0, 0, thickness, 0), color);
}

ui::ViewPtr QRNViewFactory::separatorWithFrame(const gfx::Rect& frame, std::optional<gfx::Color> color) {
    base::assertMainThread();
    auto separator = std::make_shared<ui::View>(frame);
    separator->setBackgroundColor(color);
    return separator;
}

std::shared_ptr<QRNDashLineView> QRNViewFactory::horizontalDashedSeparator() {
    base::assertMainThread();
    // The dashed form takes a colour that can't be absent, so a missing theme colour becomes
    // clear: the line exists and takes part in layout but isn't seen.
    return horizontalDashedSeparatorWithColor(themeSeparatorColor().value_or(gfx::Color::clearColor()));
}

std::shared_ptr<QRNDashLineView> QRNViewFactory::horizontalDashedSeparatorWithColor(const gfx::Color& color) {
    base::assertMainThread();
    auto line = std::make_shared<QRNDashLineView>(QRNDashLineDirectionHorizontal);
    line->setLineColor(color);
    line->setFrame(gfx::Rect(0, 0, 0, separatorWidth()));
    return line;
}

// The theme styles the button in place according to the type. With no theme the caller gets the
// bare custom button, so a missing theme shows as an unstyled button, not as a failure.
std::shared_ptr<ui::Button> QRNViewFactory::themedButton(int type) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeButton(*button, type);
    return button;
}

std::shared_ptr<ui::Button> QRNViewFactory::acceptButton() { return themedButton(QRNButtonTypeAccept); }

std::shared_ptr<ui::Button> QRNViewFactory::neutralButton() { return themedButton(QRNButtonTypeNeutral); }

std::shared_ptr<ui::Button> QRNViewFactory::linkButtonWithTitle(const std::string& title) {
    base::assertMainThread();
    // The platform's buttons take no attributed titles: the plain form, without the underline.
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setBackgroundColor(gfx::Color::clearColor());
    auto theme = QRNThemeManager::currentTheme();
    // The link look is set here and takes only its font from the theme. With no theme, or no such
    // font in it, the label keeps the font it already has.
    if (auto font = theme ? theme->boldFontWithSize(12) : nullptr) button->titleLabel()->setFont(font);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(norvella_blue(), ui::ControlStateNormal);
    button->setTitleColor(norvella_darkSteel(), ui::ControlStateHighlighted);
    return button;
}

std::shared_ptr<ui::Button> QRNViewFactory::declineButton() { throw qrn_NotImplementedException(); }

}  // namespace qrn
