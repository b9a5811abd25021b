/*
 * Moves a view between a list item and the full container by scaling and shifting one layer at the
 * same time. Each show method puts the moving view in the container, works out both ends of the
 * move and gives the layer its final state, then leaves the animations to runGroup. When the group
 * stops, animationDidStop removes the view kept in animatedView_ and uses the group's stored name
 * to decide whether the delegate is told.
 */
#include "Quillory/PreProduction/Animations/QLYScreenshotAnimation.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Transform3D.h"

namespace qly {

// No end value is set: the animation runs to whatever the layer holds, so the transform set here
// is both its target and what stays afterwards.
ui::AnimationPtr QLYScreenshotAnimation::scaleAnimationFromScale(float from, float to, ui::Layer& layer) {
    base::assertMainThread();
    layer.setTransform(ui::Transform3D::makeScale(to, to, 1));
    auto scale = ui::BasicAnimation::withKeyPath("transform");
    scale->setFromValue(ui::Transform3D::makeScale(from, from, 1));
    scale->setFillMode(ui::FillMode::Backwards);
    return scale;
}

ui::AnimationPtr QLYScreenshotAnimation::positionAnimationFromPosition(gfx::Point from, gfx::Point to,
                                                                       ui::Layer& layer) {
    base::assertMainThread();
    layer.setPosition(to);
    auto move = ui::BasicAnimation::withKeyPath("position");
    move->setFromValue(from);
    move->setFillMode(ui::FillMode::Backwards);
    move->setTimingFunction(ui::MediaTimingFunction::named(ui::TimingFunctionEaseOut));
    return move;
}

void QLYScreenshotAnimation::showNewScreenshotAnimationWithSourceView(const ui::ViewPtr& source,
                                                                      const ui::ViewPtr& destination,
                                                                      const ui::ViewPtr& container) {
    base::assertMainThread();
    if (!source || !destination || !container) return;
    animatedView_ = source;
    source->setUserInteractionEnabled(false);
    container->addSubview(source);
    gfx::Rect target = container->convertRectFromView(destination->frame(), destination->superview().get());
    // Read the width before the scale helper changes the transform, because a frame includes it. A
    // source 300 wide and a target 60 wide give 60 / 300 = 0.2.
    float scale = static_cast<float>(target.size.width) / static_cast<float>(source->frame().size.width);
    auto& layer = *source->layer();
    // Read before the position helper moves the layer to the target, or the move would start where
    // it ends.
    gfx::Point start = layer.position();
    runGroup(layer,
             {scaleAnimationFromScale(1.0f, scale, layer),
              positionAnimationFromPosition(start, {target.midX(), target.midY()}, layer)},
             QLYNewScreenshotAnimation);
}

void QLYScreenshotAnimation::showEditScreenshotAnimationWithSourceView(const ui::ViewPtr& source,
                                                                       const ui::ViewPtr& destination,
                                                                       const ui::ViewPtr& container) {
    base::assertMainThread();
    if (!source || !destination || !container) return;
    animatedView_ = destination;
    destination->setFrame(container->bounds());
    destination->setUserInteractionEnabled(false);
    container->addSubview(destination);
    gfx::Rect origin = container->convertRectFromView(source->frame(), source->superview().get());
    // The large view is the one scaled here, so the ratio is the start: an item 64 wide and a
    // container 320 wide give 0.2, growing to 1.
    float scale = static_cast<float>(origin.size.width) / static_cast<float>(destination->frame().size.width);
    auto& layer = *destination->layer();
    gfx::Point end = layer.position();
    runGroup(layer,
             {scaleAnimationFromScale(scale, 1.0f, layer),
              positionAnimationFromPosition({origin.midX(), origin.midY()}, end, layer)},
             QLYEditScreenshotAnimation);
}

void QLYScreenshotAnimation::runGroup(ui::Layer& layer, std::vector<ui::AnimationPtr> animations, const char* name) {
    auto group = ui::AnimationGroup::make();
    group->setAnimations(std::move(animations));
    // The group holds this object until it stops.
    group->setDelegate(sharedAs<ui::AnimationDelegate>());
    group->setDuration(Duration);
    group->setValueForKey(QLYScreenshotAnimationNameKey, name);
    layer.addAnimation(group, name);
}

void QLYScreenshotAnimation::animationDidStop(ui::Animation& animation, bool /*finished*/) {
    base::assertMainThread();
    if (auto view = std::move(animatedView_)) {
        animatedView_ = nullptr;
        view->setUserInteractionEnabled(true);
        view->removeFromSuperview();
    }
    // By now the view has left the container. A new-screenshot group ends without a call, as does
    // an edit whose delegate is gone.
    const auto& name = animation.valueForKey(QLYScreenshotAnimationNameKey);
    if (name.is_string() && name.get<std::string>() == QLYEditScreenshotAnimation) {
        if (auto listener = delegate()) listener->didShowScreenshotAnimationFinish();
    }
}

}  // namespace qly
