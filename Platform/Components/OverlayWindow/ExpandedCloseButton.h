#pragma once
// A custom button that still takes touches up to `insets` beyond each edge of its bounds: the
// small close cross of a toast is easy to hit. Main thread only (ui::View's setters, which it changes its views
// through, check it).

#include "Platform/UIKit/Button.h"

namespace overlay {

class ExpandedCloseButton : public ui::Button {
public:
    ExpandedCloseButton() : ui::Button({}, ui::ButtonType::Custom) {}
    bool pointInside(gfx::Point point, const ui::Event* event) const override;
    gfx::EdgeInsets insets() const { return insets_; }
    void setInsets(gfx::EdgeInsets insets) { insets_ = insets; }

private:
    gfx::EdgeInsets insets_;
};

}  // namespace overlay
