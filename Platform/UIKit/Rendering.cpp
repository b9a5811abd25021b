/*
 * Draws layer trees through cairo, from model values or, where a layer has animations, from
 * presentation values. renderWindow draws one window and snapshotScreen all chosen windows into a
 * bitmap; both run on the main thread, hold a FrameMoment while drawing and end in
 * renderLayerTree. That function calls itself for sublayers and masks, and the helpers before it
 * work out how far a layer can draw, so that its offscreen groups stay small. contentRect stands
 * apart and only places content of a given size in a rectangle.
 */
#include "Platform/UIKit/Rendering.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

gfx::Rect contentRect(ContentMode mode, gfx::Size content, const gfx::Rect& b) {
    double cw = content.width;
    double ch = content.height;
    // Written as a negation so that NaN is caught along with zero and negative sizes, before the
    // divisions below.
    if (!(cw > 0) || !(ch > 0)) return b;
    auto centred = [&](double w, double h) {
        return gfx::Rect(b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2, w, h);
    };
    double left = b.origin.x;
    double top = b.origin.y;
    // Negative room is allowed: content larger than the bounds overflows on the side away from its
    // anchor.
    double right = b.origin.x + b.size.width - cw;
    double bottom = b.origin.y + b.size.height - ch;
    double midX = b.origin.x + (b.size.width - cw) / 2;
    double midY = b.origin.y + (b.size.height - ch) / 2;
    switch (mode) {
        case ContentMode::ScaleAspectFit: {
            // Content of 200 by 100 in a 100 by 100 box fits at scale 0.5, as 100 by 50 with 25
            // above and below. ScaleAspectFill takes the larger ratio, 1, and overflows by 50 on
            // the left and right.
            double s = std::min(b.size.width / cw, b.size.height / ch);
            return centred(cw * s, ch * s);
        }
        case ContentMode::ScaleAspectFill: {
            double s = std::max(b.size.width / cw, b.size.height / ch);
            return centred(cw * s, ch * s);
        }
        case ContentMode::Center: return {midX, midY, cw, ch};
        case ContentMode::Top: return {midX, top, cw, ch};
        case ContentMode::Bottom: return {midX, bottom, cw, ch};
        case ContentMode::Left: return {left, midY, cw, ch};
        case ContentMode::Right: return {right, midY, cw, ch};
        case ContentMode::TopLeft: return {left, top, cw, ch};
        case ContentMode::TopRight: return {right, top, cw, ch};
        case ContentMode::BottomLeft: return {left, bottom, cw, ch};
        case ContentMode::BottomRight: return {right, bottom, cw, ch};
        default: return b;
    }
}

namespace {

gfx::Path outline(const gfx::Rect& bounds, double radius) {
    if (radius > 0) return gfx::Path::roundedRect(bounds, radius);
    return gfx::Path::rect(bounds);
}

bool drawsShadow(const LayerState& s) {
    return s.shadowOpacity > 0 && s.shadowColor.alpha > 0 && !s.shadowColor.isPattern();
}

gfx::Color shadowColorOf(const LayerState& s) {
    return s.shadowColor.withAlpha(s.shadowColor.alpha * std::clamp(s.shadowOpacity, 0.0, 1.0));
}

// Returns either the layer's own model state, uncopied, or the caller's presentation filled in
// here. The caller's variable must therefore live as long as the result is used.
const LayerState& stateToDraw(const Layer& layer, RenderValues values, LayerState& presentation) {
    if (values != RenderValues::Presentation || !layer.hasAnimations()) return layer.modelState();
    presentation = layer.presentationState();
    return presentation;
}

gfx::AffineTransform toAffine(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

// The device pixels the layer and its sublayers can draw into, shadows included, under the
// transform from the layer's bounds coordinates to device pixels.
gfx::Rect reachInPixels(const Layer& layer, const LayerState& state, RenderValues values,
                        const gfx::AffineTransform& toPixels, double scale) {
    gfx::Rect reached = toPixels.apply(state.bounds);
    // A masking layer cuts its sublayers off at its bounds, so they cannot widen the area.
    if (!state.masksToBounds) {
        for (const auto& sublayer : layer.sublayers()) {
            if (!sublayer) continue;
            LayerState presentation;
            const LayerState& inner = stateToDraw(*sublayer, values, presentation);
            // The same test by which renderLayerTree skips a layer, so what is not drawn does not
            // enlarge the group.
            if (inner.hidden || !(inner.opacity > 0)) continue;
            reached = reached.unionWith(
                reachInPixels(*sublayer, inner, values, inner.toSuperlayer().concat(toPixels), scale));
        }
    }
    if (drawsShadow(state)) {
        // A shadow path may lie outside the bounds, so it is added before the area grows by the
        // shadow's reach.
        if (state.shadowPath) reached = reached.unionWith(toPixels.apply(state.shadowPath->bounds()));
        double reach = shadowReach(state, scale);
        reached = reached.insetBy(-reach, -reach);
    }
    return reached;
}

// Clips to whole device pixels, which leaves every pixel drawn inside as it would be unclipped.
void clipToPixels(gfx::Context& context, const gfx::Rect& pixels) {
    // One pixel is added on each side and the result rounded to whole pixels, so that soft edges
    // at the border are kept.
    gfx::Rect r = pixels.insetBy(-1, -1).integral();
    cairo_t* cr = context.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Under the identity matrix the rectangle is read as device pixels. Cairo keeps a clip in
    // device space, so putting the old matrix back does not move it.
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

}  // namespace

// An upper bound in device pixels for every direction, since both offsets are added whatever their
// sign. An offset of (0, 2) with radius 4 at scale 2 gives (0 + 2 + 8) * 2 + 2 = 22.
double shadowReach(const LayerState& state, double scale) {
    return (std::fabs(state.shadowOffset.width) + std::fabs(state.shadowOffset.height) + 2 * state.shadowRadius) *
               scale +
           2;
}

void renderLayerTree(gfx::Context& context, Layer& layer, RenderValues values, bool applyGeometry) {
    // Only a layer with animations needs its presentation worked out.
    LayerState presentation;
    bool presented = values == RenderValues::Presentation && layer.hasAnimations();
    if (presented) presentation = layer.presentationState();
    const LayerState& state = presented ? presentation : layer.modelState();
    // Returns before the state is saved, so there is nothing to restore, and the sublayers go
    // undrawn too.
    if (state.hidden || !(state.opacity > 0)) return;
    const gfx::Rect& bounds = state.bounds;
    context.saveGState();
    if (applyGeometry) context.concatCTM(state.toSuperlayer());

    double opacity = std::clamp(state.opacity, 0.0, 1.0);
    bool shadow = drawsShadow(state);
    // Nothing of a layer that cannot draw outside its bounds shows when the bounds lie outside
    // the clip (a long list mostly off screen).
    if (!shadow && (state.masksToBounds || layer.sublayers().empty()) &&
        !context.clipBoundingBox().intersects(bounds)) {
        context.restoreGState();
        return;
    }
    bool pathShadow = shadow && state.shadowPath.has_value();
    const LayerPtr& mask = layer.mask();
    // These cases need the layer and its sublayers flattened first. Opacity applied shape by shape
    // would let overlapping sublayers show through each other, and a shadow without a path follows
    // the outline of everything drawn. A path shadow has its own shape and needs no group.
    bool group = opacity < 1 || (shadow && !pathShadow) || mask;
    // A group need not reach beyond what it can draw into: its bounds, or what its sublayers and
    // shadow reach (else it would be as large as the clip, most often the screen).
    if (group && !shadow && (state.masksToBounds || layer.sublayers().empty())) {
        context.clipToRect(bounds);
    } else if (group) {
        cairo_matrix_t m;
        // Read after the geometry was applied, so it maps the layer's own bounds to device pixels,
        // as reachInPixels expects.
        cairo_get_matrix(context.cairo(), &m);
        clipToPixels(context, reachInPixels(layer, state, values, toAffine(m), context.scale()));
    }
    // The shadow and the alpha are set before the transparency layer begins, so they apply to the
    // finished group and not to each shape in it.
    if (shadow && !pathShadow) context.setShadow(state.shadowOffset, state.shadowRadius, shadowColorOf(state));
    if (group) {
        context.setAlpha(opacity);
        context.beginTransparencyLayer();
    }
    cairo_t* cr = nullptr;
    if (mask) {
        cr = context.cairo();
        // Everything up to the border is gathered in this group, which the mask step at the end
        // takes back.
        cairo_push_group(cr);
    }

    if (pathShadow) {
        // The shadow of the outline, kept from the outline's own area (where the content lies).
        context.saveGState();
        context.setShadow(state.shadowOffset, state.shadowRadius, shadowColorOf(state));
        // Under the even-odd rule a point inside the path is enclosed twice, by the path and by
        // this huge rectangle, and so falls outside the clip. The fill below is cut away and only
        // its shadow shows.
        context.addRect(gfx::Rect(-1e5, -1e5, 2e5, 2e5));
        context.addPath(*state.shadowPath);
        context.eoClip();
        // Opaque, because the shadow colour already carries the opacity and would otherwise be
        // weakened twice.
        context.setFillColor(shadowColorOf(state).withAlpha(1));
        context.fill(*state.shadowPath);
        context.restoreGState();
    }

    bool rounded = state.cornerRadius > 0;
    if (state.backgroundColor && !state.backgroundColor->isClear()) {
        context.setFillColor(*state.backgroundColor);
        if (rounded) {
            context.fill(outline(bounds, state.cornerRadius));
        } else {
            context.fillRect(bounds);
        }
    }
    bool clip = state.masksToBounds;
    if (clip) {
        context.saveGState();
        if (rounded) {
            context.addClip(outline(bounds, state.cornerRadius));
        } else {
            context.clipToRect(bounds);
        }
    }
    // The count is compared around drawInContext alone, so the background, border and sublayers do
    // not count as the layer's content.
    const std::uint64_t drawings = context.drawings();
    layer.drawInContext(context, state);
    layer.setDrewContent(context.drawings() != drawings);
    // A copy, which keeps the sublayers alive and the loop valid if the list changes during
    // drawing.
    auto sublayers = layer.sublayers();
    for (const auto& sublayer : sublayers) renderLayerTree(context, *sublayer, values, true);
    // Ends the clip before the border, which is then drawn over the sublayers.
    if (clip) context.restoreGState();

    if (state.borderWidth > 0 && state.borderColor.alpha > 0) {
        // A stroke is centred on its path, so moving the path in by half the width keeps the
        // border within the bounds: width 2 with corner radius 8 strokes at inset 1 with radius 7.
        // If the inset leaves no rectangle, the bounds themselves are used.
        double inset = state.borderWidth / 2;
        gfx::Path border = outline(bounds.insetBy(inset, inset).isNull() ? bounds : bounds.insetBy(inset, inset),
                                   std::max(0.0, state.cornerRadius - inset));
        border.setLineWidth(state.borderWidth);
        context.setStrokeColor(state.borderColor);
        context.stroke(border);
    }

    if (mask) {
        // The groups are popped in reverse order of pushing: first the content, then the mask
        // drawn alone in a second group. cairo_mask paints the content through the mask's alpha.
        // Each popped pattern belongs to the caller and has to be destroyed.
        cairo_pattern_t* content = cairo_pop_group(cr);
        cairo_push_group(cr);
        renderLayerTree(context, *mask, values, true);
        cairo_pattern_t* coverage = cairo_pop_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, coverage);
        cairo_pattern_destroy(coverage);
        cairo_pattern_destroy(content);
    }
    if (group) context.endTransparencyLayer();
    context.restoreGState();
}

void renderWindow(gfx::Context& context, Window& window, RenderValues values) {
    base::assertMainThread();
    FrameMoment moment;
    renderLayerTree(context, *window.layer(), values, true);
}

gfx::ImagePtr snapshotScreen(const ScreenSnapshotOptions& options) {
    base::assertMainThread();
    auto screen = Screen::mainScreen();
    gfx::Rect bounds = screen->bounds();
    auto context = gfx::Context::makeBitmap(bounds.size, screen->scale(), options.opaque);
    if (!context) return nullptr;
    // Runs before any drawing, so that pending layout is in the picture.
    layoutAllWindows();
    FrameMoment moment;
    // Windows are painted in the application's order, later ones over earlier ones. Hidden windows
    // are passed over before options.include is asked, and without that filter all the others are
    // drawn.
    for (const auto& window : Application::shared().windows()) {
        if (window->isHidden()) continue;
        if (options.include && !options.include(*window)) continue;
        renderWindow(*context, *window, options.values);
    }
    return context->makeImage();
}

}  // namespace ui
