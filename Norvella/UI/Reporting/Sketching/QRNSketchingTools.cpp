#include "Norvella/UI/Reporting/Sketching/QRNSketchingTools.h"

#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Platform/Foundation/Digest.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace qrn {

namespace {

bool sketchIsNoPoint(QRNPoint point) {
    return point.x == QRNSketchingToolSpray::NoPoint.x && point.y == QRNSketchingToolSpray::NoPoint.y;
}

// One stamp's squares draw their greys from one batch of system random bytes.
class SketchRandomBatch {
public:
    std::uint32_t next() {
        if (used_ == bytes_.size()) {
            bytes_ = base::randomBytes(4 * 256);
            used_ = 0;
        }
        std::uint32_t value;
        std::memcpy(&value, bytes_.data() + used_, 4);
        used_ += 4;
        return value;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};

}  // namespace

void QRNSketchingToolPencil::prepare(gfx::Context* context) {
    currentContext_ = context;
    if (!context) return;
    context->setLineCap(gfx::LineCap::Round);
    context->setLineWidth(LineWidth);
    context->setStrokeColor(norvella_brightRed());
}

void QRNSketchingToolPencil::beginTouch(const ui::Touch*, QRNPoint point) {
    if (!currentContext_) return;
    currentContext_->beginPath();
    currentContext_->moveTo(point.x, point.y);
}

void QRNSketchingToolPencil::moveTouch(const ui::Touch*, QRNPoint point) {
    if (!currentContext_) return;
    currentContext_->addLineTo(point.x, point.y);
    currentContext_->strokePath();
    currentContext_->beginPath();
    currentContext_->moveTo(point.x, point.y);
}

void QRNSketchingToolPencil::endTouch(const ui::Touch*, QRNPoint point) {
    if (!currentContext_) return;
    currentContext_->addLineTo(point.x, point.y);
    currentContext_->strokePath();
}

QRNSketchingToolSpray::QRNSketchingToolSpray() {
    auto batch = std::make_shared<SketchRandomBatch>();
    random_ = [batch] { return batch->next(); };
}

void QRNSketchingToolSpray::prepare(gfx::Context* context) {
    touchDrawingContext_ = context;
    lastPoint_ = NoPoint;
}

void QRNSketchingToolSpray::beginTouch(const ui::Touch*, QRNPoint) {}

void QRNSketchingToolSpray::moveTouch(const ui::Touch*, QRNPoint point) { pixelizeBetweenPoints(lastPoint_, point); }

void QRNSketchingToolSpray::endTouch(const ui::Touch*, QRNPoint) { lastPoint_ = NoPoint; }

void QRNSketchingToolSpray::pixelizeBetweenPoints(QRNPoint a, QRNPoint b) {
    const double d = QRNDistanceBetweenPoints(a, b);
    if (d > 16 && !sketchIsNoPoint(a)) {
        const int n = static_cast<int>(std::ceil(static_cast<float>(d) * 0.0625f));
        const float step = 1.0f / static_cast<float>(n);
        for (float t = step; t < 1; t += step)
            pixelizeForPoint({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        lastPoint_ = b;
    } else if (d > 4 || sketchIsNoPoint(a)) {
        pixelizeForPoint(b);
        lastPoint_ = b;
    }
}

void QRNSketchingToolSpray::pixelizeForPoint(QRNPoint point) {
    const double x = point.x, y = point.y;
    for (double i = std::trunc(x - StampRadius); i < x + StampRadius; i = std::trunc(i + SquareSide)) {
        for (double j = std::trunc(y - StampRadius); j < y + StampRadius; j = std::trunc(j + SquareSide)) {
            if (std::sqrt((x - i) * (x - i) + (y - j) * (y - j)) < StampRadius)
                pixelizeForRect({i, j, SquareSide, SquareSide});
        }
    }
}

void QRNSketchingToolSpray::pixelizeForRect(const gfx::Rect& rect) {
    if (!touchDrawingContext_) return;
    const float grey = static_cast<float>(random_() % 30 + 190) / 255.0f;
    touchDrawingContext_->setFillColor(gfx::Color(grey, grey, grey, 0.7));
    touchDrawingContext_->fillRect(rect);
}

}  // namespace qrn
