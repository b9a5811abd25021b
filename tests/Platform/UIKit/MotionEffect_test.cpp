/*
 * Checks that motion effects can be made from their class names and that a view keeps its effects
 * in order, without repeats or nulls.
 */
#include "Platform/UIKit/MotionEffect.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/UIKit/View.h"

#include <gtest/gtest.h>

TEST(UIMotionEffect, ClassesAreMadeFromTheirNames) {
    auto interpolating = base::classNamed("UIInterpolatingMotionEffect");
    auto group = base::classNamed("UIMotionEffectGroup");
    ASSERT_TRUE(interpolating);
    ASSERT_TRUE(group);
    // The cast gives null for a wrong type, so this checks both that an object was made and what
    // it is.
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::InterpolatingMotionEffect>(interpolating->newObject()));
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::MotionEffectGroup>(group->newObject()));
}

TEST(UIMotionEffect, AViewKeepsEachEffectOnceInOrder) {
    auto view = std::make_shared<ui::View>();
    auto tilt = std::make_shared<ui::InterpolatingMotionEffect>(
        "center.x", ui::InterpolatingMotionEffectType::TiltAlongHorizontalAxis);
    auto group = std::make_shared<ui::MotionEffectGroup>();
    view->addMotionEffect(tilt);
    view->addMotionEffect(group);
    // The repeat leaves tilt in first place instead of moving it to the end.
    view->addMotionEffect(tilt);
    view->addMotionEffect(nullptr);
    EXPECT_EQ(view->motionEffects(), (std::vector<ui::MotionEffectPtr>{tilt, group}));

    // Removal goes by identity, so another group of the same class does not match the one held.
    view->removeMotionEffect(std::make_shared<ui::MotionEffectGroup>());  // not there: nothing changes
    view->removeMotionEffect(tilt);
    EXPECT_EQ(view->motionEffects(), std::vector<ui::MotionEffectPtr>{group});
}
