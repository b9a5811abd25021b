/*
 * Keeps a tree of views and the matching tree of layers in step, and drives layout, drawing, hit
 * testing and coordinate conversion over them. Geometry and appearance live in the layer: a setter
 * announces an animatable change, writes the layer, then requests display. Hierarchy changes call
 * the will hooks, relink both trees, then call the did hooks. Marked views are laid out from the
 * windows down before the main run loop waits. Most methods assert the main thread, and those that
 * hand out the view itself need it to be owned by a shared_ptr.
 */
#include "Platform/UIKit/View.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/MotionEffect.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Starts true, so the first takeDisplayRequest() answers true even if nothing has asked yet.
bool g_displayRequested = true;
bool g_cycleInstalled = false;

// Layout runs when the main run loop runs out of work, before it waits: the end of a turn.
void ensureDisplayCycle() {
    // The observer is added once and stays; a second one would lay out every window twice a turn.
    if (g_cycleInstalled) return;
    g_cycleInstalled = true;
    base::RunLoop::main().addBeforeWaitingObserver([] { layoutAllWindows(); });
}

// Visits parents before their children. The child list is copied after the parent's visit, so
// hooks may add or remove views without upsetting the loop, and the copy keeps the children alive.
// The caller must keep the root alive.
template <typename F>
void forEachInSubtree(View& root, const F& visit) {
    visit(root);
    auto subviews = root.subviews();
    for (const auto& sub : subviews) forEachInSubtree(*sub, visit);
}

// A missing window and a hidden one both count as not visible.
bool isOnVisibleWindow(const std::shared_ptr<Window>& window) { return window && !window->isHidden(); }

}  // namespace

// Code asks for the motion-effect classes by name; registered here, they are present wherever views are.
BASE_REGISTER_CLASS(InterpolatingMotionEffect, "UIInterpolatingMotionEffect");
BASE_REGISTER_CLASS(MotionEffectGroup, "UIMotionEffectGroup");

void requestDisplay() {
    g_displayRequested = true;
    noteDisplayChange();
    ensureDisplayCycle();
}

// Reading clears the request, so of two callers in a row only the first sees it.
bool takeDisplayRequest() {
    bool requested = g_displayRequested;
    g_displayRequested = false;
    return requested;
}

// This is a single pass: a view marked again after its turn stays marked until the next one.
void layoutAllWindows() {
    for (const auto& window : Application::shared().windows()) window->layoutIfNeeded();
}

// ---- life ----

View::View(const gfx::Rect& frame, LayerPtr layer) : layer_(layer ? std::move(layer) : std::make_shared<Layer>()) {
    // The layer points back with a raw pointer, which the destructor has to clear.
    layer_->view_ = this;
    // Writes the layer directly: there is no old size to resize subviews from, and needsLayout_
    // already starts true.
    layer_->setFrame(frame);
    ensureDisplayCycle();
}

// The layer and the recognisers are shared and may outlive the view, so their links back to it are
// cut here. The layer's link is cleared only if it still names this view.
View::~View() {
    if (layer_ && layer_->view_ == this) layer_->view_ = nullptr;
    for (const auto& recognizer : recognizers_) recognizer->detachFromView();
}

// ---- geometry ----

void View::setFrame(const gfx::Rect& frame) {
    base::assertMainThread();
    // The old size has to be read before the layer changes, since the autoresizing below works
    // from the difference.
    gfx::Size old = bounds().size;
    // Announced while the layer still holds the old values, which an animation may start from.
    willChangeAnimatable("position");
    willChangeAnimatable("bounds");
    if (transform().isIdentity()) {
        layer_->setFrame(frame);
    } else {
        // Under a transform the frame is the transformed bounding box: keep the transform, place
        // the centre and take the size as the untransformed one.
        gfx::Rect r = frame.standardized();
        gfx::Point anchor = layer_->anchorPoint();
        layer_->setBounds(gfx::Rect(bounds().origin, r.size));
        // The position is where the anchor point lies in the superview. With the anchor at (0.5,
        // 0.5), a frame at (10, 20) sized 100 by 50 gives the position (60, 45).
        layer_->setPosition({r.origin.x + anchor.x * r.size.width, r.origin.y + anchor.y * r.size.height});
    }
    boundsSizeDidChange(old);
    requestDisplay();
}

// Moving only the bounds' origin requests display but marks no layout, as the size is unchanged.
void View::setBounds(const gfx::Rect& bounds) {
    base::assertMainThread();
    gfx::Size old = this->bounds().size;
    willChangeAnimatable("bounds");
    layer_->setBounds(bounds);
    boundsSizeDidChange(old);
    requestDisplay();
}

void View::setCenter(gfx::Point center) {
    base::assertMainThread();
    willChangeAnimatable("position");
    layer_->setPosition(center);
    requestDisplay();
}

// Bounds and position stay as they are, so nothing is laid out again; only the frame derived from
// them changes.
void View::setTransform(const gfx::AffineTransform& transform) {
    base::assertMainThread();
    willChangeAnimatable("transform");
    layer_->setAffineTransform(transform);
    requestDisplay();
}

void View::setAlpha(double alpha) {
    base::assertMainThread();
    willChangeAnimatable("opacity");
    layer_->setOpacity(alpha);
    requestDisplay();
}

void View::setHidden(bool hidden) {
    base::assertMainThread();
    // Not announced as animatable, so an animation being set up does not record it.
    layer_->setHidden(hidden);
    requestDisplay();
}

void View::setBackgroundColor(std::optional<gfx::Color> color) {
    base::assertMainThread();
    willChangeAnimatable("backgroundColor");
    layer_->setBackgroundColor(std::move(color));
    requestDisplay();
}

// Subviews are resized by their masks first and the view is marked afterwards, so layoutSubviews
// later has the last word. Resizing a subview comes back here for that subview, which carries the
// change down the tree until a size stays the same.
void View::boundsSizeDidChange(gfx::Size old) {
    gfx::Size now = bounds().size;
    if (now == old) return;
    if (autoresizesSubviews_) resizeSubviews(old);
    setNeedsLayout();
}

void View::resizeSubviews(gfx::Size old) {
    gfx::Size now = bounds().size;
    // Shares the change of one dimension among the flexible parts (margins and size), each in
    // proportion to its current length, or evenly when they are all zero.
    auto distribute = [](double delta, double lead, double size, double trail, bool flexLead, bool flexSize,
                         bool flexTrail, double& newLead, double& newSize) {
        // Example: a superview grows from 100 to 130, with the subview at 10, 60 wide, leaving 30
        // after it. With width and trailing margin flexible the total is 90, so the width gains 30
        // * 60 / 90 = 20 and becomes 80. The trailing margin gets the other 10 without being
        // returned, as it follows from the rest.
        newLead = lead;
        newSize = size;
        int count = flexLead + flexSize + flexTrail;
        if (count == 0 || delta == 0) return;
        double total = (flexLead ? std::max(lead, 0.0) : 0) + (flexSize ? std::max(size, 0.0) : 0) +
                       (flexTrail ? std::max(trail, 0.0) : 0);
        // Negative lengths count as zero. When nothing flexible has any length, a change of 30
        // over two parts gives 15 each, which also avoids dividing by zero.
        auto share = [&](double part) { return total > 0 ? delta * std::max(part, 0.0) / total : delta / count; };
        if (flexLead) newLead = lead + share(lead);
        if (flexSize) newSize = size + share(size);
    };
    // Works on a copy, because setFrame is virtual and an override may change the subview list.
    auto subviews = subviews_;
    for (const auto& sub : subviews) {
        unsigned mask = sub->autoresizingMask_;
        // Without a mask the subview keeps its frame, and the whole change falls on its right and
        // bottom margins.
        if (mask == ViewAutoresizingNone) continue;
        gfx::Rect f = sub->frame();
        double x, w, y, h;
        distribute(now.width - old.width, f.origin.x, f.size.width, old.width - f.origin.x - f.size.width,
                   mask & ViewAutoresizingFlexibleLeftMargin, mask & ViewAutoresizingFlexibleWidth,
                   mask & ViewAutoresizingFlexibleRightMargin, x, w);
        distribute(now.height - old.height, f.origin.y, f.size.height, old.height - f.origin.y - f.size.height,
                   mask & ViewAutoresizingFlexibleTopMargin, mask & ViewAutoresizingFlexibleHeight,
                   mask & ViewAutoresizingFlexibleBottomMargin, y, h);
        gfx::Rect next(x, y, w, h);
        if (sub->transform().isIdentity()) {
            sub->setFrame(next);
        } else {
            // The frame here is only the bounding box of the transformed view, so its size can't
            // be written back. The centre moves by as much as the box's middle would, and the
            // bounds stay.
            gfx::Point c = sub->center();
            sub->setCenter({c.x + next.midX() - f.midX(), c.y + next.midY() - f.midY()});
        }
    }
}

// ---- tint ----

gfx::Color View::defaultTintColor() { return gfx::Color(0, 122.0 / 255.0, 1.0); }

// The nearest view with a tint of its own wins, starting with this one.
gfx::Color View::tintColor() const {
    base::assertMainThread();
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v->tint_) return *v->tint_;
    }
    return defaultTintColor();
}

void View::setTintColor(std::optional<gfx::Color> color) {
    base::assertMainThread();
    tint_ = std::move(color);
    notifyTintChange();
}

// A subview with its own tint is skipped together with everything below it, since what they show
// doesn't depend on this change.
void View::notifyTintChange() {
    tintColorDidChange();
    auto subviews = subviews_;
    for (const auto& sub : subviews) {
        if (!sub->tint_) sub->notifyTintChange();
    }
    requestDisplay();
}

// ---- hierarchy ----

std::shared_ptr<Window> View::window() const {
    base::assertMainThread();
    const View* root = this;
    for (auto up = superview_.lock(); up; up = up->superview_.lock()) root = up.get();
    // A tree counts as being in a window only if its topmost view is one; a window therefore
    // answers itself.
    if (!dynamic_cast<const Window*>(root)) return nullptr;
    auto shared = std::const_pointer_cast<base::Object>(root->shared_from_this());
    return std::static_pointer_cast<Window>(shared);
}

// A view counts as a descendant of itself. The insertion code relies on this to refuse cycles.
bool View::isDescendantOfView(const View* view) const {
    base::assertMainThread();
    if (!view) return false;
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v == view) return true;
    }
    return false;
}

ViewPtr View::viewWithTag(long tag) {
    base::assertMainThread();
    // Tags start at 0, so searching for 0 finds this view itself unless its tag was set to
    // something else.
    if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
    for (const auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

ViewPtr View::viewWithAccessibilityLabel(const std::string& label) {
    base::assertMainThread();
    // A hidden view ends the search for its whole subtree, whatever its descendants are labelled.
    if (isHidden()) return nullptr;
    // An unset label matches no text.
    if (accessibilityLabel_ == label) return std::static_pointer_cast<View>(shared_from_this());
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (auto found = (*it)->viewWithAccessibilityLabel(label)) return found;
    }
    return nullptr;
}

// Must run before the tree changes, while window() still gives the old window. Controllers begin a
// transition only if visibility flips: a move between two visible windows starts none, nor does
// one between a hidden window and no window.
void View::propagateWillMoveToWindow(Window* newWindow) {
    bool was = isOnVisibleWindow(window());
    bool will = newWindow && !newWindow->isHidden();
    // Held strongly for the whole walk, so the comparison below stays valid even if a hook changes
    // the first responder.
    auto first = Application::shared().firstResponder();
    forEachInSubtree(*this, [&](View& v) {
        v.willMoveToWindow(newWindow);
        // Only leaving for no window takes the first responder away; a move to another window lets
        // it stay.
        if (!newWindow && first && first.get() == &v && !v.resignFirstResponder()) {
            // Off screen nothing can type into it: it goes, whatever it answered.
            Application::shared().setFirstResponder(nullptr);
            v.firstResponderTakenAway();
        }
        if (auto controller = v.viewController(); controller && was != will && !controller->appearanceHeld_) {
            controller->beginAppearanceTransition(will, false);
        }
    });
}

// The second half of the move, run once the tree is relinked, so the hooks find the new window
// through window().
void View::propagateDidMoveToWindow() {
    forEachInSubtree(*this, [](View& v) {
        v.didMoveToWindow();
        if (auto controller = v.viewController(); controller && !controller->appearanceHeld_) {
            controller->endAppearanceTransition();
        }
    });
}

// Unlinks both trees without calling hooks or requesting display; that is left to the callers.
// They must also hold a strong reference, because the erase drops the superview's, which may be
// the last.
void View::detachFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    auto& siblings = parent->subviews_;
    siblings.erase(
        std::remove_if(siblings.begin(), siblings.end(), [this](const ViewPtr& v) { return v.get() == this; }),
        siblings.end());
    superview_.reset();
    layer_->removeFromSuperlayer();
}

// All insertions end here. The index counts the subviews without the view itself, so callers
// correct it when the view is already among them. A view that stays under the same superview is
// only reordered and gets no superview hooks.
void View::insertSubviewAtLayerPosition(const ViewPtr& view, size_t index, const LayerPtr& aboveLayer, bool atBack) {
    base::assertMainThread();
    // Inserting this view or one of its ancestors would make the tree a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    // The argument may refer to an entry of the very list that is edited below, so a copy keeps
    // the view alive and the pointer steady.
    ViewPtr keep = view;
    // Old and new places are read before any hook or unlinking, as both would change the answers.
    auto oldSuper = keep->superview();
    auto oldWindow = keep->window();
    auto newWindow = window();
    bool movesSuperview = oldSuper.get() != this;
    bool movesWindow = oldWindow != newWindow;
    if (movesSuperview) keep->willMoveToSuperview(this);
    if (movesWindow) keep->propagateWillMoveToWindow(newWindow.get());
    if (oldSuper) {
        if (movesSuperview) oldSuper->willRemoveSubview(keep.get());
        keep->detachFromSuperview();
        if (movesSuperview) oldSuper->setNeedsLayout();
    }
    // Clamped only now, because the hooks and the removal above may have shortened the list.
    index = std::min(index, subviews_.size());
    // The layer goes below the layer of the subview now at that index, else on top.
    LayerPtr below = index < subviews_.size() ? subviews_[index]->layer_ : nullptr;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = std::static_pointer_cast<View>(shared_from_this());
    if (atBack) {
        layer_->insertSublayer(keep->layer_, 0);
    } else if (aboveLayer) {
        layer_->insertSublayerAbove(keep->layer_, aboveLayer);
    } else if (below) {
        layer_->insertSublayerBelow(keep->layer_, below);
    } else {
        layer_->addSublayer(keep->layer_);
    }
    // The did hooks run with both trees linked, window first, then superview.
    if (movesWindow) keep->propagateDidMoveToWindow();
    if (movesSuperview) keep->didMoveToSuperview();
    // Called for a mere reordering too, unlike the superview hooks.
    didAddSubview(keep.get());
    // An inherited tint may differ under the new superview; a tint of its own goes with the view.
    if (!keep->tint_) keep->notifyTintChange();
    setNeedsLayout();
    requestDisplay();
}

void View::addSubview(const ViewPtr& view) {
    if (!view) return;
    size_t end = subviews_.size();
    // A view already here is taken out first, which leaves one fewer: adding A to A, B, C uses
    // index 2 and gives B, C, A.
    if (view->superview_.lock().get() == this) --end;
    insertSubviewAtLayerPosition(view, end, nullptr, false);
}

void View::insertSubview(const ViewPtr& view, size_t index) {
    if (!view) return;
    if (view->superview_.lock().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        // The index is meant in the list as it stands now. Inserting A at 2 in A, B, C becomes
        // index 1 once A is out, and gives B, A, C.
        if (it != subviews_.end() && static_cast<size_t>(it - subviews_.begin()) < index) --index;
    }
    insertSubviewAtLayerPosition(view, index, nullptr, false);
}

void View::insertSubviewAboveSubview(const ViewPtr& view, const ViewPtr& sibling) {
    if (!view || view == sibling) return;
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // A sibling that isn't a subview here leaves no place to go by, so the view goes on top.
    if (!sibling || it == subviews_.end()) {
        addSubview(view);
        return;
    }
    // Count the index without the view itself when it is already a subview.
    size_t index = static_cast<size_t>(it - subviews_.begin()) + 1;
    auto self = std::find(subviews_.begin(), subviews_.end(), view);
    if (self != subviews_.end() && self < it) --index;
    // The sibling's layer is passed so that the view's layer lands directly above it, even if
    // plain sublayers lie between it and the next subview.
    insertSubviewAtLayerPosition(view, index, sibling->layer_, false);
}

void View::insertSubviewBelowSubview(const ViewPtr& view, const ViewPtr& sibling) {
    if (!view || view == sibling) return;
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // With no such sibling the view goes behind all the other subviews.
    if (!sibling || it == subviews_.end()) {
        insertSubview(view, 0);
        return;
    }
    size_t index = static_cast<size_t>(it - subviews_.begin());
    auto self = std::find(subviews_.begin(), subviews_.end(), view);
    // Putting A below C in A, B, C starts from index 2, drops to 1 as A leaves the front of the
    // list, and gives B, A, C.
    if (self != subviews_.end() && self < it) --index;
    insertSubviewAtLayerPosition(view, index, nullptr, false);
}

void View::removeFromSuperview() {
    base::assertMainThread();
    auto parent = superview();
    if (!parent) return;
    // The superview's reference may be the last one; without this the view could be destroyed
    // before its did hooks run.
    auto keep = std::static_pointer_cast<View>(shared_from_this());
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    // The window hooks run only if the view was in a window, and that is read before the
    // unlinking.
    if (oldWindow) propagateWillMoveToWindow(nullptr);
    parent->willRemoveSubview(this);
    detachFromSuperview();
    if (oldWindow) propagateDidMoveToWindow();
    didMoveToSuperview();
    if (!tint_) notifyTintChange();
    parent->setNeedsLayout();
    requestDisplay();
}

// Only the order changes, in the subview list and among the layers alike; no hierarchy hooks run
// and no layout is marked.
void View::bringSubviewToFront(const ViewPtr& view) {
    base::assertMainThread();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (!view || it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
    layer_->addSublayer(view->layer_);
    requestDisplay();
}

void View::sendSubviewToBack(const ViewPtr& view) {
    base::assertMainThread();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (!view || it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    layer_->insertSublayer(view->layer_, 0);
    requestDisplay();
}

// ---- layout ----

void View::setNeedsLayout() {
    base::assertMainThread();
    // Only a mark, so many calls in one turn cost one layout.
    needsLayout_ = true;
    requestDisplay();
}

void View::layoutIfNeeded() {
    base::assertMainThread();
    auto keep = shared_from_this();
    if (needsLayout_) {
        // Cleared before the callbacks, so a setNeedsLayout made during them survives for the next
        // pass.
        needsLayout_ = false;
        auto controller = viewController();
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    // Goes on even if this view was not marked, because marking a subview doesn't mark its
    // ancestors.
    auto subviews = subviews_;
    for (const auto& sub : subviews) sub->layoutIfNeeded();
}

gfx::Size View::sizeThatFits(gfx::Size) const { return bounds().size; }

void View::sizeToFit() {
    base::assertMainThread();
    gfx::Size size = sizeThatFits(bounds().size);
    // Untransformed, the frame's origin stays put. Under a transform only the bounds are resized
    // and the position stays.
    if (transform().isIdentity()) {
        setFrame(gfx::Rect(frame().origin, size));
    } else {
        setBounds(gfx::Rect(bounds().origin, size));
    }
}

// ---- drawing ----

void View::setNeedsDisplay() {
    base::assertMainThread();
    layer_->setNeedsDisplay();
    requestDisplay();
}

void View::setNeedsDisplayInRect(const gfx::Rect&) { setNeedsDisplay(); }

// Makes the context current for drawRect with black colours and a line width of 1. Each push and
// save has its pop and restore, so nothing drawRect sets reaches the layers drawn next. The
// context has to be owned by a shared_ptr.
void View::drawLayerContent(gfx::Context& context, const gfx::Rect& bounds) {
    base::assertMainThread();
    auto shared = std::static_pointer_cast<gfx::Context>(context.shared_from_this());
    context.saveGState();
    context.clipToRect(bounds);
    context.setFillColor(gfx::Color::blackColor());
    context.setStrokeColor(gfx::Color::blackColor());
    context.setLineWidth(1);
    gfx::pushContext(shared);
    drawRect(bounds);
    gfx::popContext();
    context.restoreGState();
}

bool View::drawViewHierarchyInRect(const gfx::Rect& rect, bool afterScreenUpdates) {
    base::assertMainThread();
    auto context = gfx::currentContext();
    if (!context) return false;
    if (afterScreenUpdates) {
        if (auto w = window()) {
            // The whole window is laid out, as an ancestor's pending layout may still change this
            // view's size.
            w->layoutIfNeeded();
        } else {
            layoutIfNeeded();
        }
    }
    LayerState state = layer_->presentationState();
    gfx::Rect b = state.bounds;
    context->saveGState();
    context->translateCTM(rect.origin.x, rect.origin.y);
    // Each axis is scaled on its own: bounds of 100 by 50 drawn into 200 by 200 scale by 2 and 4.
    // Empty bounds skip this, as it would divide by zero.
    if (b.size.width > 0 && b.size.height > 0) {
        context->scaleCTM(rect.size.width / b.size.width, rect.size.height / b.size.height);
    }
    renderLayerTree(*context, *layer_, RenderValues::Presentation, false);
    context->restoreGState();
    return true;
}

// ---- hit testing and conversion ----

bool View::pointInside(gfx::Point point, const Event*) const { return bounds().contains(point); }

ViewPtr View::hitTest(gfx::Point point, const Event* event) {
    base::assertMainThread();
    // A refusal here or in the two checks below also rules out every subview, so one reaching
    // outside these bounds can't be hit there.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (layer_->hasInteractionBlockingAnimation()) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    auto subviews = subviews_;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const auto& sub = *it;
        // Takes the point from this view's coordinates into the subview's by undoing the subview's
        // placement. Model values are used, so a subview being animated is hit where it will end
        // up.
        gfx::Point local = sub->layer_->modelState().toSuperlayer().inverted().apply(point);
        if (auto hit = sub->hitTest(local, event)) return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

namespace {

// The map from a view's bounds coordinates to the space of the root of its tree (the screen for
// a window's views), and the target's own space for a missing view: its window's, or its root's.
gfx::AffineTransform rootTransform(const View& view) { return view.layer()->transformToRoot(); }

// The result is a plain pointer and keeps nothing alive; it is meant for use within one
// conversion.
const View* targetFor(const View& self, const View* view) {
    if (view) return view;
    auto w = self.window();
    if (w) return w.get();
    const View* root = &self;
    for (auto up = self.superview(); up; up = up->superview()) root = up.get();
    return root;
}

}  // namespace

// Goes up to the root of this view's tree and down into the target by the inverse of the target's
// own map.
gfx::Point View::convertPointToView(gfx::Point point, const View* view) const {
    base::assertMainThread();
    const View* target = targetFor(*this, view);
    gfx::Point root = rootTransform(*this).apply(point);
    return rootTransform(*target).inverted().apply(root);
}

gfx::Point View::convertPointFromView(gfx::Point point, const View* view) const {
    base::assertMainThread();
    const View* source = targetFor(*this, view);
    gfx::Point root = rootTransform(*source).apply(point);
    return rootTransform(*this).inverted().apply(root);
}

gfx::Rect View::convertRectToView(const gfx::Rect& rect, const View* view) const {
    base::assertMainThread();
    const View* target = targetFor(*this, view);
    // Both maps are joined before the rectangle is applied, so it isn't first made upright in the
    // root's space.
    return rootTransform(*this).concat(rootTransform(*target).inverted()).apply(rect);
}

gfx::Rect View::convertRectFromView(const gfx::Rect& rect, const View* view) const {
    base::assertMainThread();
    const View* source = targetFor(*this, view);
    return rootTransform(*source).concat(rootTransform(*this).inverted()).apply(rect);
}

// For a view outside any window the result is in the space of its topmost view.
gfx::Point View::convertPointToScreen(gfx::Point point) const { return rootTransform(*this).apply(point); }

gfx::Point View::convertPointFromScreen(gfx::Point point) const { return rootTransform(*this).inverted().apply(point); }

// ---- recognisers, responders ----

void View::addGestureRecognizer(const GestureRecognizerPtr& recognizer) {
    base::assertMainThread();
    if (!recognizer) return;
    auto current = recognizer->view();
    if (current.get() == this) return;
    // A recogniser belongs to one view at a time, so it leaves the old one before it is attached
    // here.
    if (current) current->removeGestureRecognizer(recognizer);
    recognizers_.push_back(recognizer);
    recognizer->attachToView(std::static_pointer_cast<View>(shared_from_this()));
}

void View::removeGestureRecognizer(const GestureRecognizerPtr& recognizer) {
    base::assertMainThread();
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    // The argument may refer to the entry being erased, so a copy is kept for the detaching.
    GestureRecognizerPtr keep = *it;
    recognizers_.erase(it);
    keep->detachFromView();
}

void View::addMotionEffect(const std::shared_ptr<MotionEffect>& effect) {
    base::assertMainThread();
    if (!effect || std::find(motionEffects_.begin(), motionEffects_.end(), effect) != motionEffects_.end()) return;
    motionEffects_.push_back(effect);
}

void View::removeMotionEffect(const std::shared_ptr<MotionEffect>& effect) { std::erase(motionEffects_, effect); }

bool View::endEditing(bool force) {
    base::assertMainThread();
    Application& app = Application::shared();
    auto first = app.firstResponder();
    auto* view = dynamic_cast<View*>(first.get());
    // A first responder outside this subtree, or none, already means there is nothing to end.
    if (!view || !view->isDescendantOfView(this)) return true;
    view->resignFirstResponder();
    // Taken away only if it is still the first responder; one that resigned or handed over is left
    // alone.
    if (force && app.firstResponder() == first) {
        app.setFirstResponder(nullptr);
        first->firstResponderTakenAway();
    }
    return app.firstResponder() != first;
}

ResponderPtr View::nextResponder() const {
    base::assertMainThread();
    // The controller must still have this view as its root; otherwise events go on to the
    // superview.
    if (auto controller = controller_.lock(); controller && controller->view_.get() == this) return controller;
    return superview_.lock();
}

std::string View::description() const {
    gfx::Rect f = frame();
    return base::format("<%s: %p; frame = (%g %g; %g %g)>", className(), static_cast<const void*>(this), f.origin.x,
                        f.origin.y, f.size.width, f.size.height);
}

}  // namespace ui
