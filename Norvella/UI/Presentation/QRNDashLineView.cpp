/*
 * Strokes a single dashed line in drawRect, taking its colour and dash lengths from fields whose
 * setters ask for a redraw. The direction is fixed at construction and so has no setter.
 */
#include "Norvella/UI/Presentation/QRNDashLineView.h"

#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Graphics/ImageContext.h"

#include <utility>

namespace qrn {

QRNDashLineView::QRNDashLineView(long direction)
    : ui::View(gfx::Rect()),
      direction_(direction),
      lineColor_(norvella_steel()),
      lengthPattern_(QRNIsRetina() ? std::vector<double>{0.5, 1.5} : std::vector<double>{1, 1}) {
    setBackgroundColor(norvella_transparent());
}

void QRNDashLineView::setLineColor(const gfx::Color& color) {
    lineColor_ = color;
    setNeedsDisplay();
}

void QRNDashLineView::setLengthPattern(std::vector<double> pattern) {
    lengthPattern_ = std::move(pattern);
    setNeedsDisplay();
}

void QRNDashLineView::drawRect(const gfx::Rect& rect) {
    ui::View::drawRect(rect);
    auto context = gfx::currentContext();
    if (!context) return;
    // A direction value other than 0 is drawn as horizontal.
    bool vertical = direction_ == QRNDashLineDirectionVertical;
    // The rect's extent across the line becomes the stroke width: a horizontal line in a rect of
    // 100 by 1 is 100 long and 1 thick.
    context->setLineWidth(vertical ? rect.size.width : rect.size.height);
    context->setStrokeColor(lineColor_);
    std::vector<double> dashes;
    for (double length : lengthPattern_) dashes.push_back(static_cast<float>(length));
    context->setLineDash(0, dashes);
    gfx::Point start = rect.origin;
    gfx::Point end = vertical ? gfx::Point{rect.origin.x, rect.origin.y + rect.size.height}
                              : gfx::Point{rect.origin.x + rect.size.width, rect.origin.y};
    context->strokeLineSegments({start, end});
}

}  // namespace qrn
