/*
 * Builds the chooser's two kinds of button, each with a normal and a highlighted look. The report
 * button gets both looks up front as images and title colours per control state, and its factory
 * method stacks the content after a layout pass. The bordered button has to repaint its border
 * whenever a colour or the highlight changes, because a layer's border has no control states.
 */
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeButtons.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/Categories/UIButton+VerticalLayout.h"
#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

namespace {
gfx::FontPtr chooserBoldFont() {
    auto theme = QRNThemeManager::currentTheme();
    return theme ? theme->boldFontWithSize(12) : gfx::Font::boldSystemFont(12);
}
}  // namespace

QRNReportTypeButton::QRNReportTypeButton(Private, const gfx::Rect& frame, const std::string& imageName,
                                         const gfx::Color& highlightedColor, const std::string& title,
                                         const std::string& accessibilityHint)
    : ui::Button(frame) {
    auto image = qrn_imageNamed(imageName);
    setImage(image, ui::ControlStateNormal);
    // The recolouring needs an actual image, so a name that finds none leaves a button with a
    // title only.
    if (image) setImage(qrn_createColouredImage(*image, highlightedColor), ui::ControlStateHighlighted);
    setTitle(base::uppercase(title), ui::ControlStateNormal);
    titleLabel()->setFont(chooserBoldFont());
    setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    setTitleColor(highlightedColor, ui::ControlStateHighlighted);
    // The highlighted state has its own recoloured image, so the button's automatic change is
    // turned off to keep that colour exact.
    setAdjustsImageWhenHighlighted(false);
    // The title is given here as passed in, not in the upper case shown on screen.
    qrn_configureAccessibilityLabel(*this, title, accessibilityHint);
}

std::shared_ptr<QRNReportTypeButton> QRNReportTypeButton::make(const gfx::Rect& frame, const std::string& imageName,
                                                               const gfx::Color& highlightedColor,
                                                               const std::string& title,
                                                               const std::string& accessibilityHint) {
    auto button =
        std::make_shared<QRNReportTypeButton>(Private{}, frame, imageName, highlightedColor, title, accessibilityHint);
    // The stacking measures the laid-out image.
    button->layoutIfNeeded();
    qrn_centerVerticallyWithPadding(*button, 10);
    return button;
}

// Starts with an empty frame, so the owner has to size it. The border is white until a colour is
// set, as both colours start out white.
QRNBorderedButton::QRNBorderedButton() : ui::Button(gfx::Rect{}) {
    layer()->setCornerRadius(1);
    layer()->setBorderWidth(1);
    titleLabel()->setFont(chooserBoldFont());
    updateBorderColor();
}

// The border is refreshed as well, since setTitleColor reaches only the title.
void QRNBorderedButton::setColor(const gfx::Color& color) {
    color_ = color;
    setTitleColor(color, ui::ControlStateNormal);
    updateBorderColor();
}

void QRNBorderedButton::setHighlightedColor(const gfx::Color& color) {
    highlightedColor_ = color;
    setTitleColor(color, ui::ControlStateHighlighted);
    updateBorderColor();
}

double QRNBorderedButton::borderWidth() const { return layer()->borderWidth(); }
void QRNBorderedButton::setBorderWidth(double width) { layer()->setBorderWidth(width); }

void QRNBorderedButton::setHighlighted(bool highlighted) {
    // The base class goes first, because updateBorderColor reads the new state back through
    // isHighlighted().
    ui::Button::setHighlighted(highlighted);
    updateBorderColor();
}

void QRNBorderedButton::updateBorderColor() { layer()->setBorderColor(isHighlighted() ? highlightedColor_ : color_); }

}  // namespace qrn
