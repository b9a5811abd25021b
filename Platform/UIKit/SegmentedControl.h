#pragma once
// A segmented control: a row of equal segments with titles, outlined in the tint; the selected one
// is filled. A tap on another segment selects it and sends value-changed; setting the index in
// code sends nothing.

#include "Platform/UIKit/Control.h"

#include <string>
#include <vector>

namespace ui {

class SegmentedControl : public Control {
public:
    static constexpr long NoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> items = {});

    long numberOfSegments() const { return static_cast<long>(titles_.size()); }
    std::string titleForSegmentAtIndex(long index) const;
    void setTitle(std::string title, long segment);
    void insertSegmentWithTitle(std::string title, long index, bool animated = false);
    void removeAllSegments();
    long selectedSegmentIndex() const { return selected_; }
    // An index outside the segments selects none.
    void setSelectedSegmentIndex(long index);
    // The segment under a point in the control's bounds, NoSegment outside.
    long segmentAtPoint(gfx::Point point) const;

    // 29 points high, 60 per segment at the least.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void drawRect(const gfx::Rect& rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

private:
    std::vector<std::string> titles_;
    long selected_ = NoSegment;
};

}  // namespace ui
