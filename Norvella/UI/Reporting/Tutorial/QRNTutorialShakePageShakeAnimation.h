#pragma once
// The tutorial shake page's phone, rocking as if shaken, with its shadow stretching. Main thread
// only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/View.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qrn {

// The loop of the shake page: three quick swings with the shadow stretching, a pause, again.
class QRNTutorialShakePageShakeAnimation : public base::Object {
public:
    static constexpr double RestAngle = -0.24434609527920614;
    static constexpr double SwingAngle = -3.14159265358979323846 / 32;
    static constexpr double SwingShadowStretch = 1.2;
    static constexpr double StepDuration = 0.2;
    static constexpr double CyclePause = 1.0;

    // Nothing while already running.
    void animateDeviceImage(const ui::ViewPtr& deviceView, const ui::ViewPtr& shadowView);
    void setupAnimations();
    void animateViewsToRotation(double angle, double scale, std::function<void()> completion);
    // The phone rests at the rest angle, the shadow unstretched; no further cycle runs.
    void stopAnimation();
    void removeAnimationsForView(ui::View& view);
    bool isRunning() const { return static_cast<bool>(shakeAnimation); }

    std::weak_ptr<ui::View> deviceView;
    std::weak_ptr<ui::View> shadowView;
    std::function<void()> shakeAnimation;

private:
    // Each start gets a new number; a cycle of an earlier start does nothing, so a stop and a
    // new start during one pause never leave two loops running.
    std::uint64_t generation_ = 0;
};

}  // namespace qrn
