/*
 * Draws finger strokes as short line segments, works out where a spray stamps, and supplies random
 * numbers from batches of system bytes. The pencil draws only between points it is given after
 * prepare() has set a context. The spray path carries its last point from move to move and leaves
 * the drawing to the stamp callback.
 */
#include "Platform/Components/Sketching/SketchingTools.h"

#include "Platform/Foundation/Digest.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace sketching {

namespace {

// Random numbers from one batch of system random bytes at a time.
class SketchingRandomBatch {
public:
    std::uint32_t next() {
        // Also true at the first call, when both are 0. Each refill of 1024 bytes lasts for 256
        // numbers.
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

// A null context turns begin, move and end into no-ops.
void Pencil::prepare(gfx::Context* context) {
    context_ = context;
    if (!context) return;
    context->setLineCap(gfx::LineCap::Round);
    context->setLineWidth(style_.lineWidth);
    context->setStrokeColor(style_.color);
}

void Pencil::begin(gfx::Point point) {
    if (!context_) return;
    context_->beginPath();
    context_->moveTo(point.x, point.y);
}

void Pencil::move(gfx::Point point) {
    if (!context_) return;
    context_->addLineTo(point.x, point.y);
    // Stroking uses up the path, so a new one starts at this point; each move draws just its own
    // segment.
    context_->strokePath();
    context_->beginPath();
    context_->moveTo(point.x, point.y);
}

void Pencil::end(gfx::Point point) {
    if (!context_ || !style_.strokesOnEnd) return;
    context_->addLineTo(point.x, point.y);
    context_->strokePath();
}

RandomSource systemRandomSource() {
    // Shared ownership lets copies of the returned function draw from the same batch.
    auto batch = std::make_shared<SketchingRandomBatch>();
    return [batch] { return batch->next(); };
}

void SprayPath::between(gfx::Point a, gfx::Point b, const Stamp& stamp) {
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    if (d > step_ && !isNoPoint(a)) {
        // The count of steps is taken in single precision.
        const int n = static_cast<int>(std::ceil(static_cast<float>(d) / static_cast<float>(step_)));
        // With a step of 4 and a distance of 16, n is 4 and stamps fall at 4, 8 and 12. The end
        // point becomes the last point without being stamped.
        const float t0 = 1.0f / static_cast<float>(n);
        for (float t = t0; t < 1; t += t0) stamp({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        lastPoint_ = b;
    } else if (d > minimumMove_ || isNoPoint(a)) {
        stamp(b);
        lastPoint_ = b;
    }
}

}  // namespace sketching
