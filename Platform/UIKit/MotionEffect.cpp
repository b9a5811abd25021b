/*
 * Defines the out-of-line destructors and the constructor that stores a key path with its tilt
 * axis; no effect is applied here.
 */
#include "Platform/UIKit/MotionEffect.h"

namespace ui {

MotionEffect::~MotionEffect() = default;

InterpolatingMotionEffect::InterpolatingMotionEffect(std::string keyPath, InterpolatingMotionEffectType type)
    : keyPath_(std::move(keyPath)), type_(type) {}

InterpolatingMotionEffect::~InterpolatingMotionEffect() = default;

MotionEffectGroup::~MotionEffectGroup() = default;

}  // namespace ui
