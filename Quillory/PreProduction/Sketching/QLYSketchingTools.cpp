/*
 * Turns the touches of a stroke into drawing on a borrowed bitmap context. The pencil passes its
 * points on to the platform's stroke helper; the spray feeds its moves to a path that calls back
 * with block centres, and each is painted as a grid of grey squares. prepare comes before the
 * touches, since it supplies the context.
 */
#include "Quillory/PreProduction/Sketching/QLYSketchingTools.h"

namespace qly {

QLYSketchingToolPencil::QLYSketchingToolPencil() : pencil_({gfx::Color::redColor(), LineWidth, false}) {}

void QLYSketchingToolPencil::prepare(gfx::Context* context) { pencil_.prepare(context); }

void QLYSketchingToolPencil::beginTouch(const ui::Touch*, gfx::Point point) { pencil_.begin(point); }

void QLYSketchingToolPencil::moveTouch(const ui::Touch*, gfx::Point point) { pencil_.move(point); }

void QLYSketchingToolPencil::endTouch(const ui::Touch*, gfx::Point point) { pencil_.end(point); }

QLYSketchingToolSpray::QLYSketchingToolSpray()
    : path_(BlockStep, MinimumMove), random_(sketching::systemRandomSource()) {}

void QLYSketchingToolSpray::prepare(gfx::Context* context) {
    context_ = context;
    path_.reset();
}

void QLYSketchingToolSpray::beginTouch(const ui::Touch*, gfx::Point) {}

void QLYSketchingToolSpray::moveTouch(const ui::Touch*, gfx::Point point) {
    path_.moveTo(point, [this](gfx::Point centre) { drawBlockAtPoint(centre); });
}

// Forgets the last point, so that the next stroke is not joined to this one.
void QLYSketchingToolSpray::endTouch(const ui::Touch*, gfx::Point) { path_.reset(); }

void QLYSketchingToolSpray::drawBlockAtPoint(gfx::Point centre) {
    if (!context_) return;
    const double half = BlockSquares * SquareSide / 2;
    for (int i = 0; i < BlockSquares; ++i) {
        for (int j = 0; j < BlockSquares; ++j) {
            // A draw of 137 leaves 17, and 17 + 60 gives a level of 0.77.
            const double grey = static_cast<double>(random_() % 40 + 60) / 100.0;
            context_->setFillColor(gfx::Color::withWhite(grey));
            context_->fillRect(
                {centre.x - half + i * SquareSide, centre.y - half + j * SquareSide, SquareSide, SquareSide});
        }
    }
}

}  // namespace qly
