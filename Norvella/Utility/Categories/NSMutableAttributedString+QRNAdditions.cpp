/*
 * Adds one attribute over the given range, asking for its key on each call so that it matches the
 * running system.
 */
#include "Norvella/Utility/Categories/NSMutableAttributedString+QRNAdditions.h"

#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"

namespace qrn {

void qrn_setFont(gfx::AttributedString& text, const gfx::FontPtr& font, base::TextRange range) {
    // Returns before the add, so a font already set over the range stays.
    if (!font) return;
    text.addAttribute(QRNTextAttributeFont(), font, range);
}

void qrn_setTextColor(gfx::AttributedString& text, const gfx::Color& color, base::TextRange range) {
    text.addAttribute(QRNTextAttributeTextColor(), color, range);
}

}  // namespace qrn
