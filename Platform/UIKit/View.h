#pragma once
// Views: a rectangle of the interface with a layer, subviews it owns, layout, drawing, hit testing,
// coordinate conversion through transforms, gesture recognisers, and the view animations (blocks
// with options, delay and completion; the older begin/commit form with an identifier, a context
// and a did-stop callback). Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/Responder.h"
#include "Platform/UIKit/Types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gfx {
class Context;
}

namespace ui {

class View;
class Window;
class ViewController;
class GestureRecognizer;
class MotionEffect;
using ViewPtr = std::shared_ptr<View>;
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

enum ViewAnimationOptions : unsigned {
    ViewAnimationOptionLayoutSubviews = 1u << 0,
    ViewAnimationOptionAllowUserInteraction = 1u << 1,
    ViewAnimationOptionBeginFromCurrentState = 1u << 2,
    ViewAnimationOptionRepeat = 1u << 3,
    ViewAnimationOptionAutoreverse = 1u << 4,
    ViewAnimationOptionOverrideInheritedDuration = 1u << 5,
    ViewAnimationOptionOverrideInheritedCurve = 1u << 6,
    ViewAnimationOptionAllowAnimatedContent = 1u << 7,
    ViewAnimationOptionShowHideTransitionViews = 1u << 8,
    ViewAnimationOptionCurveEaseInOut = 0u << 16,
    ViewAnimationOptionCurveEaseIn = 1u << 16,
    ViewAnimationOptionCurveEaseOut = 2u << 16,
    ViewAnimationOptionCurveLinear = 3u << 16,
};

enum class ViewAnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

class View : public Responder {
public:
    // The frame in the superview; `layer` replaces the plain layer (a view class whose layer is of
    // another class passes one).
    explicit View(const gfx::Rect& frame = {}, LayerPtr layer = nullptr);
    ~View() override;

    const LayerPtr& layer() const { return layer_; }

    // Geometry (model values; frame, bounds and centre meet as the layer's do).
    gfx::Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const gfx::Rect& frame);
    gfx::Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return layer_->position(); }
    void setCenter(gfx::Point center);
    gfx::AffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(const gfx::AffineTransform& transform);

    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    std::optional<gfx::Color> backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<gfx::Color> color);
    bool isOpaque() const { return layer_->isOpaque(); }
    void setOpaque(bool opaque) { layer_->setOpaque(opaque); }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // Kept for the apps that set it; every touch is delivered either way.
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    ContentMode contentMode() const { return layer_->contentsGravity(); }
    void setContentMode(ContentMode mode) { layer_->setContentsGravity(mode); }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // Its own tint, else its superview's, else the window's default (the platform's blue).
    gfx::Color tintColor() const;
    void setTintColor(std::optional<gfx::Color> color);
    // Called when the tint this view shows changes (its own or an ancestor's).
    virtual void tintColorDidChange() {}
    static gfx::Color defaultTintColor();

    // Accessibility.
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }
    const std::optional<std::string>& accessibilityHint() const { return accessibilityHint_; }
    void setAccessibilityHint(std::optional<std::string> hint) { accessibilityHint_ = std::move(hint); }
    AccessibilityTraits accessibilityTraits() const { return accessibilityTraits_; }
    void setAccessibilityTraits(AccessibilityTraits traits) { accessibilityTraits_ = traits; }
    bool isAccessibilityElement() const { return accessibilityElement_; }
    void setIsAccessibilityElement(bool on) { accessibilityElement_ = on; }

    // Hierarchy. Subviews are held strongly, the superview weakly; adding a view that has a
    // superview moves it.
    ViewPtr superview() const { return superview_.lock(); }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    // The window at the root of the view's tree, or none.
    std::shared_ptr<Window> window() const;
    void addSubview(const ViewPtr& view);
    void insertSubview(const ViewPtr& view, size_t index);
    void insertSubviewAboveSubview(const ViewPtr& view, const ViewPtr& sibling);
    void insertSubviewBelowSubview(const ViewPtr& view, const ViewPtr& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const ViewPtr& view);
    void sendSubviewToBack(const ViewPtr& view);
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first, in subview order) with the tag.
    ViewPtr viewWithTag(long tag);
    // This view or the first visible descendant (depth first, front-most subviews first) whose
    // accessibility label is the text; how tests and the tutorials find a control by what it says.
    ViewPtr viewWithAccessibilityLabel(const std::string& label);

    // Hierarchy hooks (override points; the defaults do nothing).
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { (void)subview; }
    virtual void willRemoveSubview(View* subview) { (void)subview; }

    // Layout: a view marked for layout is laid out at the end of the run-loop turn, before
    // drawing, or at layoutIfNeeded. Changing the bounds' size resizes the subviews by their
    // autoresizing masks and marks the view.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The size the view would like within the size given; by default its current size.
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();

    // Drawing: drawRect runs whenever the view's layer is drawn, with the current context set up
    // in the view's bounds coordinates and clipped to the bounds. The default draws nothing.
    virtual void drawRect(const gfx::Rect& rect) { (void)rect; }
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const gfx::Rect& rect);
    // Draws the view and its subviews as they are on screen into the current context, scaled into
    // the rectangle (in the view's bounds coordinates); with `afterScreenUpdates` pending layout
    // is done first. False when there is no current context.
    bool drawViewHierarchyInRect(const gfx::Rect& rect, bool afterScreenUpdates);

    // Hit testing: the deepest visible, interactive view under the point (in this view's bounds
    // coordinates), last subviews first; none when the point is outside.
    virtual ViewPtr hitTest(gfx::Point point, const Event* event);
    virtual bool pointInside(gfx::Point point, const Event* event) const;

    // Conversions between views of one window, through every transform on the way (a missing
    // view stands for the window); across windows through the screen.
    gfx::Point convertPointToView(gfx::Point point, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point point, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;
    // The point in screen coordinates.
    gfx::Point convertPointToScreen(gfx::Point point) const;
    gfx::Point convertPointFromScreen(gfx::Point point) const;

    // Gesture recognisers (held strongly; each knows its view weakly).
    void addGestureRecognizer(const GestureRecognizerPtr& recognizer);
    void removeGestureRecognizer(const GestureRecognizerPtr& recognizer);
    const std::vector<GestureRecognizerPtr>& gestureRecognizers() const { return recognizers_; }
    // Asked before a recogniser attached to this view begins; false makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
        (void)recognizer;
        return true;
    }
    // Asked of the view a touch began in before a recogniser of another view takes the touch; a
    // control keeps its own taps.
    virtual bool preventsGestureRecognizer(const GestureRecognizer& recognizer) const {
        (void)recognizer;
        return false;
    }

    // Motion effects (held strongly; adding one already there changes nothing).
    const std::vector<std::shared_ptr<MotionEffect>>& motionEffects() const { return motionEffects_; }
    void addMotionEffect(const std::shared_ptr<MotionEffect>& effect);
    void removeMotionEffect(const std::shared_ptr<MotionEffect>& effect);

    // Makes the first responder in this view's subtree (or the view itself) resign; with force
    // it is made to even if it refuses. Answers whether none is left in the subtree.
    bool endEditing(bool force);

    // Responder: a controller's root view passes on to its controller, others to the superview.
    ResponderPtr nextResponder() const override;

    // The controller whose root view this is.
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }

    // ---- view animations ----

    // Changes made in `animations` to frame, bounds, centre, transform, alpha and background
    // colour animate from their old values (with BeginFromCurrentState: from what is on screen)
    // to the new ones. `completion` runs when all of them have ended, with finished false when
    // any was cut off; with nothing to animate it runs on the next run-loop pass.
    static void animateWithDuration(double duration, double delay, unsigned options, std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool finished)> completion = {});
    // The older form: changes between begin and commit animate with the settings made between
    // them (0.2 s, ease-in-out by default); nested pairs each commit their own changes.
    static void beginAnimations(std::string animationID, base::ObjectPtr context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    using AnimationWillStartCallback =
        std::function<void(const std::string& animationID, const base::ObjectPtr& context)>;
    using AnimationDidStopCallback =
        std::function<void(const std::string& animationID, bool finished, const base::ObjectPtr& context)>;
    static void setAnimationWillStartCallback(AnimationWillStartCallback callback);
    static void setAnimationDidStopCallback(AnimationDidStopCallback callback);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void performWithoutAnimation(const std::function<void()>& changes);

    // Used by the layer to draw the view's content.
    void drawLayerContent(gfx::Context& context, const gfx::Rect& bounds);

    std::string description() const override;

protected:
    // Records a change of an animatable layer property for the animation being set up, if any.
    void willChangeAnimatable(const char* keyPath);

private:
    friend class ViewController;
    friend class Window;
    void detachFromSuperview();
    void insertSubviewAtLayerPosition(const ViewPtr& view, size_t subviewIndex, const LayerPtr& aboveLayer,
                                      bool atBack);
    void resizeSubviews(gfx::Size oldSize);
    void boundsSizeDidChange(gfx::Size oldSize);
    void notifyTintChange();
    // Tells the views (and their controllers) of a move in or out of a visible window.
    void propagateWillMoveToWindow(Window* newWindow);
    void propagateDidMoveToWindow();

    LayerPtr layer_;
    std::weak_ptr<View> superview_;
    std::vector<ViewPtr> subviews_;
    std::vector<GestureRecognizerPtr> recognizers_;
    std::vector<std::shared_ptr<MotionEffect>> motionEffects_;
    std::weak_ptr<ViewController> controller_;
    long tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    unsigned autoresizingMask_ = ViewAutoresizingNone;
    std::optional<gfx::Color> tint_;
    std::optional<std::string> accessibilityLabel_;
    std::optional<std::string> accessibilityHint_;
    AccessibilityTraits accessibilityTraits_ = AccessibilityTraitNone;
    bool accessibilityElement_ = false;
};

// Runs the layout pass of every window now (the end-of-turn pass does the same).
void layoutAllWindows();
// True when something asked for drawing or layout since the last call (hosts redraw then).
bool takeDisplayRequest();
void requestDisplay();

}  // namespace ui
