// View animations: changes recorded between the start and the end of an animation block (or a
// begin/commit pair) become one basic layer animation per changed property, all sharing one
// delegate that reports the end of the whole set.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/View.h"

#include <vector>

namespace ui {

namespace {

// A property's old value, recorded before it changes. The new value is not kept, as commit reads
// it from the layer. The layer is held weakly, so an open block does not keep a discarded layer
// alive.
struct PendingChange {
    std::weak_ptr<Layer> layer;
    std::string keyPath;
    AnimationValue from;
};

// The settings and recorded changes of one open block. The defaults matter for begin/commit pairs,
// where a setter may never be called; animateWithDuration overwrites duration, delay, options and
// curve.
struct AnimationSetup {
    double duration = 0.2;
    double delay = 0;
    unsigned options = 0;
    ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
    bool fromCurrentState = false;
    // performWithoutAnimation: changes apply at once.
    bool disabled = false;
    bool oldStyle = false;
    std::string animationID;
    base::ObjectPtr context;
    View::AnimationWillStartCallback willStart;
    View::AnimationDidStopCallback didStop;
    std::function<void(bool)> completion;
    std::vector<PendingChange> changes;
};

// The open blocks, innermost last. The vector is never freed, so it stays usable during static
// destruction. Pushing may reallocate it, so a reference to an entry must not be held across a
// nested block.
std::vector<AnimationSetup>& setups() {
    static auto* stack = new std::vector<AnimationSetup>;
    return *stack;
}

bool g_animationsEnabled = true;

std::string_view curveName(ViewAnimationCurve curve) {
    switch (curve) {
        case ViewAnimationCurve::EaseIn: return TimingFunctionEaseIn;
        case ViewAnimationCurve::EaseOut: return TimingFunctionEaseOut;
        case ViewAnimationCurve::Linear: return TimingFunctionLinear;
        default: return TimingFunctionEaseInEaseOut;
    }
}

// The shared delegate of one block's animations.
class AnimationSetEnd final : public AnimationDelegate {
public:
    // The count must equal the number of animations given this delegate, or the end is reported
    // too early or not at all.
    AnimationSetEnd(size_t count, AnimationSetup setup) : remaining_(count), setup_(std::move(setup)) {}

    // Each animation of the set reports its own start; only the first is passed on, so willStart
    // runs once.
    void animationDidStart(Animation&) override {
        if (started_) return;
        started_ = true;
        if (setup_.willStart) setup_.willStart(setup_.animationID, setup_.context);
    }

    // One interrupted animation makes the whole set unfinished. With three animations of which the
    // second stops early, remaining_ goes 3, 2, 1, 0 and the last stop calls completion(false),
    // then didStop with false.
    void animationDidStop(Animation&, bool finished) override {
        finished_ = finished_ && finished;
        if (remaining_ == 0 || --remaining_ > 0) return;
        if (setup_.completion) setup_.completion(finished_);
        if (setup_.didStop) setup_.didStop(setup_.animationID, finished_, setup_.context);
    }

private:
    size_t remaining_;
    bool finished_ = true;
    bool started_ = false;
    AnimationSetup setup_;
};

// Runs after the block's changes are made, because the end values are the layers' values at this
// moment.
void commit(AnimationSetup setup) {
    std::vector<std::pair<LayerPtr, std::shared_ptr<BasicAnimation>>> animations;
    // With no duration nothing is animated and the delay is ignored; the layers already hold their
    // new values.
    if (setup.duration > 0) {
        double now = currentMediaTime();
        for (const auto& change : setup.changes) {
            auto layer = change.layer.lock();
            if (!layer) continue;
            auto animation = BasicAnimation::withKeyPath(change.keyPath);
            animation->setFromValue(change.from);
            animation->setToValue(layer->valueForKeyPath(change.keyPath));
            animation->setDuration(setup.duration);
            animation->setTimingFunction(MediaTimingFunction::named(curveName(setup.curve)));
            if (setup.delay > 0) {
                // The old value shows until the delayed start.
                animation->setBeginTime(now + setup.delay);
                animation->setFillMode(FillMode::Backwards);
            }
            animations.emplace_back(layer, animation);
        }
    }
    if (animations.empty()) {
        // Nothing to animate: the end is told on the next pass, finished.
        base::RunLoop::main().perform([setup = std::move(setup)] {
            if (setup.willStart) setup.willStart(setup.animationID, setup.context);
            if (setup.completion) setup.completion(true);
            if (setup.didStop) setup.didStop(setup.animationID, true, setup.context);
        });
        return;
    }
    // Read before setup is moved into the delegate below.
    bool blocks = (setup.options & ViewAnimationOptionAllowUserInteraction) == 0;
    auto end = std::make_shared<AnimationSetEnd>(animations.size(), std::move(setup));
    for (auto& [layer, animation] : animations) {
        animation->setDelegate(end);
        std::string key = animation->keyPath();
        View* view = layer->delegateView();
        // Only a view's own animations keep it from taking touches.
        layer->addAnimation(animation, key, blocks && view != nullptr);
    }
}

}  // namespace

// Must be called before the new value is stored, since the value read here becomes the start of
// the animation.
void View::willChangeAnimatable(const char* keyPath) {
    auto& stack = setups();
    if (stack.empty() || !g_animationsEnabled) return;
    AnimationSetup& setup = stack.back();
    if (setup.disabled) return;
    // The first old value wins. If opacity goes from 1 to 0.5 and then to 0 within a block, one
    // change is kept and the animation runs from 1 to 0.
    for (const auto& change : setup.changes) {
        if (change.keyPath == keyPath && change.layer.lock() == layer_) return;
    }
    // Starting from the presentation state lets a property that is still moving continue from
    // where it is on screen instead of jumping to its model value.
    AnimationValue from = setup.fromCurrentState ? ui::valueForKeyPath(layer_->presentationState(), keyPath)
                                                 : layer_->valueForKeyPath(keyPath);
    setup.changes.push_back({layer_, keyPath, std::move(from)});
}

void View::animateWithDuration(double duration, double delay, unsigned options, std::function<void()> animations,
                               std::function<void(bool)> completion) {
    AnimationSetup setup;
    setup.duration = duration;
    setup.delay = delay;
    setup.options = options;
    // The curve sits in bits 16 and 17 of the options: 0x20000 shifted right by 16 and masked with
    // 3 gives 2.
    setup.curve = static_cast<ViewAnimationCurve>((options >> 16) & 3);
    setup.fromCurrentState = (options & ViewAnimationOptionBeginFromCurrentState) != 0;
    setup.completion = std::move(completion);
    setups().push_back(std::move(setup));
    if (animations) animations();
    // Taken from the stack again because nested blocks may have moved the entries. The block must
    // commit every beginAnimations it opens, since the last entry is taken to be this call's own.
    // It is popped before commit, so nothing set off there is recorded into it.
    AnimationSetup done = std::move(setups().back());
    setups().pop_back();
    commit(std::move(done));
}

void View::animateWithDuration(double duration, std::function<void()> animations,
                               std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void View::beginAnimations(std::string animationID, base::ObjectPtr context) {
    AnimationSetup setup;
    setup.oldStyle = true;
    setup.animationID = std::move(animationID);
    setup.context = std::move(context);
    setups().push_back(std::move(setup));
}

void View::commitAnimations() {
    auto& stack = setups();
    // A commit without a matching begin is ignored, as is one made while a block form or
    // performWithoutAnimation is innermost.
    if (stack.empty() || !stack.back().oldStyle) return;
    AnimationSetup done = std::move(stack.back());
    stack.pop_back();
    commit(std::move(done));
}

namespace {

// Gives the setters below their target. Outside a begin/commit pair it returns null and they do
// nothing. The pointer is good only until the stack next changes.
AnimationSetup* openOldStyle() {
    auto& stack = setups();
    if (stack.empty() || !stack.back().oldStyle) return nullptr;
    return &stack.back();
}

}  // namespace

// Read at commit, so it also covers changes already recorded in the open pair.
void View::setAnimationDuration(double duration) {
    if (auto* s = openOldStyle()) s->duration = duration;
}

void View::setAnimationDelay(double delay) {
    if (auto* s = openOldStyle()) s->delay = delay;
}

void View::setAnimationCurve(ViewAnimationCurve curve) {
    if (auto* s = openOldStyle()) s->curve = curve;
}

// Unlike duration or curve, this is used as each change is recorded, so it affects only changes
// made after the call.
void View::setAnimationBeginsFromCurrentState(bool fromCurrent) {
    if (auto* s = openOldStyle()) s->fromCurrentState = fromCurrent;
}

void View::setAnimationWillStartCallback(AnimationWillStartCallback callback) {
    if (auto* s = openOldStyle()) s->willStart = std::move(callback);
}

void View::setAnimationDidStopCallback(AnimationDidStopCallback callback) {
    if (auto* s = openOldStyle()) s->didStop = std::move(callback);
}

// Checked when a change is recorded. While disabled, blocks still run and their callbacks still
// arrive, on the next pass if nothing was recorded.
void View::setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }
bool View::areAnimationsEnabled() { return g_animationsEnabled; }

// The disabled entry hides any enclosing block from willChangeAnimatable. Only the innermost entry
// is consulted, so a block opened inside records its own changes as usual.
void View::performWithoutAnimation(const std::function<void()>& changes) {
    AnimationSetup setup;
    setup.disabled = true;
    setups().push_back(std::move(setup));
    if (changes) changes();
    setups().pop_back();
}

}  // namespace ui
