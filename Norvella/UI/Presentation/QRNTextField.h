#pragma once
// A text field whose text, shown or edited, keeps the padding from its edges.

#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/TextField.h"

#include <memory>

namespace qrn {

class QRNTextField : public ui::TextField {
public:
    using ui::TextField::TextField;

    const gfx::EdgeInsets& padding() const { return padding_; }
    void setPadding(const gfx::EdgeInsets& padding);

    // The bounds less the padding.
    gfx::Rect textRectForBounds(const gfx::Rect& bounds) const override;
    gfx::Rect editingRectForBounds(const gfx::Rect& bounds) const override;

private:
    gfx::EdgeInsets padding_;
};

}  // namespace qrn
