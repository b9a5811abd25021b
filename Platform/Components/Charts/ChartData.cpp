/*
 * Prepares chart data for drawing and times a chart's build-up. sanitize drops unusable entries,
 * sorts the rest and repairs fields of each set, so that drawing code can index the colours and
 * take a set's last entry as the furthest along x. Animator turns elapsed clock time into eased
 * phases on each timer tick, then calls its update handler.
 */
#include "Platform/Components/Charts/ChartData.h"

#include "Platform/Foundation/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace charts {

ValueFormatter decimalFormatter(int maximumFractionDigits) {
    int digits = std::clamp(maximumFractionDigits, 0, 10);
    return [digits](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        std::string s = text;
        // Zeros are cut only behind a decimal point, so with 0 digits 10 stays "10" and does not
        // become "1".
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
        }
        // With one digit, -0.04 prints as "-0.0" and is stripped to "-0".
        if (s == "-0") s = "0";
        return s;
    };
}

size_t ChartData::entryCount() const {
    size_t n = 0;
    for (const auto& set : dataSets) n += set.entries.size();
    return n;
}

size_t sanitize(ChartData& data, bool nonNegativeValues) {
    size_t dropped = 0;
    for (auto& set : data.dataSets) {
        dropped += std::erase_if(set.entries, [&](const Entry& e) {
            return !std::isfinite(e.value) || e.xIndex < 0 || (nonNegativeValues && e.value < 0);
        });
        // Stable, so entries sharing an x index keep the order they were given in.
        std::stable_sort(set.entries.begin(), set.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.xIndex < b.xIndex; });
        // colorAt takes the position modulo the colour count, so the list must not be empty.
        if (set.colors.empty()) set.colors.push_back(gfx::Color::rgb(0x8CEAFF));
        if (!std::isfinite(set.lineWidth) || set.lineWidth < 0) set.lineWidth = 1;
        if (!std::isfinite(set.circleRadius) || set.circleRadius < 0) set.circleRadius = 0;
    }
    return dropped;
}

double ease(Easing easing, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (easing) {
        case Easing::Linear: return t;
        case Easing::EaseInOutSine: return -0.5 * (std::cos(std::numbers::pi * t) - 1);
        case Easing::EaseInOutQuart: return t < 0.5 ? 8 * t * t * t * t : 1 - 8 * std::pow(t - 1, 4);
        // Overshoots before settling: t = 0.5 gives about 1.09, so callers must be ready for
        // phases above 1.
        case Easing::EaseOutBack: {
            constexpr double s = 1.70158;
            double u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Easing::EaseOutCubic: return 1 + std::pow(t - 1, 3);
    }
    return t;
}

void Animator::animate(double durationX, double durationY, Easing easing) {
    stop();
    durationX_ = std::isfinite(durationX) && durationX > 0 ? durationX : 0;
    durationY_ = std::isfinite(durationY) && durationY > 0 ? durationY : 0;
    easing_ = easing;
    start_ = base::Clock::now();
    phaseX_ = durationX_ > 0 ? 0 : 1;
    phaseY_ = durationY_ > 0 ? 0 : 1;
    if (durationX_ == 0 && durationY_ == 0) {
        if (onUpdate_) onUpdate_();
        return;
    }
    timer_ = base::Timer::scheduled(1.0 / 60, true, [this](base::Timer&) { tick(); });
    if (onUpdate_) onUpdate_();
}

void Animator::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    phaseX_ = 1;
    phaseY_ = 1;
}

void Animator::tick() {
    double elapsed = base::Clock::now() - start_;
    phaseX_ = durationX_ > 0 ? ease(easing_, elapsed / durationX_) : 1;
    phaseY_ = durationY_ > 0 ? ease(easing_, elapsed / durationY_) : 1;
    // The longer duration ends the run; the shorter axis holds at 1 meanwhile, because ease clamps
    // its time. The timer is dropped before the handler runs, so isRunning is already false at the
    // last update.
    if (elapsed >= std::max(durationX_, durationY_)) {
        timer_->invalidate();
        timer_.reset();
        phaseX_ = 1;
        phaseY_ = 1;
    }
    if (onUpdate_) onUpdate_();
}

}  // namespace charts
