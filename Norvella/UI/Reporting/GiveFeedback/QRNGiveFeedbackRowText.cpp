/*
 * Builds, measures and picks fonts for row labels, so that a label is measured with the same text,
 * font and line break mode it is drawn with.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackRowText.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Platform/UIKit/Label.h"

namespace qrn {

gfx::Size qrnFeedbackTextSize(const ui::Label& label, gfx::Size constraint) {
    // A label without a text is measured as an empty string.
    return qrn_SizeWithFont(label.text().value_or(""), label.font(), constraint, label.lineBreakMode());
}

std::shared_ptr<ui::Label> qrnFeedbackRowLabel(const std::string& key, gfx::FontPtr font, gfx::Color color,
                                               std::optional<gfx::Color> background) {
    auto label = std::make_shared<ui::Label>();
    label->setText(QRNLocalizedString(key));
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setBackgroundColor(background);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // Zero lines means no limit; with the word wrap the label can grow as tall as its text needs.
    label->setNumberOfLines(0);
    return label;
}

gfx::FontPtr qrnFeedbackFont(bool medium, double size) {
    auto theme = QRNThemeManager::currentTheme();
    // The null font goes on to the caller, so a label made with it gets setFont(nullptr).
    if (!theme) return nullptr;
    return medium ? theme->hintMediumFontWithSize(size) : theme->hintRegularFontWithSize(size);
}

}  // namespace qrn
