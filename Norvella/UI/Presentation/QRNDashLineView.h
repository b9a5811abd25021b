#pragma once
// A dashed line along the view's top edge (horizontal) or left edge (vertical); the stroke is
// centred on that edge, so half of it falls inside the view. Main thread only (ui::View's setters, which it changes its
// views through, check it).

#include "Platform/Graphics/Color.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <vector>

namespace qrn {

enum QRNDashLineDirection : long { QRNDashLineDirectionVertical = 0, QRNDashLineDirectionHorizontal = 1 };

class QRNDashLineView : public ui::View {
public:
    // A zero frame, a clear background, steel dashes: 0.5 on and 1.5 off on scale-2 screens, else
    // 1 and 1.
    explicit QRNDashLineView(long direction);

    long direction() const { return direction_; }
    const gfx::Color& lineColor() const { return lineColor_; }
    void setLineColor(const gfx::Color& color);
    // Painted and unpainted lengths in points, alternately.
    const std::vector<double>& lengthPattern() const { return lengthPattern_; }
    void setLengthPattern(std::vector<double> pattern);

    void drawRect(const gfx::Rect& rect) override;

private:
    long direction_;
    gfx::Color lineColor_;
    std::vector<double> lengthPattern_;
};

}  // namespace qrn
