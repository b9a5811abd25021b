#pragma once
// A label that, given a new text, moves the old text out and the new one in over its transition
// duration: sliding up (the new text comes in from below, the old leaves upwards) or down (the new
// text comes in from above). It clips to its bounds unless told otherwise. Main thread only (ui::View's setters, which
// it changes its views through, check it).

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace cycling {

enum class TransitionEffect { SlideUp, SlideDown };

class CyclingLabel : public ui::View {
public:
    explicit CyclingLabel(const gfx::Rect& frame = {});

    // The text shown (or coming in); setting the same text again changes nothing.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);

    double transitionDuration() const { return duration_; }
    void setTransitionDuration(double seconds);
    TransitionEffect transitionEffect() const { return effect_; }
    void setTransitionEffect(TransitionEffect effect) { effect_ = effect; }

    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    gfx::Color textColor() const { return color_; }
    void setTextColor(gfx::Color color);

    // The label showing the current text, and the one leaving while a transition runs.
    const std::shared_ptr<ui::Label>& currentLabel() const { return current_; }
    const std::shared_ptr<ui::Label>& leavingLabel() const { return leaving_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> makeLabel() const;
    void style(ui::Label& label) const;

    std::optional<std::string> text_;
    double duration_ = 0.3;
    TransitionEffect effect_ = TransitionEffect::SlideUp;
    gfx::FontPtr font_;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    gfx::Color color_ = gfx::Color::blackColor();
    std::shared_ptr<ui::Label> current_;
    std::shared_ptr<ui::Label> leaving_;
    // Counts transitions, so that the end of an older one leaves the newer one's labels alone.
    unsigned long generation_ = 0;
};

}  // namespace cycling
