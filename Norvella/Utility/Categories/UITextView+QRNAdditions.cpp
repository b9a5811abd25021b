/*
 * Reads and sets a text view's attributed text, falling back to its plain string on systems below
 * attributedTextVersion. Each function checks the version through attributedTextAvailable, and
 * both setters share setPlainText for the older path.
 */
#include "Norvella/Utility/Categories/UITextView+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities.h"

namespace qrn {

namespace {

bool attributedTextAvailable() { return QRNUtilities::systemVersion() >= QRNUtilities::attributedTextVersion; }

void setPlainText(ui::TextView& textView, const std::optional<gfx::AttributedString>& text) {
    textView.setText(text ? std::optional<std::string>(text->string()) : std::nullopt);
}
}  // namespace

std::optional<gfx::AttributedString> qrn_attributedText(const ui::TextView& textView) {
    if (attributedTextAvailable()) return textView.attributedText();
    // A text view's text is never none, so there is always one (empty for an empty view).
    return gfx::AttributedString(textView.text());
}

void qrn_setAttributedText(ui::TextView& textView, const std::optional<gfx::AttributedString>& text) {
    if (attributedTextAvailable())
        textView.setAttributedText(text);
    else
        setPlainText(textView, text);
}

void qrn_setAttributedText(ui::TextView& textView, const std::optional<gfx::AttributedString>& text,
                           double lineHeight) {
    if (!attributedTextAvailable()) {
        // The line height has no effect on this path, as plain text carries no paragraph style.
        setPlainText(textView, text);
        return;
    }
    // Works on a copy, because the caller's text is const and the style must be added to it.
    std::optional<gfx::AttributedString> styled = text;
    if (styled) {
        gfx::ParagraphStyle paragraph;
        paragraph.lineHeightMultiple = lineHeight;
        paragraph.maximumLineHeight = lineHeight;
        // Equal minimum and maximum fix the line height: with 20, lines are 20 points high
        // whatever the multiple gives.
        paragraph.minimumLineHeight = lineHeight;
        // Covers the whole text, so a paragraph style it already had is replaced.
        styled->addAttribute(gfx::ParagraphStyleAttributeName, paragraph, styled->fullRange());
    }
    textView.setAttributedText(std::move(styled));
}

}  // namespace qrn
