#pragma once
// The screenshot editors' two drawing tools, shared by both editions of the SDK, which differ only
// in the tools' look. Per touch sequence a canvas hands a tool the bitmap context to draw into
// (prepare), then the finger's points: one begin, any number of moves, one end. A tool never owns
// the context. Main thread only, unchecked: it draws every point of a stroke, and its canvas view checks.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <functional>

namespace sketching {

// A line of one colour and width with round caps, stroked at every move.
class Pencil {
public:
    struct Style {
        gfx::Color color;
        double lineWidth = 5;
        // Whether the lift of the finger draws the last segment too.
        bool strokesOnEnd = true;
    };

    explicit Pencil(Style style) : style_(style) {}

    void prepare(gfx::Context* context);
    void begin(gfx::Point point);
    void move(gfx::Point point);
    void end(gfx::Point point);

    gfx::Context* context() const { return context_; }
    const Style& style() const { return style_; }

private:
    Style style_;
    gfx::Context* context_ = nullptr;
};

// Answers one random 32-bit number per call.
using RandomSource = std::function<std::uint32_t()>;
// The system's random source, read in batches.
RandomSource systemRandomSource();

// Where a spray stamps along the finger's path. A move farther than `step` from the last stamp
// stamps at equal steps of at most `step` towards the new point (not at the point itself); a
// shorter one stamps at the new point, unless it lies within `minimumMove` of the last stamp, so
// short moves add up. The point where the finger goes down or lifts is not stamped.
class SprayPath {
public:
    static constexpr gfx::Point NoPoint{-1, -1};
    using Stamp = std::function<void(gfx::Point)>;

    SprayPath(double step, double minimumMove) : step_(step), minimumMove_(minimumMove) {}

    // A new stroke: no last stamp.
    void reset() { lastPoint_ = NoPoint; }
    // Stamps along the way from a to b, or at b.
    void between(gfx::Point a, gfx::Point b, const Stamp& stamp);
    void moveTo(gfx::Point point, const Stamp& stamp) { between(lastPoint_, point, stamp); }

    gfx::Point lastPoint() const { return lastPoint_; }
    void setLastPoint(gfx::Point point) { lastPoint_ = point; }
    static bool isNoPoint(gfx::Point point) { return point.x == NoPoint.x && point.y == NoPoint.y; }

private:
    double step_;
    double minimumMove_;
    gfx::Point lastPoint_ = NoPoint;
};

}  // namespace sketching
