#pragma once
// The report screen's two screenshot transitions, 0.2 s each: a saved sketch shrinks into its
// list item (new), and the sketching screen grows out of a tapped item (edit), after which the
// delegate shows the real screen. The animated view is a guest of the container that takes no
// touches while it moves and leaves the container when the animation ends, even when cut off.
// One animation at a time. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qly {

inline constexpr const char* QLYScreenshotAnimationNameKey = "animationName";
inline constexpr const char* QLYNewScreenshotAnimation = "qly_newScreenshotAnimation";
inline constexpr const char* QLYEditScreenshotAnimation = "qly_editScreenshotAnimation";

class QLYScreenshotAnimationDelegate {
public:
    virtual ~QLYScreenshotAnimationDelegate() = default;
    virtual void didShowScreenshotAnimationFinish() = 0;
};

class QLYScreenshotAnimation : public base::Object, public ui::AnimationDelegate {
public:
    static constexpr double Duration = 0.2;

    // The layer takes the scale b at once; the animation runs from a to it (backwards fill).
    static ui::AnimationPtr scaleAnimationFromScale(float from, float to, ui::Layer& layer);
    // The layer takes the position q at once; the animation runs from p to it (ease-out).
    static ui::AnimationPtr positionAnimationFromPosition(gfx::Point from, gfx::Point to, ui::Layer& layer);

    void showNewScreenshotAnimationWithSourceView(const ui::ViewPtr& source, const ui::ViewPtr& destination,
                                                  const ui::ViewPtr& container);
    void showEditScreenshotAnimationWithSourceView(const ui::ViewPtr& source, const ui::ViewPtr& destination,
                                                   const ui::ViewPtr& container);
    void animationDidStop(ui::Animation& animation, bool finished) override;

    std::shared_ptr<QLYScreenshotAnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<QLYScreenshotAnimationDelegate>& delegate) { delegate_ = delegate; }
    const ui::ViewPtr& animatedView() const { return animatedView_; }
    void setAnimatedView(ui::ViewPtr view) { animatedView_ = std::move(view); }

private:
    void runGroup(ui::Layer& layer, std::vector<ui::AnimationPtr> animations, const char* name);

    ui::ViewPtr animatedView_;
    std::weak_ptr<QLYScreenshotAnimationDelegate> delegate_;
};

}  // namespace qly
