/*
 * Builds a toast from a logo, a prompt, a hint and a close button, colours it by its state and
 * shrinks the prompt's font until the text fits. Both make functions end in addParts, which lets
 * the current theme style the finished parts. Changing a text marks the labels as unset and asks
 * for layout; the next layoutSubviews then places them once.
 */
#include "Norvella/UI/Presentation/QRNToastView.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"

#include <cmath>

namespace qrn {

namespace {
constexpr double ToastLabelGap = 10;
constexpr double ToastEdgeInset = 5;
// The prompt font never shrinks below this.
constexpr double SmallestPromptFontSize = 7;
}  // namespace

QRNToastView::QRNToastView(Private, QRNToastStyle style) : style_(style) {}

// The parts are added after construction, when a shared owner exists and the theme can be handed a
// whole toast.
std::shared_ptr<QRNToastView> QRNToastView::make(QRNToastStyle style) {
    auto toast = std::make_shared<QRNToastView>(Private{}, style);
    toast->addParts();
    return toast;
}

std::shared_ptr<QRNToastView> QRNToastView::make(const QRNToastContent& content) {
    auto toast = make(content.style);
    toast->setPromptText(content.promptText);
    toast->setHintText(content.hintText);
    if (content.accessibilityLabel) toast->setAccessibilityLabel(content.accessibilityLabel);
    toast->setUserInteractionEnabled(content.userInteractionEnabled);
    toast->selectionCallbackBlock_ = content.selectionCallbackBlock;
    toast->toastDidHideCallbackBlock_ = content.toastDidHideCallbackBlock;
    return toast;
}

// The four parts must exist before the theme is applied, since the setters it styles the toast
// through write straight to them. With no current theme the toast stays unstyled.
void QRNToastView::addParts() {
    setAccessibilityTraits(ui::AccessibilityTraitButton);
    logotypeView_ = std::make_shared<ui::ImageView>();
    logotypeView_->setBackgroundColor(gfx::Color::clearColor());
    promptLabel_ = std::make_shared<ui::Label>();
    promptLabel_->setNumberOfLines(0);
    hintLabel_ = std::make_shared<ui::Label>();
    closeButton_ = std::make_shared<QRNExpandedCloseButton>();
    closeButton_->setAccessibilityLabel(std::string("Close"));
    closeButton_->setInsets({5, 5, 10, 5});
    addSubview(logotypeView_);
    addSubview(promptLabel_);
    addSubview(hintLabel_);
    addSubview(closeButton_);
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeToastView(*this, style_);
}

void QRNToastView::setStyle(QRNToastStyle style) {
    style_ = style;
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeToastView(*this, style_);
    updateColors();
}

void QRNToastView::setPromptText(std::optional<std::string> text) {
    promptLabel_->setText(std::move(text));
    promptLabelSet_ = false;
    setNeedsLayout();
}

// Sizing the label here gives the hint height that layoutLabels later reads.
void QRNToastView::setHintText(std::optional<std::string> text) {
    hintLabel_->setText(std::move(text));
    hintLabel_->sizeToFit();
    promptLabelSet_ = false;
    setNeedsLayout();
}

// The callback is taken out before it runs, so it runs once at most, even if it leads back here.
void QRNToastView::runSelectionCallback() {
    auto block = std::move(selectionCallbackBlock_);
    selectionCallbackBlock_ = nullptr;
    if (block) block();
}

// Unlike the selection callback this one stays set, so a toast scheduled twice reports each of its
// hides.
void QRNToastView::runDidHideCallback() {
    if (auto block = toastDidHideCallbackBlock_) block();
}

void QRNToastView::setNormalBackgroundColor(std::optional<gfx::Color> color) {
    normalBackgroundColor_ = color;
    updateColors();
}

void QRNToastView::setSelectedBackgroundColor(std::optional<gfx::Color> color) {
    selectedBackgroundColor_ = color;
    updateColors();
}

void QRNToastView::setLogoImage(gfx::ImagePtr image) { logotypeView_->setImage(std::move(image)); }

void QRNToastView::setTextColor(std::optional<gfx::Color> color) {
    promptLabel_->setTextColor(color);
    hintLabel_->setTextColor(color);
}

void QRNToastView::setPromptFont(gfx::FontPtr font) { promptLabel_->setFont(std::move(font)); }

void QRNToastView::setHintFont(gfx::FontPtr font) { hintLabel_->setFont(std::move(font)); }

void QRNToastView::setCloseImage(gfx::ImagePtr image) {
    closeButton_->setBackgroundImage(std::move(image), ui::ControlStateNormal);
}

// The base class goes first, as updateColors reads the state it stores.
void QRNToastView::setHighlighted(bool highlighted) {
    ui::Control::setHighlighted(highlighted);
    updateColors();
}

void QRNToastView::setSelected(bool selected) {
    ui::Control::setSelected(selected);
    updateColors();
}

void QRNToastView::updateColors() {
    auto colour = (isHighlighted() || isSelected()) ? selectedBackgroundColor_ : normalBackgroundColor_;
    setBackgroundColor(colour);
    promptLabel_->setBackgroundColor(colour);
    hintLabel_->setBackgroundColor(colour);
}

void QRNToastView::layoutSubviews() {
    ui::Control::layoutSubviews();
    gfx::Rect area = bounds();
    if (logotypeView_->image()) {
        logotypeView_->sizeToFit();
        gfx::Size logo = logotypeView_->frame().size;
        logotypeView_->setFrame(
            {ToastLabelGap, (std::trunc(area.size.height) - logo.height) / 2, logo.width, logo.height});
    }
    closeButton_->setFrame(
        {area.size.width - CloseButtonSide - CloseButtonMargin, CloseButtonMargin, CloseButtonSide, CloseButtonSide});
    // layoutLabels takes at least 2 points off the prompt's font each time, so running it on every
    // layout pass would keep shrinking the text.
    if (!promptLabelSet_) {
        promptLabelSet_ = true;
        layoutLabels();
    }
}

// Labels fill the space between logo and close button: with the logo ending at 50 and the button
// starting at 260, they start at 60 and are 200 wide. Without a logo they start at 10.
void QRNToastView::layoutLabels() {
    double height = bounds().size.height;
    gfx::Rect logo = logotypeView_->frame();
    double x0 = logo.maxX() + ToastLabelGap;
    double available = closeButton_->frame().minX() - logo.maxX() - ToastLabelGap;

    double hintHeight = hintLabel_->frame().size.height;
    hintLabel_->setFrame({x0, height - ToastEdgeInset - hintHeight, available, hintHeight});

    const auto& text = promptLabel_->text();
    if (!text || text->empty()) {
        promptLabel_->setFrame({x0, 0, 0, 0});
        return;
    }
    // At a height of 60 the prompt may take 50; a hint 15 high leaves it 50 - 20 = 30.
    double availableHeight = height - 2 * ToastEdgeInset;
    if (hintHeight > 0) availableHeight -= hintHeight + ToastEdgeInset;
    gfx::FontPtr font = promptLabel_->font();
    gfx::Size measured;
    // The size drops before each measurement: from 17 it tries 15, 13, 11, 9 and 7, stopping at
    // the first that fits, or at 7 regardless. The font set earlier gives only the starting size;
    // the result is the system font.
    do {
        font = gfx::Font::systemFont(font->pointSize() - 2);
        measured = qrn_SizeWithFont(*text, font, {available, 1000}, gfx::LineBreakMode::TruncateTail);
    } while (!(measured.height < availableHeight || font->pointSize() <= SmallestPromptFontSize));
    promptLabel_->setFont(font);
    // Centres the prompt in the space above the hint: with height 60, a hint of 15 and text 24
    // high, y is (40 - 24) / 2 = 8.
    double column = hintHeight > 0 ? height - (hintHeight + ToastEdgeInset) : height;
    double y = std::round((column - measured.height) / 2);
    promptLabel_->setFrame({x0, y, measured.width, measured.height});
}

}  // namespace qrn
