/*
 * Reads, sets and measures a label's text. The attributed text functions and the shrinking setter
 * compare the system version with attributedTextVersion on each call, so older systems get the
 * plain text or font size calls instead. Measuring doesn't look at the version, only at whether
 * the label has attributed text.
 */
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities.h"

namespace qrn {

gfx::Size qrn_textSizeConstrainedToSize(const ui::Label& label, gfx::Size size) {
    if (const auto& attributed = label.attributedText()) {
        // What the label shows: its font where the text has none, wrapped from the line-fragment origin.
        gfx::TextStyle style;
        style.font = label.font();
        // Attributed text is measured with word wrap whatever the label's own mode is; the plain
        // text branch below uses the label's mode.
        style.lineBreakMode = gfx::LineBreakMode::WordWrap;
        // Zero lifts the line limit, so the height may exceed what a label with a fixed number of
        // lines shows.
        style.numberOfLines = 0;
        return attributed->boundingSizeInStyle(style, size);
    }
    // A label without any text measures as a zero size.
    if (!label.text()) return {};
    gfx::TextStyle style;
    style.font = label.font();
    style.lineBreakMode = label.lineBreakMode();
    style.numberOfLines = 0;
    return gfx::boundingSizeOfText(*label.text(), style, size);
}

std::optional<gfx::AttributedString> qrn_attributedText(const ui::Label& label) {
    if (QRNUtilities::systemVersion() >= QRNUtilities::attributedTextVersion) return label.attributedText();
    if (!label.text()) return std::nullopt;
    return gfx::AttributedString(*label.text());
}

void qrn_setAttributedText(ui::Label& label, const std::optional<gfx::AttributedString>& text) {
    if (QRNUtilities::systemVersion() >= QRNUtilities::attributedTextVersion) {
        label.setAttributedText(text);
        return;
    }
    // The attributes are dropped here, and a missing text clears the label.
    label.setText(text ? std::optional<std::string>(text->string()) : std::nullopt);
}

void qrn_setMinimumFontSize(ui::Label& label, double minimumFontSize, double minimumScaleFactor) {
    if (QRNUtilities::systemVersion() < QRNUtilities::attributedTextVersion)
        label.setMinimumFontSize(minimumFontSize);
    else
        label.setMinimumScaleFactor(minimumScaleFactor);
    // Needed on both paths, since the label ignores either minimum while this is off.
    label.setAdjustsFontSizeToFitWidth(true);
}

}  // namespace qrn
