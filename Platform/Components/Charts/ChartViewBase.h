#pragma once
// What the line and pie chart views share: the data (checked as it is set), the description and
// no-data texts, the legend, the delegate told of selections, the highlights, and the build-up
// animation. Each view draws itself with cairo in drawRect. Main thread only, unchecked: drawRect runs for every frame
// and the ui::View setters its values reach check.

#include "Platform/Components/Charts/ChartData.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace charts {

class ChartViewBase : public ui::View {
public:
    explicit ChartViewBase(const gfx::Rect& frame);

    // Entries that are not finite numbers (or lie at a negative x index) are left out, with one
    // log line; data without entries draws only the no-data text.
    void setData(ChartData data);
    const ChartData& data() const { return data_; }
    // Leaves the data out: only the no-data text shows.
    void clear();

    const std::string& descriptionText() const { return description_; }
    void setDescriptionText(std::string text);
    const std::string& noDataText() const { return noDataText_; }
    void setNoDataText(std::string text);
    Legend& legend() { return legend_; }

    std::shared_ptr<ChartViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ChartViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isHighlightPerTapEnabled() const { return highlightPerTap_; }
    void setHighlightPerTapEnabled(bool on) { highlightPerTap_ = on; }
    const std::vector<Highlight>& highlighted() const { return highlighted_; }
    // Replaces the highlights (none clears them); the delegate is not told.
    void highlightValues(std::vector<Highlight> highlights);

    void animateX(double duration, Easing easing = Easing::EaseInOutSine) { animator_.animate(duration, 0, easing); }
    void animateY(double duration, Easing easing = Easing::EaseInOutSine) { animator_.animate(0, duration, easing); }
    void animateXY(double durationX, double durationY, Easing easing = Easing::EaseInOutSine) {
        animator_.animate(durationX, durationY, easing);
    }
    const Animator& animator() const { return animator_; }

    // Draws the chart into the context in the view's bounds; false (one log line) when there is
    // no area to draw in.
    bool drawChart(gfx::Context& context);
    void drawRect(const gfx::Rect& rect) override;

    // Touches: a tap (a touch that neither moved nor had company) selects; moves go to touchesMovedTo.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

protected:
    virtual bool checksNonNegativeValues() const { return false; }
    virtual void drawContent(gfx::Context& context, const gfx::Rect& bounds) = 0;
    // A tap at a point of the view: the entry under it, if any.
    virtual std::optional<Highlight> highlightAt(gfx::Point point) const = 0;
    void drawNoData(gfx::Context& context, const gfx::Rect& bounds) const;
    void drawDescription(gfx::Context& context, const gfx::Rect& bounds) const;
    // Selects what lies under a tap and tells the delegate.
    void tapAt(gfx::Point point);
    virtual void dataDidChange() {}
    // The live touches moved: where they were at the last move, and where they are now.
    virtual void touchesMovedTo(const std::vector<gfx::Point>& before, const std::vector<gfx::Point>& now) = 0;

    ChartData data_;
    std::string description_ = "Description";
    std::string noDataText_ = "No chart data available.";
    Legend legend_;
    std::weak_ptr<ChartViewDelegate> delegate_;
    bool highlightPerTap_ = true;
    std::vector<Highlight> highlighted_;
    Animator animator_;

private:
    std::vector<gfx::Point> liveTouchPoints(const ui::Event* event) const;
    std::vector<gfx::Point> lastTouches_;
    gfx::Point touchStart_;
    bool moved_ = false;
};

}  // namespace charts
