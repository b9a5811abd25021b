/*
 * Builds the toast's logo, label and close button, lets the current theme style them, and lays
 * them out. A new text clears promptLabelSet_; the next layout pass then fits the message once,
 * between the logo and the close button. Highlighting and selecting only change the background
 * colour. make constructs the object first and adds the parts afterwards, when a shared pointer
 * already owns it.
 */
#include "Quillory/PreProduction/Toasts/QLYToastView.h"

#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Platform/Graphics/TextLayout.h"

#include <cmath>

namespace qly {

gfx::Color QLYToastView::defaultBackgroundColor() {
    static const gfx::Color colour = gfx::Color::withWhite(1.0, 0.8);
    return colour;
}

QLYToastView::QLYToastView(Private, const gfx::Rect& frame) : ui::Control(frame) {}

std::shared_ptr<QLYToastView> QLYToastView::make() { return make({}); }

std::shared_ptr<QLYToastView> QLYToastView::make(const gfx::Rect& frame) {
    // make_shared needs a public constructor; the private tag type keeps other code from calling
    // it directly.
    auto toast = std::make_shared<QLYToastView>(Private{}, frame);
    toast->addParts();
    return toast;
}

void QLYToastView::addParts() {
    setBackgroundColor(defaultBackgroundColor());
    logotypeView_ = std::make_shared<ui::ImageView>();
    logotypeView_->setBackgroundColor(gfx::Color::clearColor());
    addSubview(logotypeView_);
    promptLabel_ = std::make_shared<ui::Label>();
    promptLabel_->setBackgroundColor(gfx::Color::clearColor());
    promptLabel_->setNumberOfLines(0);
    addSubview(promptLabel_);
    // The pressed look follows "highlighted" and "selected" through the overridden setters.
    auto close = std::make_shared<QLYExpandedCloseButton>();
    close->setInsets({5, 5, 10, 5});
    close->setBackgroundImage(QLYImageFactory::imageNamed("quilloryCross.png"), ui::ControlStateNormal);
    close->setAccessibilityLabel(std::string("Close"));
    closeButton_ = close;
    addSubview(close);
    // This comes last because the toast's text and logo setters use the parts without a null
    // check. Without a theme the defaults above stay.
    if (auto theme = QLYThemeManager::currentTheme()) theme->themeToastView(*this);
}

void QLYToastView::setCloseButton(std::shared_ptr<QLYExpandedCloseButton> button) {
    // Setting the same button again must not remove and re-add it. Null just takes the button
    // away, and the message may then reach the right edge.
    if (button == closeButton_) return;
    if (closeButton_) closeButton_->removeFromSuperview();
    closeButton_ = std::move(button);
    if (closeButton_) addSubview(closeButton_);
    setNeedsLayout();
}

void QLYToastView::setPromptText(std::optional<std::string> text) {
    promptLabel_->setText(std::move(text));
    promptLabelSet_ = false;
    setNeedsLayout();
}

void QLYToastView::setLogoImage(gfx::ImagePtr image) {
    logotypeView_->setImage(std::move(image));
    setNeedsLayout();
}

void QLYToastView::setTextColor(std::optional<gfx::Color> color) { promptLabel_->setTextColor(color); }

void QLYToastView::setTextFont(gfx::FontPtr font) { promptLabel_->setFont(std::move(font)); }

void QLYToastView::setHighlighted(bool highlighted) {
    // The base class stores the state first, since updatePressedLook reads it back. The blue stays
    // while either state is on.
    ui::Control::setHighlighted(highlighted);
    updatePressedLook();
}

void QLYToastView::setSelected(bool selected) {
    ui::Control::setSelected(selected);
    updatePressedLook();
}

void QLYToastView::updatePressedLook() {
    setBackgroundColor(isHighlighted() || isSelected() ? gfx::Color(0.1, 0.1, 1.0, 0.7) : defaultBackgroundColor());
}

void QLYToastView::layoutSubviews() {
    ui::Control::layoutSubviews();
    gfx::Size size = bounds().size;
    if (auto image = logotypeView_->image()) {
        gfx::Size logo = image->size();
        // Centred on the whole-number height: 60.5 counts as 60, so a logo 20 high starts at 20.
        logotypeView_->setFrame({LogoLeft, (std::trunc(size.height) - logo.height) / 2, logo.width, logo.height});
    }
    if (closeButton_)
        closeButton_->setFrame(
            {size.width - CloseButtonSide - CloseButtonMargin, CloseButtonMargin, CloseButtonSide, CloseButtonSide});
    // This has to follow the frames set above, which layoutPromptLabel reads.
    if (!promptLabelSet_) {
        promptLabelSet_ = true;
        layoutPromptLabel();
    }
}

void QLYToastView::layoutPromptLabel() {
    double height = bounds().size.height;
    double logoRight = logotypeView_->frame().maxX();
    double closeLeft = closeButton_ ? closeButton_->frame().minX() : bounds().size.width;
    // In a toast 320 wide with a logo 100 wide, the logo ends at 110 and the button starts at 297,
    // which leaves 177.
    double available = closeLeft - logoRight - LabelGap;
    double limit = height - 10;
    gfx::Size measured;
    gfx::FontPtr font = promptLabel_->font();
    const auto& text = promptLabel_->text();
    if (text && !text->empty()) {
        gfx::TextStyle style;
        style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
        // At least one round runs, so a 17-point label is first tried at 15, then 13. It ends once
        // the text is lower than the limit, its measured height is 7 or less, or the font is down
        // to 2 points.
        do {
            font = gfx::Font::systemFont(font->pointSize() - 2);
            style.font = font;
            measured = gfx::boundingSizeOfText(*text, style, {available, 1000});
            measured = {std::ceil(measured.width), std::ceil(measured.height)};
        } while (measured.height >= limit && measured.height > SmallestFontSize && font->pointSize() > 2);
        promptLabel_->setFont(font);
    }
    // Without text the measured size stays zero and the label collapses. Rounding puts the top on
    // a whole point: (60 - 33) / 2 = 13.5 becomes 14.
    promptLabel_->setFrame(
        {logoRight + LabelGap, std::round((height - measured.height) / 2), measured.width, measured.height});
}

}  // namespace qly
