#include "Platform/UIKit/FrameRenderer.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// More separate areas than this are drawn as the one rectangle around them all.
constexpr size_t MostAreas = 12;

std::uint64_t changesOfTree(const Layer& layer) {
    std::uint64_t changes = layer.changeCount();
    for (const auto& sublayer : layer.sublayers()) changes += changesOfTree(*sublayer);
    return changes;
}

bool animatingTree(const Layer& layer) {
    if (layer.hasAnimations()) return true;
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                       [](const LayerPtr& sublayer) { return animatingTree(*sublayer); });
}

}  // namespace

gfx::ImagePtr FrameRenderer::frame() const { return context_ ? context_->makeImage() : nullptr; }

void FrameRenderer::damage(const gfx::Rect& pixels) {
    base::assertMainThread();
    if (!pixels.isEmpty()) damage_.push_back(pixels);
}

// Each layer's record holds the pixels it and its subtree covered on screen when last drawn; a
// layer that changed is drawn again over that and over what it covers now, and so is its whole
// subtree, whose opacity, place or visibility it may carry. What shows of a layer is cut to the
// bounds of the layers around it that clip (`clip`, in pixels). Answers the pixels the subtree
// can draw into, before those around it cut them.
gfx::Rect FrameRenderer::visit(const Layer& layer, const gfx::AffineTransform& parentToPixels, bool forced,
                               const gfx::Rect& clip) {
    const bool animating = layer.hasAnimations();
    LayerState presentation;
    if (animating) presentation = layer.presentationState();
    const LayerState& state = animating ? presentation : layer.modelState();
    if (state.hidden || !(state.opacity > 0)) return gfx::Rect::null();
    const gfx::AffineTransform toPixels = state.toSuperlayer().concat(parentToPixels);

    const gfx::Rect bounds = toPixels.apply(state.bounds);
    gfx::Rect drawn = bounds;
    double reach = 0;
    const bool shadow = state.shadowOpacity > 0 && state.shadowColor.alpha > 0 && !state.shadowColor.isPattern();
    if (shadow) {
        reach = shadowReach(state, context_->scale());
        if (state.shadowPath) drawn = drawn.unionWith(toPixels.apply(state.shadowPath->bounds()));
    }
    // A pixel more for edges that antialiasing spreads.
    const gfx::Rect extent = drawn.insetBy(-(reach + 1), -(reach + 1)).integral();
    std::uint64_t changes = layer.changeCount();
    bool maskAnimating = false;
    if (const LayerPtr& mask = layer.mask()) {
        changes += changesOfTree(*mask);
        maskAnimating = animatingTree(*mask);
    }

    auto [found, fresh] = records_.try_emplace(&layer);
    Record& record = found->second;
    // A record left by a layer that has gone, at the same address, is that layer's.
    if (!fresh && record.owner.expired()) {
        damage(record.reached);
        fresh = true;
    }
    const bool redraw =
        forced || fresh || animating || maskAnimating || record.changes != changes || record.extent != extent;
    if (redraw) {
        if (!fresh) damage(record.reached);
        damage(extent.intersection(clip));
    }
    const gfx::Rect before = fresh ? gfx::Rect::null() : record.reached;
    record.extent = extent;
    record.changes = changes;
    record.pass = pass_;
    if (fresh) record.owner = layer.weak_from_this();

    // The rasteriser works on a shape as cut by the clip, so its edges come out a little
    // different where an area to draw cuts through them: anything but the squares of a plain
    // background and border (content of its own that drew, turned or rounded corners) is drawn
    // whole, or not at all.
    const bool background = state.backgroundColor && !state.backgroundColor->isClear();
    const bool border = state.borderWidth > 0 && state.borderColor.alpha > 0;
    const bool square = toPixels.b == 0 && toPixels.c == 0 && !(state.cornerRadius > 0);
    if ((layer.drewContent() || ((background || border) && !square)) && !extent.intersection(clip).isEmpty())
        wholes_.push_back({gfx::Rect::null(), extent.intersection(clip)});

    const gfx::Rect bounded = bounds.insetBy(-1, -1).integral();
    const gfx::Rect within = state.masksToBounds ? clip.intersection(bounded) : clip;
    gfx::Rect inside = gfx::Rect::null();
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer) inside = inside.unionWith(visit(*sublayer, toPixels, redraw, within));
    }
    if (state.masksToBounds) inside = inside.intersection(bounded);
    gfx::Rect reached = extent.unionWith(inside.integral());
    // A group's shadow is cast by everything in it, and is drawn right only where all of it is
    // drawn: any change inside it, or drawing over part of it, draws it all again, where it was
    // and where it is. So is all that a rounded clip or a mask cuts (their edges, as above).
    const bool groupShadow = shadow && !state.shadowPath;
    if (groupShadow) reached = reached.unionWith(inside.insetBy(-(reach + 1), -(reach + 1)).integral());
    if (groupShadow || (state.masksToBounds && state.cornerRadius > 0) || layer.mask())
        wholes_.push_back({before, reached.intersection(clip)});
    // (The table's nodes stay where they are while the visits above add to it.)
    record.reached = reached.intersection(clip);
    return reached;
}

std::vector<gfx::Rect> FrameRenderer::update() {
    base::assertMainThread();
    auto screen = Screen::mainScreen();
    const gfx::Rect bounds = screen->bounds();
    const double scale = screen->scale();
    layoutAllWindows();
    if (!context_ || context_->size() != bounds.size || context_->scale() != scale) {
        context_ = gfx::Context::makeBitmap(bounds.size, scale, true);
        records_.clear();
        full_ = true;
        if (!context_) return {};
    }
    // The areas are worked out, and drawn, as of one moment.
    FrameMoment moment;
    ++pass_;
    damage_.clear();
    std::vector<WindowPtr> windows;
    std::vector<const Layer*> roots;
    for (const auto& window : Application::shared().windows()) {
        if (window->isHidden()) continue;
        windows.push_back(window);
        roots.push_back(window->layer().get());
    }
    // Windows that came, went or changed places can show anything anywhere.
    if (roots != windows_) full_ = true;
    windows_ = roots;
    const gfx::AffineTransform toPixels = gfx::AffineTransform::makeScale(scale, scale);
    cairo_surface_t* surface = context_->targetSurface();
    const gfx::Rect whole(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    wholes_.clear();
    for (const auto& window : windows) visit(*window->layer(), toPixels, false, whole);
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.pass == pass_) {
            ++it;
            continue;
        }
        damage(it->second.reached);
        it = records_.erase(it);
    }

    auto touches = [&](const gfx::Rect& area) {
        return !area.isEmpty() &&
               std::any_of(damage_.begin(), damage_.end(), [&](const gfx::Rect& d) { return d.intersects(area); });
    };
    auto covered = [&](const gfx::Rect& area) {
        return area.isEmpty() ||
               std::any_of(damage_.begin(), damage_.end(), [&](const gfx::Rect& d) { return d.contains(area); });
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (const Whole& group : wholes_) {
            if (!touches(group.before) && !touches(group.now)) continue;
            for (const gfx::Rect& area : {group.before, group.now}) {
                if (covered(area)) continue;
                damage_.push_back(area);
                grew = true;
            }
        }
    }

    std::vector<gfx::Rect> areas;
    if (full_) {
        areas.push_back(whole);
        full_ = false;
    } else {
        for (const gfx::Rect& area : damage_) {
            gfx::Rect inside = area.intersection(whole);
            if (!inside.isEmpty()) areas.push_back(inside);
        }
        // Areas that overlap become the one rectangle around them, until none overlap: each is
        // drawn on its own below, and a drawing the damage holds whole lies in one of them.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < areas.size() && !merged; ++i) {
                for (size_t j = i + 1; j < areas.size(); ++j) {
                    if (!areas[i].intersects(areas[j]) || areas[i].intersection(areas[j]).isEmpty()) continue;
                    areas[i] = areas[i].unionWith(areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
        if (areas.size() > MostAreas) {
            gfx::Rect all = gfx::Rect::null();
            for (const gfx::Rect& area : areas) all = all.unionWith(area);
            areas = {all};
        }
    }
    if (areas.empty()) return {};

    // Each area is cleared to the opaque backdrop and the windows drawn into it as a full snapshot
    // draws them, under a clip of that one pixel-aligned rectangle: the rasteriser cuts a shape
    // at the edges of a clip of several rectangles (and at the bands it splits them into) and
    // then gets its edges a little different.
    cairo_t* cr = context_->cairo();
    for (const gfx::Rect& area : areas) {
        cairo_save(cr);
        cairo_matrix_t points;
        cairo_get_matrix(cr, &points);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, area.minX(), area.minY(), area.width(), area.height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_matrix(cr, &points);
        for (const auto& window : windows) renderWindow(*context_, *window, RenderValues::Presentation);
        cairo_restore(cr);
    }
    cairo_surface_flush(surface);
    ++framesDrawn_;
    return areas;
}

}  // namespace ui
