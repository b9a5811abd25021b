#pragma once
// Motion effects: descriptions of how a view's key paths would follow the device's tilt. No tilt
// sensor feeds them here, so a view keeps them without any change to its drawing.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class MotionEffect : public base::Object {
public:
    ~MotionEffect() override;
};
using MotionEffectPtr = std::shared_ptr<MotionEffect>;

enum class InterpolatingMotionEffectType : int {
    TiltAlongHorizontalAxis = 0,
    TiltAlongVerticalAxis = 1,
};

// Moves one key path between a minimum and a maximum relative value as the device tilts along an axis.
class InterpolatingMotionEffect : public MotionEffect {
public:
    InterpolatingMotionEffect() = default;
    InterpolatingMotionEffect(std::string keyPath, InterpolatingMotionEffectType type);
    ~InterpolatingMotionEffect() override;

    const std::string& keyPath() const { return keyPath_; }
    InterpolatingMotionEffectType type() const { return type_; }
    // Null until set.
    const base::Value& minimumRelativeValue() const { return minimumRelativeValue_; }
    void setMinimumRelativeValue(base::Value value) { minimumRelativeValue_ = std::move(value); }
    const base::Value& maximumRelativeValue() const { return maximumRelativeValue_; }
    void setMaximumRelativeValue(base::Value value) { maximumRelativeValue_ = std::move(value); }

private:
    std::string keyPath_;
    InterpolatingMotionEffectType type_ = InterpolatingMotionEffectType::TiltAlongHorizontalAxis;
    base::Value minimumRelativeValue_;
    base::Value maximumRelativeValue_;
};
using InterpolatingMotionEffectPtr = std::shared_ptr<InterpolatingMotionEffect>;

// Effects applied together, in order.
class MotionEffectGroup : public MotionEffect {
public:
    ~MotionEffectGroup() override;

    const std::vector<MotionEffectPtr>& motionEffects() const { return motionEffects_; }
    void setMotionEffects(std::vector<MotionEffectPtr> effects) { motionEffects_ = std::move(effects); }

private:
    std::vector<MotionEffectPtr> motionEffects_;
};
using MotionEffectGroupPtr = std::shared_ptr<MotionEffectGroup>;

}  // namespace ui
