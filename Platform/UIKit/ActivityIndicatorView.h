#pragma once
// A spinner: twelve spokes around the centre, one bright and the ones behind it fading, the bright
// one stepping round once a second on the run loop's clock while it animates. Stopped, it keeps
// its spokes still or, by default, hides.

#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>

namespace ui {

enum class ActivityIndicatorViewStyle : int { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
    static constexpr int SpokeCount = 12;
    // How long the bright spoke stays on one place.
    static constexpr double StepInterval = 1.0 / SpokeCount;

    // Sized for the style (37 x 37 large, 20 x 20 otherwise), at the origin.
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style);
    // The white style, drawn at its size in the middle of the frame.
    explicit ActivityIndicatorView(const gfx::Rect& frame);
    ~ActivityIndicatorView() override;

    static gfx::Size sizeForStyle(ActivityIndicatorViewStyle style);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    // Takes the style's size, keeping the centre.
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    // The colour set, else the style's (white, or grey for the grey style).
    gfx::Color color() const;
    void setColor(std::optional<gfx::Color> color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // True by default: hidden while stopped, shown when started.
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    // Which spoke is bright (0 at the top, then clockwise).
    int currentStep() const { return step_; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(const gfx::Rect& rect) override;
    void didMoveToWindow() override;

private:
    // The timer runs only while animating in a window.
    void updateTimer();
    void advanceStep();

    ActivityIndicatorViewStyle style_;
    std::optional<gfx::Color> color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    int step_ = 0;
    std::shared_ptr<base::Timer> timer_;
};

}  // namespace ui
