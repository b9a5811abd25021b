#pragma once
// A drop-shaped view that carries the round play/stop button (tag 5) in its hole; its geometry
// follows the main screen's height (480 or 568, or 1024). The button's title is one glyph of the
// icon font "fontawesome": play or stop.

#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace zk {

inline constexpr const char* PlayGlyph = "\uF04B";
inline constexpr const char* StopGlyph = "\uF04D";
inline constexpr const char* IconFontName = "fontawesome";
inline constexpr long PlayStopButtonTag = 5;

class ZKPlayStopView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit ZKPlayStopView(Private, const gfx::Rect& frame = {});
    // A view with its button (views are set up once they are shared).
    static std::shared_ptr<ZKPlayStopView> make(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::Button>& playStopButton() const { return playStopButton_; }
    void setPlayStopButton(std::shared_ptr<ui::Button> button) { playStopButton_ = std::move(button); }
    void drawRect(const gfx::Rect& rect) override;

private:
    void setUp();
    std::shared_ptr<ui::Button> playStopButton_;
};

}  // namespace zk
