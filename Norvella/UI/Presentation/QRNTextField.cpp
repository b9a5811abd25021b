/*
 * Applies one stored padding to both the display and the editing rectangle, so the text does not
 * shift when editing begins.
 */
#include "Norvella/UI/Presentation/QRNTextField.h"

namespace qrn {

void QRNTextField::setPadding(const gfx::EdgeInsets& padding) {
    padding_ = padding;
    setNeedsDisplay();
}

gfx::Rect QRNTextField::textRectForBounds(const gfx::Rect& bounds) const {
    // A padding of 10 all round turns 200 by 40 into 180 by 20.
    return gfx::Rect(bounds.origin.x + padding_.left, bounds.origin.y + padding_.top,
                     bounds.size.width - (padding_.left + padding_.right),
                     bounds.size.height - (padding_.top + padding_.bottom));
}

gfx::Rect QRNTextField::editingRectForBounds(const gfx::Rect& bounds) const { return textRectForBounds(bounds); }

}  // namespace qrn
