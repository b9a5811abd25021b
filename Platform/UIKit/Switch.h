#pragma once
// An on/off switch, 51 x 31 points: a rounded track (the on tint while on) and a white knob. A tap
// flips it and sends value-changed; setOn flips it without an action.

#include "Platform/UIKit/Control.h"

#include <optional>

namespace ui {

class Switch : public Control {
public:
    static constexpr gfx::Size Size{51, 31};

    explicit Switch(const gfx::Rect& frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    // None: the platform's green.
    const std::optional<gfx::Color>& onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<gfx::Color> color);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void drawRect(const gfx::Rect& rect) override;

private:
    bool on_ = false;
    std::optional<gfx::Color> onTint_;
};

}  // namespace ui
