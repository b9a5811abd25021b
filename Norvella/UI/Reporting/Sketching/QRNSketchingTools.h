#pragma once
// The two drawing tools of the screenshot editor's canvas. Per touch sequence the canvas hands a
// tool the bitmap context to draw into (prepare), then the touch's points in canvas points: one
// begin, any number of moves, one end. The pencil draws a red line; the spray covers what it
// passes over with random light-grey squares so that the content below becomes unreadable. A tool
// never owns the context. Main thread only, unchecked: it draws every point of a stroke, and its canvas view checks.

#include "Norvella/Utility/QRNGeometry.h"
#include "Platform/Components/Sketching/SketchingTools.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Event.h"

#include <cstdint>
#include <functional>

namespace qrn {

class QRNSketchingToolProtocol {
public:
    virtual ~QRNSketchingToolProtocol() = default;
    virtual void prepare(gfx::Context* context) = 0;
    virtual void beginTouch(const ui::Touch* touch, QRNPoint point) = 0;
    virtual void moveTouch(const ui::Touch* touch, QRNPoint point) = 0;
    virtual void endTouch(const ui::Touch* touch, QRNPoint point) = 0;
};

class QRNSketchingToolPencil : public base::Object, public QRNSketchingToolProtocol {
public:
    static constexpr double LineWidth = 5.0;

    QRNSketchingToolPencil();

    // Round caps, 5 points wide, bright red.
    void prepare(gfx::Context* context) override;
    void beginTouch(const ui::Touch* touch, QRNPoint point) override;
    // Each move is stroked at once.
    void moveTouch(const ui::Touch* touch, QRNPoint point) override;
    void endTouch(const ui::Touch* touch, QRNPoint point) override;

    gfx::Context* currentContext() const { return pencil_.context(); }

private:
    sketching::Pencil pencil_;
};

class QRNSketchingToolSpray : public base::Object, public QRNSketchingToolProtocol {
public:
    // The radius of one stamp, the side of its squares.
    static constexpr double StampRadius = 16;
    static constexpr double SquareSide = 2;
    // (-1, -1): no stamp in this stroke yet.
    static constexpr QRNPoint NoPoint{-1, -1};

    // Answers one random 32-bit number per square; the system's random source unless replaced.
    using RandomSource = std::function<std::uint32_t()>;

    QRNSketchingToolSpray();

    void prepare(gfx::Context* context) override;
    // The point where the finger goes down is not sprayed.
    void beginTouch(const ui::Touch* touch, QRNPoint point) override;
    void moveTouch(const ui::Touch* touch, QRNPoint point) override;
    // Nor the point where it lifts.
    void endTouch(const ui::Touch* touch, QRNPoint point) override;

    // Stamps along the way from a to b, or at b; short moves add up until the finger is more than
    // 4 points from the last stamp.
    void pixelizeBetweenPoints(QRNPoint a, QRNPoint b);
    void pixelizeForPoint(QRNPoint point);
    void pixelizeForRect(const gfx::Rect& rect);

    QRNPoint lastPoint() const { return {path_.lastPoint().x, path_.lastPoint().y}; }
    void setLastPoint(QRNPoint point) { path_.setLastPoint({point.x, point.y}); }
    gfx::Context* touchDrawingContext() const { return touchDrawingContext_; }
    void setRandomSource(RandomSource source) { random_ = std::move(source); }

private:
    sketching::SprayPath path_;
    gfx::Context* touchDrawingContext_ = nullptr;
    RandomSource random_;
};

}  // namespace qrn
