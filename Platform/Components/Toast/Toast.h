#pragma once
// Toast messages over a view: a dark rounded bubble with a message that fades in, stays for a
// duration and fades out, at the top, the centre or the bottom of the view. One toast per view:
// a new one replaces the one still shown. Main thread only.

#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <string>

namespace toast {

enum class Position { Top, Center, Bottom };

// The fade in and the fade out each take this long, around the duration asked for.
inline constexpr double FadeDuration = 0.2;
// Distance from the view's edge for the top and bottom positions; also the side margin.
inline constexpr double EdgeMargin = 20;

class ToastView : public ui::View {
public:
    ToastView();
    const std::shared_ptr<ui::Label>& messageLabel() const { return label_; }
    void layoutSubviews() override;

private:
    friend std::shared_ptr<ToastView> showToast(const ui::ViewPtr&, const std::string&, double, Position,
                                                gfx::TextAlignment);
    std::shared_ptr<ui::Label> label_;
};

// Shows the message over the view for `duration` seconds (after its fade in). Answers the toast,
// or none (with one log line) for a missing or zero-sized view, an empty message or a duration
// that is not a positive number.
std::shared_ptr<ToastView> showToast(const ui::ViewPtr& view, const std::string& message, double duration,
                                     Position position = Position::Bottom,
                                     gfx::TextAlignment alignment = gfx::TextAlignment::Center);

// The toast shown over the view now, if any.
std::shared_ptr<ToastView> toastInView(const ui::ViewPtr& view);

}  // namespace toast
