/*
 * Turns touch points into drawing on a borrowed bitmap context. The pencil hands its points
 * straight on, while the spray asks its path where stamps belong between the last one and the
 * current point, then fills a disc of small grey squares at each. Call prepare before the moves:
 * it supplies the context and clears the path.
 */
#include "Norvella/UI/Reporting/Sketching/QRNSketchingTools.h"

#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"

#include <cmath>

namespace qrn {

QRNSketchingToolPencil::QRNSketchingToolPencil() : pencil_({norvella_brightRed(), LineWidth, true}) {}

void QRNSketchingToolPencil::prepare(gfx::Context* context) { pencil_.prepare(context); }

void QRNSketchingToolPencil::beginTouch(const ui::Touch*, QRNPoint point) { pencil_.begin({point.x, point.y}); }

void QRNSketchingToolPencil::moveTouch(const ui::Touch*, QRNPoint point) { pencil_.move({point.x, point.y}); }

void QRNSketchingToolPencil::endTouch(const ui::Touch*, QRNPoint point) { pencil_.end({point.x, point.y}); }

// Stamps at most 16 points apart, none closer than 4 points.
QRNSketchingToolSpray::QRNSketchingToolSpray() : path_(16, 4), random_(sketching::systemRandomSource()) {}

void QRNSketchingToolSpray::prepare(gfx::Context* context) {
    touchDrawingContext_ = context;
    path_.reset();
}

void QRNSketchingToolSpray::beginTouch(const ui::Touch*, QRNPoint) {}

void QRNSketchingToolSpray::moveTouch(const ui::Touch*, QRNPoint point) { pixelizeBetweenPoints(lastPoint(), point); }

void QRNSketchingToolSpray::endTouch(const ui::Touch*, QRNPoint) { path_.reset(); }

void QRNSketchingToolSpray::pixelizeBetweenPoints(QRNPoint a, QRNPoint b) {
    path_.between({a.x, a.y}, {b.x, b.y}, [this](gfx::Point point) { pixelizeForPoint({point.x, point.y}); });
}

void QRNSketchingToolSpray::pixelizeForPoint(QRNPoint point) {
    const double x = point.x, y = point.y;
    // Corners sit on whole coordinates, and a square counts when its corner is closer than
    // StampRadius. For x = 20 the columns run from 4 to 34 in steps of 2; column 4 is exactly 16
    // away, so it stays empty.
    for (double i = std::trunc(x - StampRadius); i < x + StampRadius; i = std::trunc(i + SquareSide)) {
        for (double j = std::trunc(y - StampRadius); j < y + StampRadius; j = std::trunc(j + SquareSide)) {
            if (std::sqrt((x - i) * (x - i) + (y - j) * (y - j)) < StampRadius)
                pixelizeForRect({i, j, SquareSide, SquareSide});
        }
    }
}

void QRNSketchingToolSpray::pixelizeForRect(const gfx::Rect& rect) {
    if (!touchDrawingContext_) return;
    // The remainder is 0 to 29, so the grey runs from 190 to 219 of 255, about 0.75 to 0.86.
    const float grey = static_cast<float>(random_() % 30 + 190) / 255.0f;
    touchDrawingContext_->setFillColor(gfx::Color(grey, grey, grey, 0.7));
    touchDrawingContext_->fillRect(rect);
}

}  // namespace qrn
