#pragma once
// A ring chart: a track circle with an arc from the top, clockwise or counter-clockwise, for the
// current value's share of the total, and a counting label in its middle that counts up to that
// share in percent while the arc grows. Both run on the run loop's clock.

#include "Platform/Foundation/Timer.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <string>

namespace charts {

// A label that counts from one number to another over a duration (ease-out), showing each step
// through its format ("%.0f%%" unless set).
class CountingLabel : public ui::Label {
public:
    explicit CountingLabel(const gfx::Rect& frame = {});
    ~CountingLabel() override;

    const std::string& format() const { return format_; }
    void setFormat(std::string format);
    void countFrom(double from, double to, double duration);
    double currentValue() const { return current_; }
    bool isCounting() const { return timer_ != nullptr; }

private:
    void show(double value);
    std::string format_ = "%.0f%%";
    double from_ = 0, to_ = 0, duration_ = 0, start_ = 0, current_ = 0;
    std::shared_ptr<base::Timer> timer_;
};

class RingChartView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double Duration = 1.0;

    // Total and current as the chart shows them; the current value is held within 0 and the total.
    RingChartView(Private, const gfx::Rect& frame, double total, double current, bool clockwise);
    ~RingChartView() override;
    static std::shared_ptr<RingChartView> make(const gfx::Rect& frame, double total, double current, bool clockwise);

    double total() const { return total_; }
    double current() const { return current_; }
    bool isClockwise() const { return clockwise_; }
    gfx::Color strokeColor() const { return strokeColor_; }
    void setStrokeColor(gfx::Color color);
    gfx::Color trackColor() const { return trackColor_; }
    void setTrackColor(gfx::Color color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

    // Draws the arc growing to its share while the label counts up to it. A total that is not a
    // positive finite number, or a current value that is not finite, draws nothing (one log line).
    void strokeChart();
    // The share drawn now, 0 to 1.
    double progress() const { return progress_; }
    const std::shared_ptr<CountingLabel>& countingLabel() const { return label_; }
    // The share of the total in percent, rounded.
    double percentage() const;

    void layoutSubviews() override;
    void drawRect(const gfx::Rect& rect) override;

private:
    bool valid() const;
    void tick();
    double total_, current_;
    bool clockwise_;
    gfx::Color strokeColor_ = gfx::Color::rgb(0x4DBA7A);
    gfx::Color trackColor_ = gfx::Color::withWhite(0.9);
    double lineWidth_ = 8;
    double progress_ = 0;
    double start_ = 0;
    bool stroked_ = false;
    std::shared_ptr<CountingLabel> label_;
    std::shared_ptr<base::Timer> timer_;
};

}  // namespace charts
