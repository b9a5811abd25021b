#pragma once
// The older edition's two drawing tools of the sketching screen: a red pencil and a spray that
// covers what it passes over with blocks of random grey squares. A tool draws into the bitmap
// context it was prepared with and never owns it. Main thread only, unchecked: it draws every point of a stroke, and
// its canvas view checks.

#include "Platform/Components/Sketching/SketchingTools.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Event.h"

namespace qly {

class QLYSketchingToolProtocol {
public:
    virtual ~QLYSketchingToolProtocol() = default;
    virtual void prepare(gfx::Context* context) = 0;
    virtual void beginTouch(const ui::Touch* touch, gfx::Point point) = 0;
    virtual void moveTouch(const ui::Touch* touch, gfx::Point point) = 0;
    virtual void endTouch(const ui::Touch* touch, gfx::Point point) = 0;
};

class QLYSketchingToolPencil : public base::Object, public QLYSketchingToolProtocol {
public:
    static constexpr double LineWidth = 5.0;

    QLYSketchingToolPencil();

    // Round caps, 5 points wide, red.
    void prepare(gfx::Context* context) override;
    void beginTouch(const ui::Touch* touch, gfx::Point point) override;
    // Each move is stroked at once; the lift draws nothing more.
    void moveTouch(const ui::Touch* touch, gfx::Point point) override;
    void endTouch(const ui::Touch* touch, gfx::Point point) override;

    gfx::Context* currentContext() const { return pencil_.context(); }

private:
    sketching::Pencil pencil_;
};

class QLYSketchingToolSpray : public base::Object, public QLYSketchingToolProtocol {
public:
    // A block is 5 x 5 squares of 5 points around its centre; blocks go at most 12.5 points apart.
    static constexpr int BlockSquares = 5;
    static constexpr double SquareSide = 5;
    static constexpr double BlockStep = 12.5;
    static constexpr double MinimumMove = 4;
    static constexpr gfx::Point NoPoint() { return sketching::SprayPath::NoPoint; }

    QLYSketchingToolSpray();

    // Keeps the context and forgets the last point.
    void prepare(gfx::Context* context) override;
    void beginTouch(const ui::Touch* touch, gfx::Point point) override;
    void moveTouch(const ui::Touch* touch, gfx::Point point) override;
    void endTouch(const ui::Touch* touch, gfx::Point point) override;

    // One block of squares, each of its own random opaque grey (level 0.60 to 0.99).
    void drawBlockAtPoint(gfx::Point centre);

    gfx::Point lastPoint() const { return path_.lastPoint(); }
    void setLastPoint(gfx::Point point) { path_.setLastPoint(point); }
    gfx::Context* context() const { return context_; }
    void setRandomSource(sketching::RandomSource source) { random_ = std::move(source); }

private:
    sketching::SprayPath path_;
    gfx::Context* context_ = nullptr;
    sketching::RandomSource random_;
};

}  // namespace qly
