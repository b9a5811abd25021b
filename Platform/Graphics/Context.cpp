/*
 * Draws paths, gradients, images and text through cairo onto one surface, with coordinates in
 * points. Colours, line settings and shadows are recorded in a stack of states, kept in step with
 * cairo's own save stack, and reach cairo when something is drawn. Fills, strokes, gradients,
 * images and text go through render, which detaches an image still sharing the pixels, applies the
 * blend mode and, for a visible shadow, draws into a layer that composite blurs and blends. A
 * transform cairo would reject marks the state degenerate, and drawing does nothing until an
 * earlier state is restored.
 */
#include "Platform/Graphics/Context.h"

#include "Platform/Graphics/detail/PixelBuffer.h"
#include "Platform/Graphics/detail/TextEngine.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace gfx {

namespace {

// Larger bitmaps are refused rather than allocated (a size read from untrusted data, a runaway layout).
constexpr double MaxPixels = 128.0 * 1024 * 1024;
// The longest side, in pixels, that cairo's image surfaces accept. Both limits apply: 16384 by
// 8192 is exactly MaxPixels and passes, while 20000 by 10000 is refused although each side fits.
constexpr int MaxSide = 32767;

cairo_operator_t cairoOperator(BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
        case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
        case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
        case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
        case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
        case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
        case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
        case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
        case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::XOR: return CAIRO_OPERATOR_XOR;
        case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached only by a value outside the named modes, which then draws as Normal.
    return CAIRO_OPERATOR_OVER;
}

// Operators that change the destination outside the drawn shape too; the platform's do not, so
// such drawing is clipped to its shape.
bool unbounded(cairo_operator_t op) {
    // These four clear or change pixels where the source is empty. CLEAR and SOURCE are not listed
    // because cairo keeps them within the filled shape.
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
           op == CAIRO_OPERATOR_DEST_ATOP;
}

// Both sides store the numbers in the same order, so x' = a*x + c*y + tx and y' = b*x + d*y + ty
// hold before and after; transformOf is the exact inverse.
cairo_matrix_t cairoMatrix(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

AffineTransform transformOf(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

// False when one value is NaN or infinite. Callers test before handing numbers to cairo, whose
// contexts keep an error once they have one and then ignore later drawing.
bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A colour without a location of its own is placed evenly by its index: three colours without
// locations sit at 0, 0.5 and 1, and a single colour at 0. The context's alpha is left out here
// because paintGradient applies it to the whole.
void addStops(cairo_pattern_t* pattern, const Gradient& gradient) {
    std::size_t n = gradient.colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        double location = i < gradient.locations.size() ? gradient.locations[i]
                          : n > 1                       ? static_cast<double>(i) / static_cast<double>(n - 1)
                                                        : 0.0;
        const gfx::Color& c = gradient.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(location, 0.0, 1.0), c.red, c.green, c.blue, c.alpha);
    }
}

// One pass of a box blur of the given radius over rows (or columns) of an 8-bit alpha plane.
void boxBlur(std::uint8_t* data, int width, int height, int stride, int radius, bool horizontal) {
    // A radius of 0 leaves the plane as it is, which gives a hard-edged shadow.
    if (radius <= 0) return;
    int length = horizontal ? width : height;
    int lines = horizontal ? height : width;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(length));
    int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> std::uint8_t& { return horizontal ? data[l * stride + i] : data[i * stride + l]; };
        // The row or column is copied first, because writing results back in place would feed
        // blurred values into the pixels that follow.
        for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = at(i);
        // The sum starts as the window around pixel 0 and then slides, dropping one value and
        // taking in one, so the cost does not grow with the radius. Pixels beyond the ends count
        // as 0 but the divisor stays the full window, so edges fade: with radius 1, 0 0 90 0 0
        // becomes 0 30 30 30 0.
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length) sum += line[static_cast<std::size_t>(i)];
        }
        for (int i = 0; i < length; ++i) {
            at(i) = static_cast<std::uint8_t>(sum / window);
            int out = i - radius;
            int in = i + radius + 1;
            if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
            if (in < length) sum += line[static_cast<std::size_t>(in)];
        }
    }
}

}  // namespace

ContextPtr Context::makeBitmap(Size size, double scale, bool opaque) {
    if (scale <= 0 || !std::isfinite(scale)) scale = mainScreenScale();
    if (!finite({size.width, size.height}) || size.width <= 0 || size.height <= 0) return nullptr;
    // Part of a pixel counts as a whole one: 10.25 points at scale 2 is 20.5, so 21 pixels. The
    // 1e-9 keeps a product that rounding left just above a whole number from gaining an extra
    // pixel.
    double w = std::ceil(size.width * scale - 1e-9);
    double h = std::ceil(size.height * scale - 1e-9);
    // Compared as doubles, before the casts below, so a huge size is refused instead of
    // overflowing an int.
    if (w > MaxSide || h > MaxSide || w * h > MaxPixels) return nullptr;
    return makeBitmapPixels(static_cast<int>(w), static_cast<int>(h), scale, opaque);
}

// The size is in pixels here and the scale only says how many of them make a point. Answers null
// for a size that is not positive or is over the limits, and when cairo can't make the surface.
ContextPtr Context::makeBitmapPixels(int pixelWidth, int pixelHeight, double scale, bool opaque) {
    if (scale <= 0 || !std::isfinite(scale)) scale = mainScreenScale();
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > MaxSide || pixelHeight > MaxSide ||
        static_cast<double>(pixelWidth) * pixelHeight > MaxPixels) {
        return nullptr;
    }
    // An opaque bitmap has no alpha; its pixels start black (zeroed), as the platform's do.
    cairo_surface_t* surface =
        detail::newImageSurface(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    // Cairo reports a failed creation through the surface's status, and even a failed surface is
    // released with destroy.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The constructor takes its own reference, so the one from creation is dropped right after and
    // the context keeps the surface alive.
    ContextPtr context(new Context(surface, scale, opaque));
    cairo_surface_destroy(surface);
    return context;
}

// The caller keeps its own reference to the surface. A surface that is not an image, such as a
// vector one, is accepted and counts as not opaque, but size, makeImage and shadows do nothing for
// it.
ContextPtr Context::forSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    if (scale <= 0 || !std::isfinite(scale)) scale = mainScreenScale();
    bool opaque = cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
                  cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    return ContextPtr(new Context(surface, scale, opaque));
}

Context::Context(cairo_surface_t* surface, double scale, bool opaque)
    : surface_(cairo_surface_reference(surface)), scale_(scale), opaque_(opaque) {
    cr_ = cairo_create(surface_);
    // Points to pixels: the base of the transform, below everything the user concatenates.
    cairo_scale(cr_, scale_, scale_);
    // The first state pairs with cairo's initial one and is never popped, so state() has an entry
    // to answer even after surplus restores.
    states_.emplace_back();
    cairo_set_line_width(cr_, 1.0);
}

Context::~Context() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// In points: 300 pixels at scale 2 give 150. Only image surfaces have a size to read; others
// answer a default Size.
Size Context::size() const {
    if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return {};
    return {cairo_image_surface_get_width(surface_) / scale_, cairo_image_surface_get_height(surface_) / scale_};
}

ImagePtr Context::makeImage() const {
    // Nothing has been drawn since the last call and somebody still holds that image, so the same
    // one is handed out again. The context keeps only a weak reference and does not prolong the
    // image's life.
    if (ImagePtr unchanged = snapshot_.lock()) return unchanged;
    if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    // Drawing that cairo still holds back must reach the pixels before they are shared.
    cairo_surface_flush(surface_);
    // The image shares the pixels until the context draws again (see willDraw), so the usual
    // "draw, take the image, end" pays no copy.
    ImagePtr image = Image::withSurface(surface_, scale_);
    snapshot_ = image;
    return image;
}

// Must run before pixels change, on each path that draws; otherwise an image taken earlier would
// show the new drawing. The snapshot is then forgotten, so the next makeImage builds a new one.
void Context::willDraw() {
    ++drawings_;
    if (ImagePtr image = snapshot_.lock()) image->detachPixels();
    snapshot_.reset();
}

// The caller can draw anything through the raw context, so handing it out counts as drawing. Ask
// for it again after makeImage: a pointer kept from before would draw without detaching that
// image.
cairo_t* Context::cairo() {
    willDraw();
    return cr_;
}

// ---- state ----

void Context::saveGState() {
    cairo_save(cr_);
    // The copy lets changes made after the save vanish when it is popped. Each push here is
    // matched by the cairo_save above; if the two stacks got out of step, colours and transforms
    // would be restored from different moments.
    states_.push_back(states_.back());
}

// The floor is the first state outside a layer, and the layer's own state inside one. If a layer
// starts with two states on the stack, it pushes a third and records 3, so a restore with three
// left is ignored and cannot reach out of the layer.
void Context::restoreGState() {
    std::size_t floor = layerDepths_.empty() ? 1 : layerDepths_.back();
    if (states_.size() <= floor) return;  // more restores than saves: ignored
    states_.pop_back();
    cairo_restore(cr_);
}

// Concatenates t so that points pass through t first and the current transform after. The result
// is checked before cairo sees it, because a matrix without an inverse puts the cairo context in a
// lasting error: scaleCTM(0, 1) only sets the flag. While it is set further transforms are
// ignored, even ones that would scale back up, and restoring the state saved before lifts it.
void Context::transformCTM(const AffineTransform& t) {
    if (state().degenerate) return;
    cairo_matrix_t current;
    cairo_get_matrix(cr_, &current);
    AffineTransform next = t.concat(transformOf(current));
    if (!finite({next.a, next.b, next.c, next.d, next.tx, next.ty}) || !next.isInvertible()) {
        state().degenerate = true;
        return;
    }
    cairo_matrix_t m = cairoMatrix(t);
    cairo_transform(cr_, &m);
}

void Context::translateCTM(double tx, double ty) { transformCTM(AffineTransform::makeTranslation(tx, ty)); }
void Context::scaleCTM(double sx, double sy) { transformCTM(AffineTransform::makeScale(sx, sy)); }
void Context::rotateCTM(double angle) { transformCTM(AffineTransform::makeRotation(angle)); }
void Context::concatCTM(const AffineTransform& t) { transformCTM(t); }

// Takes the scale set by the constructor back out, translation included: at scale 2 a move by 10
// points is stored as 20 pixels and answered as 10. In a degenerate state this is the last
// transform that could be applied.
AffineTransform Context::ctm() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return transformOf(m).concat(AffineTransform::makeScale(1 / scale_, 1 / scale_));
}

void Context::setFillColor(const gfx::Color& color) { state().fill = color; }
void Context::setStrokeColor(const gfx::Color& color) { state().stroke = color; }
// A negative width becomes 0, which strokes nothing, and one that is not finite becomes 1.
void Context::setLineWidth(double width) { state().lineWidth = std::isfinite(width) ? std::max(0.0, width) : 1.0; }
void Context::setLineCap(LineCap cap) { state().cap = cap; }
void Context::setLineJoin(LineJoin join) { state().join = join; }
void Context::setMiterLimit(double limit) { state().miterLimit = limit; }

void Context::setLineDash(double phase, std::vector<double> lengths) {
    // A pattern of nothing but zeros (or with a negative length) would not draw; it means solid.
    bool usable = std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; }) &&
                  std::none_of(lengths.begin(), lengths.end(), [](double v) { return v < 0 || !std::isfinite(v); });
    // Cairo treats a negative length, or lengths that are all 0, as an error that would stop later
    // drawing too. {4, 0} is kept; {0, 0} and an empty list both give a solid line.
    state().dash = usable ? std::move(lengths) : std::vector<double>{};
    state().dashPhase = phase;
}

// Replaces the alpha rather than multiplying it; out-of-range values are clamped and one that is
// not finite means opaque.
void Context::setAlpha(double alpha) { state().alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0; }
void Context::setBlendMode(BlendMode mode) { state().blend = mode; }

// No colour turns the shadow off, since shadowVisible asks for an alpha above 0. Offset and blur
// are in points and follow only the bitmap's scale, so rotating or scaling the context does not
// move the shadow.
void Context::setShadow(Size offset, double blur, std::optional<gfx::Color> color) {
    state().shadowOffset = offset;
    state().shadowBlur = std::isfinite(blur) ? std::max(0.0, blur) : 0.0;
    state().shadowColor = color ? *color : gfx::Color::clearColor();
}

void Context::setShadow(Size offset, double blur) { setShadow(offset, blur, gfx::Color::withWhite(0, 1.0 / 3.0)); }

// The shadow is made by reading pixels, which needs an image surface as the target; a pattern
// colour casts none.
bool Context::shadowVisible() const {
    const State& s = state();
    return s.shadowColor.alpha > 0 && !s.shadowColor.pattern &&
           cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_IMAGE;
}

// ---- path ----

void Context::beginPath() { cairo_new_path(cr_); }

void Context::moveTo(double x, double y) {
    if (finite({x, y})) cairo_move_to(cr_, x, y);
}

// Without a current point there is nothing to draw a line from, so the point starts a new sub-path
// instead.
void Context::addLineTo(double x, double y) {
    if (!finite({x, y})) return;
    if (cairo_has_current_point(cr_)) {
        cairo_line_to(cr_, x, y);
    } else {
        cairo_move_to(cr_, x, y);
    }
}

void Context::addCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
    if (!finite({cp1x, cp1y, cp2x, cp2y, x, y})) return;
    // With no current point the curve starts at its own first control point.
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cp1x, cp1y);
    cairo_curve_to(cr_, cp1x, cp1y, cp2x, cp2y, x, y);
}

void Context::addQuadCurveTo(double cpx, double cpy, double x, double y) {
    if (!finite({cpx, cpy, x, y})) return;
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cpx, cpy);
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    // Cairo has only cubic curves. The same curve results from control points two thirds of the
    // way from each end to the single one: from (0, 0) by (30, 60) to (60, 0), they are (20, 40)
    // and (40, 40).
    cairo_curve_to(cr_, x0 + 2.0 / 3.0 * (cpx - x0), y0 + 2.0 / 3.0 * (cpy - y0), x + 2.0 / 3.0 * (cpx - x),
                   y + 2.0 / 3.0 * (cpy - y), x, y);
}

// The arc is built as curves by Path and replayed here, so the direction and angle rules are those
// of Path::arc. The joining test has to come before the loop, because the first element appended
// creates a current point.
void Context::addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise) {
    if (!finite({x, y, radius, startAngle, endAngle})) return;
    Path arc = Path::arc({x, y}, radius, startAngle, endAngle, clockwise);
    // With a current point the arc continues the sub-path: a line joins it to the arc's start.
    bool joins = cairo_has_current_point(cr_);
    for (const auto& e : arc.elements()) {
        if (e.kind == Path::Element::Kind::MoveTo) {
            if (joins) {
                addLineTo(e.points[0].x, e.points[0].y);
            } else {
                moveTo(e.points[0].x, e.points[0].y);
            }
        } else if (e.kind == Path::Element::Kind::CurveTo) {
            addCurveTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        }
    }
}

// Adds nothing for a null or non-finite rectangle; the path may then be empty, which fills as
// nothing but clips everything away.
void Context::addRect(const Rect& rect) {
    Rect r = rect.standardized();
    if (r.isNull() || !finite({r.origin.x, r.origin.y, r.size.width, r.size.height})) return;
    cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void Context::addEllipseInRect(const Rect& rect) { addPath(Path::ovalInRect(rect)); }

// Appends to the path under construction without resetting it. Going through this class's own
// methods applies their checks for finite numbers and for a missing current point.
void Context::addPath(const Path& path) {
    for (const auto& e : path.elements()) {
        switch (e.kind) {
            case Path::Element::Kind::MoveTo: moveTo(e.points[0].x, e.points[0].y); break;
            case Path::Element::Kind::LineTo: addLineTo(e.points[0].x, e.points[0].y); break;
            case Path::Element::Kind::CurveTo:
                addCurveTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
                break;
            case Path::Element::Kind::Close: closePath(); break;
        }
    }
}

void Context::closePath() {
    if (cairo_has_current_point(cr_)) cairo_close_path(cr_);
}

// Judged by the current point, so a lone moveTo already counts as not empty.
bool Context::isPathEmpty() const { return !cairo_has_current_point(cr_); }

// Takes the cairo context and all settings as arguments, because the target may be a shadow layer
// and a Path brings its own line settings. An empty dash list switches dashing off.
void Context::applyStroke(cairo_t* cr, double width, LineCap cap, LineJoin join, double miter,
                          const std::vector<double>& dash, double phase) const {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, miter);
    cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), phase);
}

double Context::applySource(cairo_t* cr, const gfx::Color& color) const {
    if (color.pattern) {
        const Image& tile = *color.pattern;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        // A pattern matrix maps user space to tile pixels, the opposite of a drawing transform: a
        // tile 20 pixels wide at scale 2 repeats every 10 points.
        cairo_matrix_init_scale(&m, tile.scale(), tile.scale());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        return color.alpha * state().alpha;
    }
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * state().alpha);
    return 1.0;
}

// Runs the draw function on the right target: the surface itself, or a layer when a shadow is due.
// The function must use only the cairo context it is given, must apply the state's alpha itself
// and, with usesPath, finds the current path there. The path is gone afterwards in every branch.
void Context::render(const std::function<void(cairo_t*)>& draw, bool usesPath) {
    if (state().degenerate) {
        cairo_new_path(cr_);
        return;
    }
    willDraw();
    if (!shadowVisible()) {
        cairo_set_operator(cr_, cairoOperator(state().blend));
        draw(cr_);
        // The operator goes back to OVER at once, so cairo's own state never keeps a blend mode
        // that later drawing would pick up.
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        cairo_new_path(cr_);
        return;
    }
    // The drawing goes into a layer first; its coverage, blurred and offset, is the shadow.
    ShadowLayer layer = beginShadowLayer();
    if (usesPath) {
        // The copy is in user space and the layer has the same transform, shifted to its corner,
        // so the shape lands on the matching pixels. The layer is drawn with the default operator;
        // the blend mode waits for composite.
        cairo_path_t* path = cairo_copy_path(cr_);
        cairo_append_path(layer.cr, path);
        cairo_path_destroy(path);
    }
    draw(layer.cr);
    cairo_new_path(cr_);
    // The drawing has already taken in the alpha, so the layer is composited at full strength.
    endShadowLayer(layer, 1.0);
}

Context::ShadowLayer Context::beginShadowLayer() const {
    // Only the part of the target that the clip leaves drawable, widened by the shadow's reach
    // (drawing just outside the clip can cast a shadow into it).
    int width = cairo_image_surface_get_width(surface_);
    int height = cairo_image_surface_get_height(surface_);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // The clip extents are in user space. Under a rotation the box's corners land anywhere, so all
    // four are converted and the range around them is taken.
    for (auto [ux, uy] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x1, y2}, std::pair{x2, y2}}) {
        cairo_user_to_device(cr_, &ux, &uy);
        minX = std::min(minX, ux);
        maxX = std::max(maxX, ux);
        minY = std::min(minY, uy);
        maxY = std::max(maxY, uy);
    }
    const State& s = state();
    // In pixels, and generous: both offsets add up in each direction. Offset (0, 3) and blur 4 at
    // scale 2 give (3 + 8) * 2 + 2 = 24, while the blur in composite spreads only 12 pixels there.
    double reach = (std::fabs(s.shadowOffset.width) + std::fabs(s.shadowOffset.height) + 2 * s.shadowBlur) * scale_ + 2;
    ShadowLayer layer;
    // The bounds are clamped to the target before the cast, so far-away values fit an int. The
    // minimum of one pixel below keeps an empty clip from asking for an empty surface.
    layer.x = static_cast<int>(std::clamp(std::floor(minX - reach), 0.0, static_cast<double>(width)));
    layer.y = static_cast<int>(std::clamp(std::floor(minY - reach), 0.0, static_cast<double>(height)));
    int right = static_cast<int>(std::clamp(std::ceil(maxX + reach), 0.0, static_cast<double>(width)));
    int bottom = static_cast<int>(std::clamp(std::ceil(maxY + reach), 0.0, static_cast<double>(height)));
    layer.surface =
        detail::newImageSurface(CAIRO_FORMAT_ARGB32, std::max(1, right - layer.x), std::max(1, bottom - layer.y));
    layer.cr = cairo_create(layer.surface);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // The origin is taken from the translation, which is in pixels, so the layer's pixel (0, 0)
    // stands for pixel (layer.x, layer.y) of the target.
    m.x0 -= layer.x;
    m.y0 -= layer.y;
    cairo_set_matrix(layer.cr, &m);
    return layer;
}

void Context::endShadowLayer(ShadowLayer& layer, double contentAlpha) {
    // The layer's cairo context is released before its pixels are read. Both pointers are cleared,
    // so the layer can't be used again after this call.
    cairo_destroy(layer.cr);
    layer.cr = nullptr;
    composite(layer.surface, contentAlpha, layer.x, layer.y);
    cairo_surface_destroy(layer.surface);
    layer.surface = nullptr;
}

// Paints the shadow of the content and then the content over it, both with the state's blend mode
// and within the current clip. The origin is where the content's top left pixel lies in the
// target; contentAlpha scales the shadow and the content alike.
void Context::composite(cairo_surface_t* content, double contentAlpha, int originX, int originY) {
    const State& s = state();
    cairo_surface_flush(content);
    int w = cairo_image_surface_get_width(content);
    int h = cairo_image_surface_get_height(content);
    int stride = cairo_image_surface_get_stride(content);
    const unsigned char* data = cairo_image_surface_get_data(content);
    // The bounds start inside out and shrink to the pixels with some alpha, so only that part is
    // blurred. x1 stays -1 when there are none, and then no shadow is made.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // An ARGB32 pixel is one native 32-bit number with alpha in its top byte, whatever the
            // byte order of the machine.
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    cairo_save(cr_);
    cairo_identity_matrix(cr_);  // pixels
    cairo_set_operator(cr_, cairoOperator(s.blend));
    if (x1 >= 0) {
        // A box blur run three times approximates the platform's gaussian (sigma = blur / 2).
        double sigma = s.shadowBlur * scale_ / 2.0;
        // Three box passes of radius r have a variance of r * (r + 1); setting that equal to sigma
        // squared and solving for r gives this formula. Blur 4 at scale 2 has sigma 4, so
        // (sqrt(65) - 1) / 2 = 3.53, rounded to 4.
        int radius = sigma > 0 ? static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)) : 0;
        // Each pass spreads the coverage by one radius, so three need three radii of margin or the
        // shadow would be cut off. Radius 4 gives 13, and content 10 pixels wide needs a mask of
        // 36.
        int pad = 3 * radius + 1;
        int mw = x1 - x0 + 1 + 2 * pad;
        int mh = y1 - y0 + 1 + 2 * pad;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
        // Cairo wants a flush before its pixels are written directly and a mark_dirty after. The
        // margin relies on a new surface starting at zero.
        cairo_surface_flush(mask);
        unsigned char* mdata = cairo_image_surface_get_data(mask);
        int mstride = cairo_image_surface_get_stride(mask);
        for (int y = y0; y <= y1; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            unsigned char* out = mdata + (y - y0 + pad) * mstride + pad;
            for (int x = x0; x <= x1; ++x) out[x - x0] = static_cast<unsigned char>(row[x] >> 24);
        }
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(mdata, mw, mh, mstride, radius, true);
            boxBlur(mdata, mw, mh, mstride, radius, false);
        }
        cairo_surface_mark_dirty(mask);
        cairo_set_source_rgba(cr_, s.shadowColor.red, s.shadowColor.green, s.shadowColor.blue,
                              s.shadowColor.alpha * contentAlpha);
        // Taking pad away puts the mask's coverage exactly over the content before the offset
        // moves it. With origin 5, x0 10, pad 13 and an offset of 3 points at scale 2, the mask
        // starts at 5 + 10 - 13 + 6 = 8.
        cairo_mask_surface(cr_, mask, originX + x0 - pad + s.shadowOffset.width * scale_,
                           originY + y0 - pad + s.shadowOffset.height * scale_);
        cairo_surface_destroy(mask);
    }
    cairo_set_source_surface(cr_, content, originX, originY);
    cairo_paint_with_alpha(cr_, contentAlpha);
    cairo_restore(cr_);
}

void Context::fillCurrent(FillRule rule, const gfx::Color& color) {
    // Only in Normal mode does a clear colour change nothing. Modes such as Copy or Clear still
    // alter the pixels with it, so they go on to render.
    if (color.isClear() && state().blend == BlendMode::Normal) {
        cairo_new_path(cr_);
        return;
    }
    render(
        [this, rule, &color](cairo_t* cr) {
            cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            double extra = applySource(cr, color);
            // cairo_fill takes no alpha, and an unbounded operator would change pixels outside the
            // shape. Both cases clip to the path and paint instead; the save and restore keep that
            // clip from outliving the fill.
            if (extra < 1.0 || unbounded(cairo_get_operator(cr))) {
                cairo_save(cr);
                cairo_clip(cr);
                cairo_paint_with_alpha(cr, extra);
                cairo_restore(cr);
            } else {
                cairo_fill(cr);
            }
        },
        true);
}

void Context::strokeCurrent(double width, LineCap cap, LineJoin join, double miter, const std::vector<double>& dash,
                            double phase) {
    const gfx::Color& color = state().stroke;
    // A width of 0 or less strokes nothing, but the path is still used up, as after a real stroke.
    if ((color.isClear() && state().blend == BlendMode::Normal) || width <= 0) {
        cairo_new_path(cr_);
        return;
    }
    render(
        [&](cairo_t* cr) {
            applyStroke(cr, width, cap, join, miter, dash, phase);
            applySource(cr, color);
            cairo_stroke(cr);
        },
        true);
}

void Context::fillPath(FillRule rule) { fillCurrent(rule, state().fill); }

void Context::strokePath() {
    const State& s = state();
    strokeCurrent(s.lineWidth, s.cap, s.join, s.miterLimit, s.dash, s.dashPhase);
}

// Fills first so that the stroke lies on top. Each is a drawing of its own, so with a shadow set
// the stroke also casts one onto the fill.
void Context::drawPath(DrawingMode mode) {
    bool fills = mode != DrawingMode::Stroke;
    bool strokes = mode == DrawingMode::Stroke || mode == DrawingMode::FillStroke || mode == DrawingMode::EOFillStroke;
    FillRule rule =
        (mode == DrawingMode::EOFill || mode == DrawingMode::EOFillStroke) ? FillRule::EvenOdd : FillRule::NonZero;
    // Filling consumes the path, so it is copied for the stroke, and only when both are wanted.
    cairo_path_t* path = strokes && fills ? cairo_copy_path(cr_) : nullptr;
    if (fills) fillPath(rule);
    if (path) {
        cairo_append_path(cr_, path);
        cairo_path_destroy(path);
    }
    if (strokes) strokePath();
}

// Narrows the current clip to its overlap with the path, which is used up; only restoring an
// earlier state widens it again. An empty path leaves nothing drawable.
void Context::clip(FillRule rule) {
    if (state().degenerate) {
        cairo_new_path(cr_);
        return;
    }
    cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

void Context::clipToRect(const Rect& rect) {
    cairo_new_path(cr_);
    Rect r = rect.standardized();
    if (r.isNull()) {
        // Clipping to nothing leaves nothing drawable.
        cairo_rectangle(cr_, 0, 0, 0, 0);
    } else {
        addRect(r);
    }
    clip();
}

// In the coordinates of the current transform; under a rotation it is the box around the clip, not
// its exact shape.
Rect Context::clipBoundingBox() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

// ---- shapes ----

void Context::fillRect(const Rect& rect) {
    // A path under construction is dropped, here and in the other shape methods, so that it isn't
    // drawn along with the shape.
    cairo_new_path(cr_);
    addRect(rect);
    fillPath();
}

void Context::strokeRect(const Rect& rect) {
    cairo_new_path(cr_);
    addRect(rect);
    strokePath();
}

void Context::clearRect(const Rect& rect) {
    // Goes straight to cairo instead of through render: clearing takes no colour, alpha, blend
    // mode or shadow. It therefore has to call willDraw itself, and restores the operator through
    // cairo's save.
    if (state().degenerate) return;
    willDraw();
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRect(rect);
    // In an opaque bitmap cleared pixels are black.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Context::fillEllipseInRect(const Rect& rect) {
    cairo_new_path(cr_);
    addEllipseInRect(rect);
    fillPath();
}

void Context::strokeEllipseInRect(const Rect& rect) {
    cairo_new_path(cr_);
    addEllipseInRect(rect);
    strokePath();
}

void Context::strokeLineSegments(const std::vector<Point>& points) {
    cairo_new_path(cr_);
    // Points are taken in pairs, each a separate segment, and an odd last one is ignored: five
    // points make two lines. One stroke covers them all, so crossings of translucent lines don't
    // get darker.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        moveTo(points[i].x, points[i].y);
        addLineTo(points[i + 1].x, points[i + 1].y);
    }
    strokePath();
}

void Context::fill(const Path& path) {
    cairo_new_path(cr_);
    addPath(path);
    fillPath(path.fillRule());
}

void Context::stroke(const Path& path) {
    cairo_new_path(cr_);
    addPath(path);
    // The line settings come from the path, not from the context; the colour, alpha and blend mode
    // are still the context's.
    strokeCurrent(path.lineWidth(), path.lineCap(), path.lineJoin(), path.miterLimit(), path.dashPattern(),
                  path.dashPhase());
}

void Context::addClip(const Path& path) {
    cairo_new_path(cr_);
    addPath(path);
    clip(path.fillRule());
}

// ---- gradients ----

void Context::paintGradient(cairo_pattern_t* pattern) {
    double alpha = state().alpha;
    render(
        [pattern, alpha](cairo_t* cr) {
            cairo_set_source(cr, pattern);
            cairo_paint_with_alpha(cr, alpha);
        },
        false);
}

void Context::drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options) {
    if (gradient.colors.empty() || !finite({start.x, start.y, end.x, end.y})) return;
    double dx = end.x - start.x, dy = end.y - start.y;
    double length = std::hypot(dx, dy);
    // With both ends in one place there is no direction to run along, and the divisions by length
    // below would fail.
    if (length == 0) return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(pattern, gradient);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // The band clip below must not outlast this call. Only cairo's state is saved, since the
    // recorded state doesn't change.
    cairo_save(cr_);
    cairo_new_path(cr_);
    bool before = options & GradientDrawsBeforeStartLocation;
    bool after = options & GradientDrawsAfterEndLocation;
    if (!(before && after)) {
        // Without both extensions the gradient covers only a band across its axis: clip to it.
        Rect box = clipBoundingBox();
        // Grows until it exceeds the distance from the start to the farthest corner of the clip,
        // so a band extended by it covers the drawable area at any angle.
        double reach = length + 1;
        for (Point corner : {Point{box.minX(), box.minY()}, Point{box.maxX(), box.minY()},
                             Point{box.minX(), box.maxY()}, Point{box.maxX(), box.maxY()}}) {
            if (finite({corner.x, corner.y}))
                reach = std::max(reach, std::hypot(corner.x - start.x, corner.y - start.y) + length + 1);
        }
        // u points along the axis and n across it; t0 and t1 are where the band begins and ends
        // along u. From (0, 0) to (100, 0) with only the extension before the start, it runs from
        // -reach to 100 in x and reaches that far to both sides in y.
        double ux = dx / length, uy = dy / length;
        double nx = -uy, ny = ux;
        double t0 = before ? -reach : 0, t1 = after ? length + reach : length;
        cairo_move_to(cr_, start.x + ux * t0 + nx * reach, start.y + uy * t0 + ny * reach);
        cairo_line_to(cr_, start.x + ux * t1 + nx * reach, start.y + uy * t1 + ny * reach);
        cairo_line_to(cr_, start.x + ux * t1 - nx * reach, start.y + uy * t1 - ny * reach);
        cairo_line_to(cr_, start.x + ux * t0 - nx * reach, start.y + uy * t0 - ny * reach);
        cairo_close_path(cr_);
        cairo_clip(cr_);
    }
    paintGradient(pattern);
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
}

void Context::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
                                 double endRadius, unsigned options) {
    if (gradient.colors.empty() ||
        !finite({startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius})) {
        return;
    }
    // A negative radius counts as 0. Without options the pattern is transparent outside the area
    // the two circles sweep.
    cairo_pattern_t* pattern = cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                                                           endCenter.x, endCenter.y, std::max(0.0, endRadius));
    addStops(pattern, gradient);
    cairo_pattern_set_extend(pattern, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_new_path(cr_);
    paintGradient(pattern);
    cairo_pattern_destroy(pattern);
}

// ---- images ----

void Context::drawImagePiece(cairo_t* cr, const Image& image, const Rect& source, const Rect& destination,
                             double alpha) const {
    // An image without a cap on one side yields pieces of no width or height; they are skipped,
    // which also keeps the divisions below from dividing by zero.
    if (source.size.width <= 0 || source.size.height <= 0 || destination.size.width <= 0 ||
        destination.size.height <= 0) {
        return;
    }
    bool whole = source.origin.x == 0 && source.origin.y == 0 && source.size.width == image.pixelWidth() &&
                 source.size.height == image.pixelHeight();
    // A piece of a stretchable image samples only its own pixels, so no seam shows its neighbour's.
    cairo_surface_t* piece = whole
                                 ? cairo_surface_reference(image.surface())
                                 : cairo_surface_create_for_rectangle(image.surface(), source.origin.x, source.origin.y,
                                                                      source.size.width, source.size.height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
    cairo_matrix_t m;
    // Maps user space to source pixels, the translation first and then the scale. With 40 pixels
    // drawn into 20 points starting at x = 100, the point 110 reads pixel (110 - 100) * 2 = 20.
    cairo_matrix_init_scale(&m, source.size.width / destination.size.width,
                            source.size.height / destination.size.height);
    cairo_matrix_translate(&m, -destination.origin.x, -destination.origin.y);
    cairo_pattern_set_matrix(pattern, &m);
    // Samples at the border repeat the edge pixel rather than fade into transparency. The pattern
    // then has no end, so the clip to the destination is what bounds it.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, destination.origin.x, destination.origin.y, destination.size.width, destination.size.height);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(piece);
}

void Context::drawImage(const Image& image, const Rect& rect) {
    Rect r = rect.standardized();
    if (r.isEmpty() || !finite({r.origin.x, r.origin.y, r.size.width, r.size.height})) return;
    double alpha = state().alpha;
    const EdgeInsets& caps = image.capInsets();
    double s = image.scale();
    double pw = image.pixelWidth(), ph = image.pixelHeight();
    cairo_new_path(cr_);
    if (caps == EdgeInsets::zero()) {
        render([&](cairo_t* cr) { drawImagePiece(cr, image, Rect(0, 0, pw, ph), r, alpha); }, false);
        return;
    }
    // Nine pieces: corners keep their size, edges stretch one way, the middle both. Caps wider
    // than the rectangle shrink in proportion.
    double left = caps.left, right = caps.right, top = caps.top, bottom = caps.bottom;
    // Caps of 30 and 30 in a width of 40 give k = 2/3, so 20 each, and the middle piece has no
    // width and is skipped. Each direction shrinks on its own.
    if (left + right > r.width() && left + right > 0) {
        double k = r.width() / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > r.height() && top + bottom > 0) {
        double k = r.height() / (top + bottom);
        top *= k;
        bottom *= k;
    }
    // Cut lines of the image in pixels, rounded to whole ones, and of the rectangle in points;
    // neighbours share a line, so no gap opens. An image of 60 pixels at scale 2 with caps of 10
    // is cut at 0, 20, 40, 60, and fills a width of 100 from 0 at 0, 10, 90, 100.
    double sx[4] = {0, std::round(caps.left * s), pw - std::round(caps.right * s), pw};
    double sy[4] = {0, std::round(caps.top * s), ph - std::round(caps.bottom * s), ph};
    double dx[4] = {r.minX(), r.minX() + left, r.maxX() - right, r.maxX()};
    double dy[4] = {r.minY(), r.minY() + top, r.maxY() - bottom, r.maxY()};
    // All nine pieces go into one render, so a shadow is cast by the whole image and not by each
    // piece onto its neighbours.
    render(
        [&](cairo_t* cr) {
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    drawImagePiece(cr, image, Rect(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]),
                                   Rect(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]), alpha);
                }
            }
        },
        false);
}

void Context::drawImage(const Image& image, const Rect& rect, BlendMode mode, double alpha) {
    // Only the two changed fields are put back. The alpha multiplies the context's own: 0.5 given
    // with 0.5 set draws at 0.25.
    State saved = state();
    state().blend = mode;
    state().alpha = saved.alpha * std::clamp(alpha, 0.0, 1.0);
    drawImage(image, rect);
    state().blend = saved.blend;
    state().alpha = saved.alpha;
}

void Context::drawImage(const Image& image, Point point) { drawImage(image, Rect(point, image.size())); }

// ---- text ----

Size Context::drawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    if (text.empty()) return {};
    const detail::LaidOutText& laid = detail::TextEngine::current().layout(text, style, rect.size);
    PangoLayout* layout = laid.layout;
    double x = rect.origin.x;
    double y = rect.origin.y;
    bool boundedWidth = rect.size.width > 0 && std::isfinite(rect.size.width);
    bool clipWidth = false;
    // Text that doesn't wrap is placed in the width by hand: text 60 wide in 100 starts 20 further
    // right when centred and 40 when right-aligned. Text too wide for it starts at the left edge
    // and is cut at the right.
    if (!laid.wraps && boundedWidth) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        // Pango measures in units of 1/PANGO_SCALE.
        double natural = static_cast<double>(logical.width) / PANGO_SCALE;
        double room = rect.size.width - natural;
        if (room < 0) {
            clipWidth = true;
        } else if (style.alignment == TextAlignment::Center) {
            x += room / 2;
        } else if (style.alignment == TextAlignment::Right) {
            x += room;
        }
    }
    bool clipHeight = laid.clipsLines;
    gfx::Color color = style.color;
    render(
        [&](cairo_t* cr) {
            bool clips = clipWidth || clipHeight;
            if (clips) {
                cairo_save(cr);
                // An open side reaches the current clip's edge: a huge size overflows cairo's
                // fixed-point numbers and clips everything away.
                double x1, y1, x2, y2;
                cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
                // The floor of 0 covers a clip that ends before the rectangle begins, which would
                // otherwise give a negative size.
                double width = clipWidth ? rect.size.width : std::max(0.0, x2 - rect.origin.x);
                double height = clipHeight ? laid.visibleHeight : std::max(0.0, y2 - rect.origin.y);
                cairo_rectangle(cr, rect.origin.x, rect.origin.y, width, height);
                cairo_clip(cr);
            }
            applySource(cr, color);
            // Pango draws with the layout's top left at the current point. It is set after the
            // clip, because cairo_clip clears the path and the current point with it.
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, layout);
            if (clips) cairo_restore(cr);
        },
        false);
    return laid.size;
}

Size Context::drawText(std::string_view text, Point point, const TextStyle& style) {
    // A point gives no width to align within, so the text runs to the right from it, unbounded by
    // a rectangle.
    TextStyle free = style;
    free.alignment = TextAlignment::Left;
    return drawText(text, Rect(point, Size{}), free);
}

// ---- transparency layers ----

void Context::beginTransparencyLayer() {
    // From here drawing goes to an off-screen group. Alpha, blend mode and shadow are reset inside
    // and applied once to the finished group, so overlapping shapes in it blend as one picture.
    cairo_push_group(cr_);
    State inner = state();
    inner.alpha = 1.0;
    inner.blend = BlendMode::Normal;
    inner.shadowColor = gfx::Color::clearColor();
    states_.push_back(inner);
    // Recorded after the push, so it counts the layer's own state; restoreGState takes it as the
    // floor.
    layerDepths_.push_back(states_.size());
}

void Context::endTransparencyLayer() {
    // An end without a begin is ignored. States saved in the layer and never restored are unwound
    // first, since cairo refuses to pop a group while saves made inside it are open. The depth is
    // removed only after that, because restoreGState reads it.
    if (layerDepths_.empty()) return;
    while (states_.size() > layerDepths_.back()) restoreGState();
    layerDepths_.pop_back();
    // No cairo_restore goes with this pop: cairo_push_group saved cairo's state itself and
    // cairo_pop_group brings it back. From here state() is the one around the layer.
    states_.pop_back();
    cairo_pattern_t* group = cairo_pop_group(cr_);
    if (state().degenerate) {
        cairo_pattern_destroy(group);
        return;
    }
    willDraw();
    if (shadowVisible()) {
        // The group is painted at full strength and the alpha passed on to composite, which then
        // fades the shadow and the content together. The layer's transform matches the context's
        // apart from the shift, so the group lands in its place.
        ShadowLayer layer = beginShadowLayer();
        cairo_set_source(layer.cr, group);
        cairo_paint(layer.cr);
        endShadowLayer(layer, state().alpha);
    } else {
        cairo_save(cr_);
        cairo_set_operator(cr_, cairoOperator(state().blend));
        cairo_set_source(cr_, group);
        cairo_paint_with_alpha(cr_, state().alpha);
        cairo_restore(cr_);
    }
    cairo_pattern_destroy(group);
}

}  // namespace gfx
