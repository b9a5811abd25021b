#pragma once
// Layers: the drawn part of every view, and plain layers of their own. A layer holds its model
// values (what was set), its sublayers, an optional mask, optional image contents and its running
// animations; its presentation (what is on screen now) is the model with the animations applied at
// the current media time. Setting a value never animates by itself: animations come from view
// animation blocks and from animations added to the layer. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/LayerState.h"
#include "Platform/UIKit/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
class Context;
}

namespace ui {

class Layer;
class View;
using LayerPtr = std::shared_ptr<Layer>;

// Counts every change that may alter what the screen shows: any layer's change (see
// Layer::changeCount), a view asking for layout, a window's order or end. A host draws a frame
// only after it moved.
std::uint64_t displayChangeCount();
void noteDisplayChange();

// Which values drawing uses: the model's, or what is on screen now.
enum class RenderValues { Model, Presentation };

class Layer : public base::Object {
public:
    Layer();
    ~Layer() override;

    // Model values.
    const LayerState& modelState() const { return model_; }
    gfx::Rect bounds() const { return model_.bounds; }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point position() const { return model_.position; }
    void setPosition(gfx::Point position);
    gfx::Point anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(gfx::Point anchor);
    gfx::Rect frame() const { return model_.frame(); }
    void setFrame(const gfx::Rect& frame);
    const Transform3D& transform() const { return model_.transform; }
    void setTransform(const Transform3D& transform);
    gfx::AffineTransform affineTransform() const { return model_.transform.affine(); }
    void setAffineTransform(const gfx::AffineTransform& transform);
    double opacity() const { return model_.opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return model_.hidden; }
    void setHidden(bool hidden);
    const std::optional<gfx::Color>& backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(std::optional<gfx::Color> color);
    gfx::Color borderColor() const { return model_.borderColor; }
    void setBorderColor(const gfx::Color& color);
    double borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(double width);
    double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return model_.masksToBounds; }
    void setMasksToBounds(bool masks);
    gfx::Color shadowColor() const { return model_.shadowColor; }
    void setShadowColor(const gfx::Color& color);
    double shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(double opacity);
    gfx::Size shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(gfx::Size offset);
    double shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(double radius);
    const std::optional<gfx::Path>& shadowPath() const { return model_.shadowPath; }
    void setShadowPath(std::optional<gfx::Path> path);
    // Any animatable value by key path (see LayerState.h); false for an unknown path.
    bool setValueForKeyPath(std::string_view keyPath, const AnimationValue& value);
    AnimationValue valueForKeyPath(std::string_view keyPath) const;

    // An image drawn into the bounds as the gravity says (stretched by default).
    const gfx::ImagePtr& contents() const { return contents_; }
    void setContents(gfx::ImagePtr image);
    ContentMode contentsGravity() const { return gravity_; }
    void setContentsGravity(ContentMode gravity);
    // Whether the layer covers its bounds with opaque pixels (a drawing hint only).
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Only where the mask layer (in this layer's coordinates) is opaque does this layer show.
    const LayerPtr& mask() const { return mask_; }
    void setMask(LayerPtr mask);

    // The tree: sublayers hold strongly, back to the superlayer weakly.
    const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
    LayerPtr superlayer() const { return superlayer_.lock(); }
    void addSublayer(const LayerPtr& layer);
    void insertSublayer(const LayerPtr& layer, size_t index);
    void insertSublayerAbove(const LayerPtr& layer, const LayerPtr& sibling);
    void insertSublayerBelow(const LayerPtr& layer, const LayerPtr& sibling);
    void removeFromSuperlayer();

    // Points and rectangles between layers of one tree (through every transform on the way).
    gfx::Point convertPointToLayer(gfx::Point point, const Layer* layer) const;
    gfx::Point convertPointFromLayer(gfx::Point point, const Layer* layer) const;
    gfx::Rect convertRectToLayer(const gfx::Rect& rect, const Layer* layer) const;
    gfx::Rect convertRectFromLayer(const gfx::Rect& rect, const Layer* layer) const;
    // The affine map from this layer's coordinates to the root of its tree's coordinates (the root
    // layer's superlayer space: for a window, the screen).
    gfx::AffineTransform transformToRoot(RenderValues values = RenderValues::Model) const;

    // Animations. The layer keeps a copy of the animation (with its begin time filled in); adding
    // one under a key that is in use cuts the earlier one off. An empty key never replaces.
    void addAnimation(const AnimationPtr& animation, const std::string& key);
    // The same for a view animation: while it runs without user interaction allowed
    // (`blocksInteraction`), the view takes no touches.
    void addAnimation(const AnimationPtr& animation, const std::string& key, bool blocksInteraction);
    AnimationPtr animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !animations_.empty(); }

    // What is on screen now.
    LayerState presentationState() const;
    // A detached copy holding the presentation values (no sublayers); its modelLayer() is this.
    LayerPtr presentationLayer() const;
    // This layer for a model layer; the layer it was made from for a presentation copy.
    LayerPtr modelLayer() const;

    // Draws the layer tree (model values) into the context, in this layer's bounds coordinates.
    void renderInContext(gfx::Context& context);
    // Asks for the content to be drawn again.
    virtual void setNeedsDisplay();
    // How often what this layer draws by itself changed: its values, contents, mask, sublayers,
    // animations, or a request to draw again. A frame redraws a layer whose count moved.
    std::uint64_t changeCount() const { return changes_; }

    // The view whose layer this is, if any.
    View* delegateView() const { return view_; }
    // Whether its own content (below) drew anything when it was last drawn; until then, yes.
    bool drewContent() const { return drewContent_; }
    void setDrewContent(bool drew) { drewContent_ = drew; }

    // Draws this layer's own content (not background, border or sublayers) into its bounds, with
    // the values being drawn (model or presentation): the contents image, or the view's drawing.
    // Subclasses with content of their own override it.
    virtual void drawInContext(gfx::Context& context, const LayerState& state);

    std::string description() const override;

protected:
    Layer(const Layer& other);

private:
    friend class View;
    friend class AnimationScheduler;
    struct Entry {
        std::string key;
        AnimationPtr animation;
        double begin = 0;
        double end = 0;
        bool started = false;
        bool finished = false;
        // Added by a view animation without user interaction allowed.
        bool blocksInteraction = false;
    };

    bool hasInteractionBlockingAnimation() const;
    void changed();
    // Moves running animations on to `now`: starts and ends, collected as callbacks to run after.
    void advanceAnimations(double now, std::vector<std::function<void()>>& callbacks);
    double nextAnimationEvent() const;
    void stopEntry(Entry& entry);
    void detachFromSuperlayer();

    LayerState model_;
    std::vector<LayerPtr> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    LayerPtr mask_;
    gfx::ImagePtr contents_;
    ContentMode gravity_ = ContentMode::ScaleToFill;
    bool opaque_ = false;
    std::string name_;
    std::vector<Entry> animations_;
    View* view_ = nullptr;
    std::weak_ptr<const Layer> model_layer_;
    std::uint64_t changes_ = 0;
    bool drewContent_ = true;
};

// A layer that draws a linear gradient over its bounds. Start and end points are in unit
// coordinates of the bounds ((0.5, 0) to (0.5, 1): top to bottom, by default).
class GradientLayer : public Layer {
public:
    const std::vector<gfx::Color>& colors() const { return colors_; }
    void setColors(std::vector<gfx::Color> colors) {
        colors_ = std::move(colors);
        setNeedsDisplay();
    }
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations) {
        locations_ = std::move(locations);
        setNeedsDisplay();
    }
    gfx::Point startPoint() const { return start_; }
    void setStartPoint(gfx::Point p) {
        start_ = p;
        setNeedsDisplay();
    }
    gfx::Point endPoint() const { return end_; }
    void setEndPoint(gfx::Point p) {
        end_ = p;
        setNeedsDisplay();
    }

    void drawInContext(gfx::Context& context, const LayerState& state) override;

private:
    std::vector<gfx::Color> colors_;
    std::vector<double> locations_;
    gfx::Point start_{0.5, 0};
    gfx::Point end_{0.5, 1};
};

}  // namespace ui
