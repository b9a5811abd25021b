/*
 * Shows a text in one label and, when the text changes, slides a second label in while the first
 * slides out. setText drives this: it drops a label still leaving, builds the new one, places it
 * outside the bounds and animates both. The style setters reach both labels, and layout leaves the
 * frames to the animation while it runs.
 */
#include "Platform/Components/CyclingLabel/CyclingLabel.h"

#include "Platform/Foundation/Log.h"

#include <cmath>

namespace cycling {

CyclingLabel::CyclingLabel(const gfx::Rect& frame) : View(frame) {
    setClipsToBounds(true);
    font_ = gfx::Font::systemFont(17);
}

void CyclingLabel::style(ui::Label& label) const {
    label.setFont(font_);
    label.setTextAlignment(alignment_);
    label.setTextColor(color_);
}

std::shared_ptr<ui::Label> CyclingLabel::makeLabel() const {
    auto label = std::make_shared<ui::Label>(bounds());
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    style(*label);
    return label;
}

void CyclingLabel::setTransitionDuration(double seconds) {
    // NaN would pass the comparison with zero, so finiteness is checked too. Zero is accepted and
    // makes setText swap without animation.
    if (!std::isfinite(seconds) || seconds < 0) {
        base::log(base::format("Cycling label: refused transition duration %g", seconds));
        return;
    }
    duration_ = seconds;
}

void CyclingLabel::setFont(gfx::FontPtr font) {
    // The fallback keeps font_ from being set to null here.
    font_ = font ? std::move(font) : gfx::Font::systemFont(17);
    if (current_) style(*current_);
    if (leaving_) style(*leaving_);
}

void CyclingLabel::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    if (current_) style(*current_);
    if (leaving_) style(*leaving_);
}

void CyclingLabel::setTextColor(gfx::Color color) {
    color_ = color;
    if (current_) style(*current_);
    if (leaving_) style(*leaving_);
}

void CyclingLabel::setText(std::optional<std::string> text) {
    // An unset text equals an unset text, so clearing a fresh label creates nothing.
    if (text == text_) return;
    text_ = std::move(text);
    ++generation_;
    // A transition still running ends at once: its leaving text goes, its new text starts leaving.
    if (leaving_) {
        leaving_->removeFromSuperview();
        leaving_.reset();
    }
    auto incoming = makeLabel();
    incoming->setText(text_);
    gfx::Rect home = bounds();
    // The first text has nothing to replace, and empty bounds leave no distance to slide.
    bool animate = current_ && duration_ > 0 && !home.isEmpty();
    if (!animate) {
        if (current_) current_->removeFromSuperview();
        current_ = incoming;
        addSubview(current_);
        return;
    }
    // Sliding up, the new text starts one height below and the old one leaves one height above.
    double step = effect_ == TransitionEffect::SlideUp ? home.height() : -home.height();
    leaving_ = current_;
    current_ = incoming;
    // Sliding down with a height of 20, step is -20: the new label starts 20 above and the old one
    // ends 20 below.
    current_->setFrame(home.offsetBy(0, step));
    addSubview(current_);
    auto leaving = leaving_;
    auto coming = current_;
    // Held weakly so a running animation does not keep this view alive; the labels are held
    // strongly because the blocks move them.
    auto weak = weakAs<CyclingLabel>();
    unsigned long generation = generation_;
    ui::View::animateWithDuration(
        duration_, 0, ui::ViewAnimationOptionCurveEaseInOut | ui::ViewAnimationOptionBeginFromCurrentState,
        [leaving, coming, home, step] {
            leaving->setFrame(home.offsetBy(0, -step));
            coming->setFrame(home);
        },
        [weak, leaving, generation](bool) {
            leaving->removeFromSuperview();
            auto self = weak.lock();
            // After a newer setText the numbers differ, and leaving_ then belongs to that later
            // transition.
            if (self && self->generation_ == generation) self->leaving_.reset();
        });
}

void CyclingLabel::layoutSubviews() {
    if (current_ && !leaving_) current_->setFrame(bounds());
}

}  // namespace cycling
