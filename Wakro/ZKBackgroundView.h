#pragma once
// The alarm screen's backdrop: a translucent white band behind the ringtone strip and a white drop
// with a round hole below it, in geometry chosen by the main screen's height (480, 568 or 1024).

#include "Platform/UIKit/View.h"

#include <cstdint>

namespace zk {

class ZKBackgroundView : public ui::View {
public:
    using ui::View::View;
    // The main screen's height when last drawn.
    int32_t screenHeight() const { return screenHeight_; }
    void drawRect(const gfx::Rect& rect) override;

private:
    int32_t screenHeight_ = 0;
};

// The drop outline: a start point and four cubic curves (end, first control, second control).
struct DropOutline {
    gfx::Point start;
    struct Curve {
        gfx::Point end, control1, control2;
    } curves[4];
    gfx::Path path() const;
};

}  // namespace zk
