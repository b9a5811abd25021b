#pragma once
// A pie chart of the first data set: one slice per entry in the data set's colours (by position),
// starting at the rotation angle and running clockwise, with an optional centre hole (filled, or
// transparent) ringed by a translucent circle, value texts (raw or as percentages of the total)
// and optional slice texts (the x labels), a legend of the x labels and a description. A touch
// turns the pie (with one finger, or also with two); a tap selects the slice under it.

#include "Platform/Components/Charts/ChartViewBase.h"

#include <optional>

namespace charts {

class PieChartView : public ChartViewBase {
public:
    explicit PieChartView(const gfx::Rect& frame = {});

    bool usesPercentValues() const { return usePercentValues_; }
    void setUsePercentValues(bool on);
    bool drawsHole() const { return drawHole_; }
    void setDrawHoleEnabled(bool on);
    bool isHoleTransparent() const { return holeTransparent_; }
    void setHoleTransparent(bool on);
    gfx::Color holeColor() const { return holeColor_; }
    void setHoleColor(gfx::Color color);
    // Fractions of the pie's radius.
    double holeRadiusPercent() const { return holeRadius_; }
    void setHoleRadiusPercent(double fraction);
    double transparentCircleRadiusPercent() const { return translucentRadius_; }
    void setTransparentCircleRadiusPercent(double fraction);
    // Degrees, clockwise from the positive x axis, where the first slice starts.
    double rotationAngle() const { return rotation_; }
    void setRotationAngle(double degrees);
    bool isRotationEnabled() const { return rotationEnabled_; }
    void setRotationEnabled(bool on) { rotationEnabled_ = on; }
    bool rotatesWithTwoFingers() const { return rotationWithTwoFingers_; }
    void setRotationWithTwoFingers(bool on) { rotationWithTwoFingers_ = on; }
    bool drawsSliceText() const { return drawSliceText_; }
    void setDrawSliceText(bool on);

    // The pie's circle in the view, and each slice's sweep in degrees (as drawn when idle).
    gfx::Rect circleBox() const;
    std::vector<double> sliceAngles() const;
    // The text drawn for the entry's value.
    std::string valueText(const Entry& entry) const;

protected:
    bool checksNonNegativeValues() const override { return true; }
    void drawContent(gfx::Context& context, const gfx::Rect& bounds) override;
    std::optional<Highlight> highlightAt(gfx::Point point) const override;
    void touchesMovedTo(const std::vector<gfx::Point>& before, const std::vector<gfx::Point>& now) override;

private:
    std::vector<LegendItem> legendItems() const;
    double total() const;
    double angleAt(gfx::Point point) const;
    static double fraction(double value, double fallback);

    bool usePercentValues_ = false;
    bool drawHole_ = true;
    bool holeTransparent_ = false;
    gfx::Color holeColor_ = gfx::Color::whiteColor();
    double holeRadius_ = 0.5;
    double translucentRadius_ = 0.55;
    double rotation_ = 270;
    bool rotationEnabled_ = true;
    bool rotationWithTwoFingers_ = false;
    bool drawSliceText_ = true;
};

}  // namespace charts
