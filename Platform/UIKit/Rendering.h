#pragma once
// Drawing layer trees and windows: what renderInContext, a view's drawViewHierarchyInRect, the
// headless host's screen snapshot and the desktop host's frames all use.

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/Types.h"

#include <functional>

namespace ui {

class Window;

// Where content of that size lies in the bounds under the content mode.
gfx::Rect contentRect(ContentMode mode, gfx::Size content, const gfx::Rect& bounds);

// How far, in pixels of a context at that scale, a layer's shadow can fall from what casts it
// (the shadow ignores transforms: its offset and blur are points).
double shadowReach(const LayerState& state, double scale);

// Draws the layer and its sublayers: background, content, sublayers (clipped when the layer masks
// to its bounds), border, with its opacity, shadow and mask. With `applyGeometry` the layer is
// placed by its position, anchor point and transform in the context's coordinates (its
// superlayer's); without, the context is taken to be in the layer's own bounds coordinates.
void renderLayerTree(gfx::Context& context, Layer& layer, RenderValues values, bool applyGeometry);

struct ScreenSnapshotOptions {
    // Which of the visible windows to draw; all when empty.
    std::function<bool(const Window& window)> include;
    // An opaque image has a black backdrop behind the windows; otherwise transparent.
    bool opaque = true;
    RenderValues values = RenderValues::Presentation;
};

// The application's visible windows, lowest level first (in the order they were shown within a
// level), drawn into one image of the main screen's bounds at its scale. Pending layout is done
// first. None only when the screen has no area.
gfx::ImagePtr snapshotScreen(const ScreenSnapshotOptions& options = {});

// Draws one window into a context in screen coordinates (placed by its frame and transform).
void renderWindow(gfx::Context& context, Window& window, RenderValues values = RenderValues::Presentation);

}  // namespace ui
