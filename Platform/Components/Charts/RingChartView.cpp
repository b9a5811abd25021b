/*
 * Animates a ring and the percentage in its middle. strokeChart starts both: the label counts with
 * its own timer, while the ring's timer advances the progress that drawRect turns into an arc.
 * They share the duration and the easing, which keeps number and arc in step. Until strokeChart
 * has accepted the values, drawRect paints nothing, not even the track.
 */
#include "Platform/Components/Charts/RingChartView.h"

#include "Platform/Components/Charts/ChartData.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace charts {

CountingLabel::CountingLabel(const gfx::Rect& frame) : Label(frame) {}

CountingLabel::~CountingLabel() {
    if (timer_) timer_->invalidate();
}

// Shows the present number again, so a new format takes effect even when no count is running.
void CountingLabel::setFormat(std::string format) {
    format_ = std::move(format);
    show(current_);
}

void CountingLabel::show(double value) {
    current_ = value;
    // Text beyond 127 characters is cut off to fit the buffer.
    char text[128];
    // The format is the caller's, with one number: a plain printf format.
    std::snprintf(text, sizeof text, format_.c_str(), value);  // NOLINT(clang-diagnostic-format-nonliteral)
    setText(std::string(text));
}

void CountingLabel::countFrom(double from, double to, double duration) {
    // The running count ends before the new values are checked, so a refused call also stops it
    // and leaves the last text standing.
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!std::isfinite(from) || !std::isfinite(to)) {
        base::log(base::format("Counting label: refused to count from %g to %g", from, to));
        return;
    }
    from_ = from;
    to_ = to;
    // Zero, negative and non-finite durations all mean no animation: the end value appears at
    // once, and the timer callback never divides by zero.
    duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
    if (duration_ == 0) {
        show(to);
        return;
    }
    start_ = base::Clock::now();
    show(from);
    // The label owns the timer and the timer owns this callback; a strong reference here would
    // keep the label alive through its own timer.
    auto weak = weakAs<CountingLabel>();
    timer_ = base::Timer::scheduled(1.0 / 30, true, [weak](base::Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        double t = (base::Clock::now() - self->start_) / self->duration_;
        // A tick rarely lands exactly on the end, so the target itself is shown instead of an
        // eased value. Dropping the timer also makes isCounting false.
        if (t >= 1) {
            self->timer_->invalidate();
            self->timer_.reset();
            self->show(self->to_);
            return;
        }
        // An eased share of 0.5 between 20 and 80 shows 50.
        self->show(self->from_ + (self->to_ - self->from_) * ease(Easing::EaseOutCubic, t));
    });
}

RingChartView::RingChartView(Private, const gfx::Rect& frame, double total, double current, bool clockwise)
    : View(frame), total_(total), current_(current), clockwise_(clockwise) {
    // 120 of 100 is held at 100, and -5 at 0. The check comes first because std::clamp requires a
    // lower bound no greater than the upper one.
    if (valid()) current_ = std::clamp(current_, 0.0, total_);
    label_ = std::make_shared<CountingLabel>();
    label_->setTextAlignment(gfx::TextAlignment::Center);
    // A fifth of the shorter side, but at least 8 points: a 100 x 60 frame gives 12.
    label_->setFont(gfx::Font::boldSystemFont(std::max(8.0, std::min(frame.size.width, frame.size.height) / 5)));
    label_->setTextColor(gfx::Color::withWhite(0.3));
    label_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
}

RingChartView::~RingChartView() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<RingChartView> RingChartView::make(const gfx::Rect& frame, double total, double current,
                                                   bool clockwise) {
    auto view = std::make_shared<RingChartView>(Private{}, frame, total, current, clockwise);
    view->addSubview(view->label_);
    return view;
}

bool RingChartView::valid() const { return std::isfinite(total_) && total_ > 0 && std::isfinite(current_); }

// Whole percents, so 1 of 3 gives 33. Invalid values give 0 without dividing by the total.
double RingChartView::percentage() const { return valid() ? std::round(current_ / total_ * 100) : 0; }

void RingChartView::setStrokeColor(gfx::Color color) {
    strokeColor_ = color;
    setNeedsDisplay();
}
void RingChartView::setTrackColor(gfx::Color color) {
    trackColor_ = color;
    setNeedsDisplay();
}
void RingChartView::setLineWidth(double width) {
    if (std::isfinite(width) && width > 0) lineWidth_ = width;
    setNeedsDisplay();
}

void RingChartView::layoutSubviews() { label_->setFrame(bounds()); }

// Can be called again to replay the animation: progress and start time are reset, and the earlier
// timer is stopped so that two do not tick at once.
void RingChartView::strokeChart() {
    if (!valid() || bounds().isEmpty()) {
        base::log(base::format("Ring chart: nothing to draw (total %g, current %g, %g x %g points)", total_, current_,
                               bounds().width(), bounds().height()));
        return;
    }
    // Puts the label back if it has been removed from its parent.
    if (!label_->superview()) addSubview(label_);
    // Stays set after the animation, so later redraws still show the finished ring.
    stroked_ = true;
    progress_ = 0;
    start_ = base::Clock::now();
    label_->countFrom(0, percentage(), Duration);
    if (timer_) timer_->invalidate();
    auto weak = weakAs<RingChartView>();
    timer_ = base::Timer::scheduled(1.0 / 60, true, [weak](base::Timer& timer) {
        if (auto self = weak.lock()) {
            self->tick();
        } else {
            timer.invalidate();
        }
    });
    setNeedsDisplay();
}

void RingChartView::tick() {
    double t = (base::Clock::now() - start_) / Duration;
    progress_ = ease(Easing::EaseOutCubic, t);
    // Settles on exactly 1 and stops the timer, which ends the redraws.
    if (t >= 1) {
        progress_ = 1;
        timer_->invalidate();
        timer_.reset();
    }
    setNeedsDisplay();
}

void RingChartView::drawRect(const gfx::Rect& rect) {
    (void)rect;
    auto context = gfx::currentContext();
    if (!context || !stroked_ || !valid()) return;
    gfx::Rect area = bounds();
    // A stroke lies half on each side of its path, so the radius is drawn in by half the line
    // width: 100 x 80 points with width 8 gives 36.
    double radius = std::min(area.width(), area.height()) / 2 - lineWidth_ / 2;
    if (radius <= 0) return;
    gfx::Point c{area.midX(), area.midY()};
    context->setLineWidth(lineWidth_);
    context->setStrokeColor(trackColor_);
    context->strokeEllipseInRect({c.x - radius, c.y - radius, 2 * radius, 2 * radius});
    // 30 of 120 at progress 0.5 is a share of 0.125, an arc of 45 degrees.
    double share = current_ / total_ * progress_;
    // The track is already drawn, so a value of 0 shows a bare ring; a round-capped arc of no
    // length could otherwise leave a dot.
    if (share <= 0) return;
    double top = -std::numbers::pi / 2;
    // The sign of the sweep and the direction flag passed to addArc must agree, or the arc would
    // cover the rest of the circle.
    double sweep = 2 * std::numbers::pi * share * (clockwise_ ? 1 : -1);
    context->setStrokeColor(strokeColor_);
    context->setLineCap(gfx::LineCap::Round);
    context->beginPath();
    context->addArc(c.x, c.y, radius, top, top + sweep, clockwise_);
    context->strokePath();
}

}  // namespace charts
