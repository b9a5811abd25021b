/*
 * Keeps the layer tree, each layer's model values and its running animations, and draws a layer's
 * own content. Setters change the model and raise the change counters. Animations leave the model
 * alone: presentationState lays them over a copy of it for the current time. One shared scheduler
 * sets a timer for the nearest start or end, lets each tracked layer advance, and only then calls
 * the delegates. Parents hold their sublayers strongly while the links upwards are weak, so a
 * layer must be owned by a shared pointer before it takes sublayers or animations.
 */
#include "Platform/UIKit/Layer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>
#include <cmath>
#include <source_location>
#include <limits>
#include <typeinfo>

namespace ui {

namespace {

// Fire dates and end times meet with rounding; an event this close counts as due.
constexpr double Epsilon = 1e-9;
// Stands for no event. An entry whose end is infinite therefore asks for no timer at its end.
constexpr double Never = std::numeric_limits<double>::infinity();

// Stops are told on a later pass of the main run loop, never inside the call that removed the
// animation (a delegate may add or remove animations itself).
void postStop(const AnimationPtr& animation) {
    // Checked here to avoid posting for nothing, and again in the block, as the delegate may be
    // gone by then. The block captures the animation by value because the reference can belong to
    // an entry about to be destroyed.
    if (!animation || !animation->delegate()) return;
    base::RunLoop::main().perform([animation] {
        if (auto delegate = animation->delegate()) delegate->animationDidStop(*animation, false);
    });
}

}  // namespace

// Keeps the layers that have animations and one main run-loop timer at their next start or end.
class AnimationScheduler {
public:
    // Never deleted, so the pointer captured by the timer's block stays valid.
    static AnimationScheduler& shared() {
        static auto* scheduler = new AnimationScheduler;
        return *scheduler;
    }

    // Call after the animation is in the layer's list, because reschedule drops layers that have
    // none. A layer is listed once, however many animations it has, and is held weakly so that
    // tracking does not keep it alive.
    void track(Layer& layer) {
        auto self = std::static_pointer_cast<Layer>(layer.shared_from_this());
        bool known = std::any_of(layers_.begin(), layers_.end(),
                                 [&](const std::weak_ptr<Layer>& weak) { return weak.lock() == self; });
        if (!known) layers_.push_back(self);
        reschedule();
    }

    // One pass both drops dead or idle layers and finds the earliest event among the rest. Call it
    // after any change to a layer's animations.
    void reschedule() {
        double next = Never;
        std::erase_if(layers_, [&](const std::weak_ptr<Layer>& weak) {
            auto layer = weak.lock();
            if (!layer || layer->animations_.empty()) return true;
            next = std::min(next, layer->nextAnimationEvent());
            return false;
        });
        if (next == Never) {
            if (timer_) timer_->invalidate();
            timer_.reset();
            fireDate_ = Never;
            return;
        }
        // The pending timer already fires at that time, so it is kept.
        if (timer_ && timer_->isValid() && std::fabs(fireDate_ - next) < Epsilon) return;
        if (timer_) timer_->invalidate();
        fireDate_ = next;
        // An overdue event gives a zero interval: with the next event at 5.0 and the clock at 5.2,
        // -0.2 becomes 0. Event times come from currentMediaTime, so both clocks must share one
        // time base.
        double interval = std::max(0.0, next - base::Clock::now());
        timer_ = base::Timer::make(interval, false, [this](base::Timer&) { fire(); });
        base::RunLoop::main().addTimer(timer_);
    }

private:
    void fire() {
        // The one-shot timer is spent. Forgetting it first lets a callback that adds an animation
        // set a new one, which the last reschedule keeps if its time still holds.
        timer_.reset();
        fireDate_ = Never;
        double now = base::Clock::now();
        std::vector<std::function<void()>> callbacks;
        // Strong references keep the layers alive through the callbacks, and this separate list
        // stays fixed if a callback makes the scheduler change its own.
        std::vector<std::shared_ptr<Layer>> live;
        for (const auto& weak : layers_) {
            if (auto layer = weak.lock()) live.push_back(layer);
        }
        for (const auto& layer : live) layer->advanceAnimations(now, callbacks);
        // Run only after all layers have advanced, since a delegate may add or remove animations
        // and so change a list that would still be being walked.
        for (const auto& callback : callbacks) callback();
        reschedule();
    }

    std::vector<std::weak_ptr<Layer>> layers_;
    std::shared_ptr<base::Timer> timer_;
    // The time the pending timer is set for, or Never without one; reschedule compares against it.
    double fireDate_ = Never;
};

// ---- layer ----

Layer::Layer() = default;

// Copies the look only. The copy has no superlayer, sublayers, mask, view or animations, so its
// presentation state is simply its model.
Layer::Layer(const Layer& other)
    : base::Object(),
      model_(other.model_),
      contents_(other.contents_),
      gravity_(other.gravity_),
      opaque_(other.opaque_),
      name_(other.name_) {}

// Animations cut short by the layer's end are told they stopped unfinished. Entries that ended but
// stayed in the list were told already and are skipped.
Layer::~Layer() {
    for (auto& entry : animations_) {
        if (!entry.finished) postStop(entry.animation);
    }
    for (const auto& sublayer : sublayers_) {
        if (sublayer) sublayer->superlayer_.reset();
    }
}

namespace {

// Counts changes over all layers, while changes_ counts those of a single layer.
std::uint64_t gDisplayChanges = 0;

// Sets the field; whether it changed (a value set again redraws nothing). A setter's check of the
// main thread, reported as the setter's.
template <typename T, typename V>
bool assign(T& field, V&& value, std::source_location where = std::source_location::current()) {
    base::assertMainThread(where);
    if (field == value) return false;
    field = std::forward<V>(value);
    return true;
}

}  // namespace

std::uint64_t displayChangeCount() { return gDisplayChanges; }
void noteDisplayChange() { ++gDisplayChanges; }

void Layer::changed() {
    ++changes_;
    noteDisplayChange();
}

// Counts as a change though no value differs, for content the layer cannot compare, such as what a
// view draws.
void Layer::setNeedsDisplay() { changed(); }

void Layer::setBounds(const gfx::Rect& bounds) {
    if (assign(model_.bounds, bounds)) changed();
}
void Layer::setPosition(gfx::Point position) {
    if (assign(model_.position, position)) changed();
}
void Layer::setAnchorPoint(gfx::Point anchor) {
    if (assign(model_.anchorPoint, anchor)) changed();
}
void Layer::setFrame(const gfx::Rect& frame) {
    base::assertMainThread();
    // The frame is not stored but turned into bounds and position, so these two are compared to
    // see whether anything moved.
    const gfx::Rect bounds = model_.bounds;
    const gfx::Point position = model_.position;
    model_.setFrame(frame);
    if (model_.bounds != bounds || model_.position != position) changed();
}
void Layer::setTransform(const Transform3D& transform) {
    if (assign(model_.transform, transform)) changed();
}
void Layer::setAffineTransform(const gfx::AffineTransform& t) {
    // Stored in the same field as the 3D transform, so the later of the two setters wins.
    if (assign(model_.transform, Transform3D::makeAffine(t))) changed();
}
void Layer::setOpacity(double opacity) {
    // NaN and infinity become 1. This happens before the comparison, where NaN would differ even
    // from itself. Finite values are stored unclamped.
    if (assign(model_.opacity, std::isfinite(opacity) ? opacity : 1.0)) changed();
}
void Layer::setHidden(bool hidden) {
    if (assign(model_.hidden, hidden)) changed();
}
void Layer::setBackgroundColor(std::optional<gfx::Color> color) {
    if (assign(model_.backgroundColor, std::move(color))) changed();
}
void Layer::setBorderColor(const gfx::Color& color) {
    if (assign(model_.borderColor, color)) changed();
}
void Layer::setBorderWidth(double width) {
    if (assign(model_.borderWidth, width)) changed();
}
void Layer::setCornerRadius(double radius) {
    if (assign(model_.cornerRadius, radius)) changed();
}
void Layer::setMasksToBounds(bool masks) {
    if (assign(model_.masksToBounds, masks)) changed();
}
void Layer::setShadowColor(const gfx::Color& color) {
    if (assign(model_.shadowColor, color)) changed();
}
void Layer::setShadowOpacity(double opacity) {
    if (assign(model_.shadowOpacity, opacity)) changed();
}
void Layer::setShadowOffset(gfx::Size offset) {
    if (assign(model_.shadowOffset, offset)) changed();
}
void Layer::setShadowRadius(double radius) {
    if (assign(model_.shadowRadius, radius)) changed();
}
void Layer::setShadowPath(std::optional<gfx::Path> path) {
    base::assertMainThread();
    // Paths are not compared, so setting the same one again still counts as a change.
    model_.shadowPath = std::move(path);
    changed();
}

bool Layer::setValueForKeyPath(std::string_view keyPath, const AnimationValue& value) {
    base::assertMainThread();
    // The namespace must be written out, since the method hides the function of the same name. A
    // refused key path changes nothing; an accepted one counts as a change even if the value is
    // equal.
    if (!ui::setValueForKeyPath(model_, keyPath, value)) return false;
    changed();
    return true;
}

// Reads the model, so a running animation does not show in the result.
AnimationValue Layer::valueForKeyPath(std::string_view keyPath) const { return ui::valueForKeyPath(model_, keyPath); }

void Layer::setContents(gfx::ImagePtr image) {
    base::assertMainThread();
    // Compares the pointers, not the pixels.
    if (contents_ == image) return;
    contents_ = std::move(image);
    changed();
}
void Layer::setContentsGravity(ContentMode gravity) {
    base::assertMainThread();
    if (gravity_ == gravity) return;
    gravity_ = gravity;
    changed();
}
void Layer::setMask(LayerPtr mask) {
    base::assertMainThread();
    if (mask_ == mask) return;
    mask_ = std::move(mask);
    changed();
}

// ---- tree ----

void Layer::detachFromSuperlayer() {
    // Callers must hold a strong reference to this layer, because the erase below may drop the
    // parent's, which can be the last one.
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) return;
    // What it covered is drawn again where it was (a frame redraws a layer, not its siblings).
    noteDisplayChange();
    auto& siblings = parent->sublayers_;
    siblings.erase(
        std::remove_if(siblings.begin(), siblings.end(), [this](const LayerPtr& l) { return l.get() == this; }),
        siblings.end());
}

// The index counts in the list after the layer has left its old place. Moving A to index 2 in A,
// B, C first leaves B, C and then gives B, C, A. An index past the end is cut to the end.
void Layer::insertSublayer(const LayerPtr& layer, size_t index) {
    base::assertMainThread();
    if (!layer || layer.get() == this) return;
    // A layer cannot become its own ancestor's sublayer.
    for (auto up = superlayer(); up; up = up->superlayer()) {
        if (up == layer) return;
    }
    // The argument may refer to an element of the very list that detaching erases from, so a copy
    // is taken first.
    LayerPtr keep = layer;
    keep->detachFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superlayer_ = std::static_pointer_cast<Layer>(shared_from_this());
    keep->changed();
}

void Layer::addSublayer(const LayerPtr& layer) {
    base::assertMainThread();
    if (!layer) return;
    size_t count = sublayers_.size();
    // A layer that is already here leaves before it is inserted, so the end lies one place
    // earlier: with three sublayers the index is 2, not 3.
    if (layer->superlayer_.lock().get() == this) --count;
    insertSublayer(layer, count);
}

void Layer::insertSublayerAbove(const LayerPtr& layer, const LayerPtr& sibling) {
    if (!layer) return;
    LayerPtr keep = layer;
    // Detached before the search so that the sibling's index is right for the shortened list. To
    // put A above B in A, B, C, the list becomes B, C, B is at 0, and inserting at 1 gives B, A,
    // C. Looking first would give 2 and put A above C.
    keep->detachFromSuperlayer();
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    if (!sibling || it == sublayers_.end()) {
        // An unknown or null sibling puts the layer on top.
        insertSublayer(keep, sublayers_.size());
    } else {
        insertSublayer(keep, static_cast<size_t>(it - sublayers_.begin()) + 1);
    }
}

void Layer::insertSublayerBelow(const LayerPtr& layer, const LayerPtr& sibling) {
    if (!layer) return;
    LayerPtr keep = layer;
    keep->detachFromSuperlayer();
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    if (!sibling || it == sublayers_.end()) {
        // An unknown or null sibling puts the layer at the bottom.
        insertSublayer(keep, 0);
    } else {
        insertSublayer(keep, static_cast<size_t>(it - sublayers_.begin()));
    }
}

void Layer::removeFromSuperlayer() {
    base::assertMainThread();
    // Keeps the layer alive until detaching has finished.
    auto keep = std::static_pointer_cast<Layer>(shared_from_this());
    detachFromSuperlayer();
}

// Joins the steps from this layer outwards, its own first and the root's last. With plain offsets
// of 10 in the parent and 5 for the parent itself, x = 0 becomes 15. Presentation values include
// running animations at each level.
gfx::AffineTransform Layer::transformToRoot(RenderValues values) const {
    base::assertMainThread();
    gfx::AffineTransform t;
    for (const Layer* layer = this; layer; layer = layer->superlayer_.lock().get()) {
        const LayerState state = values == RenderValues::Presentation ? layer->presentationState() : layer->model_;
        t = t.concat(state.toSuperlayer());
    }
    return t;
}

// Goes by way of the root, so both layers should be in one tree. With offsets of 10 and 30 from
// the root, x = 25 becomes 35 there and 5 in the other layer. A null layer means root coordinates.
gfx::Point Layer::convertPointToLayer(gfx::Point point, const Layer* layer) const {
    base::assertMainThread();
    gfx::Point root = transformToRoot().apply(point);
    return layer ? layer->transformToRoot().inverted().apply(root) : root;
}

gfx::Point Layer::convertPointFromLayer(gfx::Point point, const Layer* layer) const {
    base::assertMainThread();
    gfx::Point root = layer ? layer->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(root);
}

gfx::Rect Layer::convertRectToLayer(const gfx::Rect& rect, const Layer* layer) const {
    base::assertMainThread();
    gfx::AffineTransform t = transformToRoot();
    // The two transforms are joined before the rectangle is touched. Applied one after the other,
    // opposite rotations could leave an enlarged upright box instead of cancelling out.
    if (layer) t = t.concat(layer->transformToRoot().inverted());
    return t.apply(rect);
}

gfx::Rect Layer::convertRectFromLayer(const gfx::Rect& rect, const Layer* layer) const {
    base::assertMainThread();
    gfx::AffineTransform t = layer ? layer->transformToRoot() : gfx::AffineTransform();
    return t.concat(transformToRoot().inverted()).apply(rect);
}

// ---- animations ----

void Layer::addAnimation(const AnimationPtr& animation, const std::string& key) { addAnimation(animation, key, false); }

void Layer::addAnimation(const AnimationPtr& animation, const std::string& key, bool blocksInteraction) {
    base::assertMainThread();
    if (!animation) return;
    auto self = shared_from_this();  // a layer with animations is always shared
    (void)self;
    // The layer runs its own copy, and the delegate calls pass that copy, not the object given
    // here.
    AnimationPtr copy = animation->copy();
    double now = currentMediaTime();
    // A begin time of 0 means now: at 100 with a duration of 0.3 the entry runs from 100 to 100.3.
    // Other values are absolute times, so a later one delays the start.
    if (copy->beginTime() == 0) copy->setBeginTime(now);
    // A key names at most one animation; the one it replaces is told it stopped unfinished.
    // Animations with an empty key pile up and cannot be looked up or removed singly.
    if (!key.empty()) removeAnimationForKey(key);
    Entry entry;
    entry.key = key;
    entry.animation = copy;
    entry.begin = copy->beginTime();
    entry.end = entry.begin + copy->effectiveDuration();
    entry.blocksInteraction = blocksInteraction;
    animations_.push_back(std::move(entry));
    changed();
    AnimationScheduler::shared().track(*this);
}

AnimationPtr Layer::animationForKey(const std::string& key) const {
    base::assertMainThread();
    if (key.empty()) return nullptr;
    for (const auto& entry : animations_) {
        if (entry.key == key) return entry.animation;
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    base::assertMainThread();
    std::vector<std::string> keys;
    for (const auto& entry : animations_) {
        if (!entry.key.empty()) keys.push_back(entry.key);
    }
    return keys;
}

// The flag makes sure an animation is told of its stop once at most, whether it ended or was
// removed.
void Layer::stopEntry(Entry& entry) {
    if (entry.finished) return;
    entry.finished = true;
    postStop(entry.animation);
}

void Layer::removeAnimationForKey(const std::string& key) {
    base::assertMainThread();
    if (key.empty()) return;
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == animations_.end()) return;
    // Moved out before the erase, as the animation is still needed to report the stop.
    Entry removed = std::move(*it);
    animations_.erase(it);
    changed();
    stopEntry(removed);
    AnimationScheduler::shared().reschedule();
}

void Layer::removeAllAnimations() {
    base::assertMainThread();
    if (animations_.empty()) return;
    std::vector<Entry> removed = std::move(animations_);
    animations_.clear();
    changed();
    for (auto& entry : removed) stopEntry(entry);
    AnimationScheduler::shared().reschedule();
}

// Entries that stay after their end no longer block, but one still waiting for its begin time
// does.
bool Layer::hasInteractionBlockingAnimation() const {
    return std::any_of(animations_.begin(), animations_.end(),
                       [](const Entry& e) { return e.blocksInteraction && !e.finished; });
}

// An entry from 100 to 100.3 yields 100 until it has started, then 100.3 until it has finished,
// and then nothing, even if it stays in the list.
double Layer::nextAnimationEvent() const {
    double next = Never;
    for (const auto& entry : animations_) {
        if (!entry.started) next = std::min(next, entry.begin);
        if (!entry.finished) next = std::min(next, entry.end);
    }
    return next;
}

// Only marks entries and collects callbacks; the caller runs them. If the timer is late, both
// steps happen in one pass: at 100.5 an entry from 100 to 100.3 gets its start and then its stop,
// in that order.
void Layer::advanceAnimations(double now, std::vector<std::function<void()>>& callbacks) {
    for (auto& entry : animations_) {
        // Captured by value in the callbacks, because the entry may be erased below before they
        // run.
        AnimationPtr animation = entry.animation;
        if (!entry.started && now >= entry.begin - Epsilon) {
            entry.started = true;
            callbacks.push_back([animation] {
                if (auto delegate = animation->delegate()) delegate->animationDidStart(*animation);
            });
        }
        if (!entry.finished && now >= entry.end - Epsilon) {
            entry.finished = true;
            callbacks.push_back([animation] {
                if (auto delegate = animation->delegate()) delegate->animationDidStop(*animation, true);
            });
        }
    }
    // The frame after an animation ends shows the model values again.
    if (std::erase_if(animations_, [](const Entry& e) { return e.finished && e.animation->isRemovedOnCompletion(); }))
        changed();
}

LayerState Layer::presentationState() const {
    base::assertMainThread();
    if (animations_.empty()) return model_;
    LayerState state = model_;
    double now = currentMediaTime();
    for (const auto& entry : animations_) {
        // A finished animation that is removed on completion no longer shows, even before the
        // scheduler has taken it away.
        if (entry.finished && entry.animation->isRemovedOnCompletion()) continue;
        // Applied in the order added, so later animations work on the result of earlier ones. The
        // time is relative to the begin and is negative for an entry that has not begun yet.
        entry.animation->apply(state, now - entry.begin);
    }
    return state;
}

LayerPtr Layer::presentationLayer() const {
    base::assertMainThread();
    // A snapshot of this moment: it does not follow later changes, and it points back weakly to
    // the layer it was made from.
    auto copy = std::shared_ptr<Layer>(new Layer(*this));
    copy->model_ = presentationState();
    copy->model_layer_ = std::static_pointer_cast<const Layer>(shared_from_this());
    return copy;
}

LayerPtr Layer::modelLayer() const {
    base::assertMainThread();
    // A snapshot leads back to its layer while that still exists; otherwise the result is this
    // layer itself.
    if (auto model = model_layer_.lock()) return std::const_pointer_cast<Layer>(model);
    return std::const_pointer_cast<Layer>(std::static_pointer_cast<const Layer>(shared_from_this()));
}

// ---- drawing ----

void Layer::renderInContext(gfx::Context& context) { renderLayerTree(context, *this, RenderValues::Model, false); }

void Layer::drawInContext(gfx::Context& context, const LayerState& state) {
    base::assertMainThread();
    if (contents_) {
        // Uses the bounds of the state passed in, not the model's, so an animated size is drawn as
        // shown. The content mode may give a rectangle larger than the bounds, hence the clip,
        // which is undone before the view draws.
        gfx::Rect destination = contentRect(gravity_, contents_->size(), state.bounds);
        context.saveGState();
        context.clipToRect(state.bounds);
        context.drawImage(*contents_, destination);
        context.restoreGState();
    }
    // Plain views and windows draw nothing of their own; only subclasses can.
    if (view_ && typeid(*view_) != typeid(View) && typeid(*view_) != typeid(Window)) {
        view_->drawLayerContent(context, state.bounds);
    }
}

std::string Layer::description() const {
    gfx::Rect f = frame();
    return base::format("<%s: %p; frame = (%g %g; %g %g)>", className(), static_cast<const void*>(this), f.origin.x,
                        f.origin.y, f.size.width, f.size.height);
}

// ---- gradient layer ----

void GradientLayer::drawInContext(gfx::Context& context, const LayerState& state) {
    // Contents and view drawing come first, so the gradient covers them.
    Layer::drawInContext(context, state);
    if (colors_.empty()) return;
    gfx::Rect b = state.bounds;
    // Locations count only when there is one for each colour; otherwise the gradient gets an empty
    // list.
    gfx::Gradient gradient{colors_, locations_.size() == colors_.size() ? locations_ : std::vector<double>{}};
    // Start and end are fractions of the bounds: (0.5, 1) in bounds of 200 by 100 at the origin is
    // the point (100, 100).
    gfx::Point start{b.origin.x + start_.x * b.size.width, b.origin.y + start_.y * b.size.height};
    gfx::Point end{b.origin.x + end_.x * b.size.width, b.origin.y + end_.y * b.size.height};
    context.saveGState();
    context.clipToRect(b);
    context.drawLinearGradient(gradient, start, end,
                               gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    context.restoreGState();
}

}  // namespace ui
