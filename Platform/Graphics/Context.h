#pragma once
// A drawing context over cairo with the platform's model: user space in points with the origin at
// the top left; a graphics-state stack holding the transform, clip, colours, line settings, alpha,
// blend mode and shadow; a current path; gradients, images and text.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace gfx {

// The platform's blend modes, with its numbers.
enum class BlendMode {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    ColorDodge = 6,
    ColorBurn = 7,
    SoftLight = 8,
    HardLight = 9,
    Difference = 10,
    Exclusion = 11,
    Hue = 12,
    Saturation = 13,
    Color = 14,
    Luminosity = 15,
    Clear = 16,
    Copy = 17,
    SourceIn = 18,
    SourceOut = 19,
    SourceAtop = 20,
    DestinationOver = 21,
    DestinationIn = 22,
    DestinationOut = 23,
    DestinationAtop = 24,
    XOR = 25,
    PlusLighter = 27,
};

enum class DrawingMode { Fill = 0, EOFill = 1, Stroke = 2, FillStroke = 3, EOFillStroke = 4 };

// Colour stops of a gradient; without locations the colours are spread evenly from 0 to 1.
struct Gradient {
    std::vector<gfx::Color> colors;
    std::vector<double> locations;
};

// Whether a gradient goes on in its end colours beyond its start and end.
enum GradientDrawingOptions : unsigned {
    GradientDrawsBeforeStartLocation = 1 << 0,
    GradientDrawsAfterEndLocation = 1 << 1,
};

class Context;
using ContextPtr = std::shared_ptr<Context>;

class Context final : public base::Object {
public:
    // A new bitmap of that size in points at the scale (0: the main screen's); transparent, or
    // black when opaque. None for an empty or too large size.
    static ContextPtr makeBitmap(Size size, double scale, bool opaque);
    // The same with an exact pixel size.
    static ContextPtr makeBitmapPixels(int pixelWidth, int pixelHeight, double scale, bool opaque);
    // Draws into an existing image surface (a window's backing store), a point being scale pixels.
    static ContextPtr forSurface(cairo_surface_t* surface, double scale);

    ~Context() override;

    // For drawing cairo does but this class does not offer; the current image snapshot, if any,
    // is detached first.
    cairo_t* cairo();
    // How many times drawing went to the pixels (or cairo was handed out for it) so far.
    std::uint64_t drawings() const { return drawings_; }
    cairo_surface_t* targetSurface() const { return surface_; }
    double scale() const { return scale_; }
    // The target's size in points.
    Size size() const;
    bool isOpaque() const { return opaque_; }
    // The pixels so far as an image at the context's scale; later drawing does not change it.
    ImagePtr makeImage() const;

    // Graphics state.
    void saveGState();
    void restoreGState();
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double angle);
    void concatCTM(const AffineTransform& t);
    // User space to the context's points.
    AffineTransform ctm() const;
    void setFillColor(const gfx::Color& color);
    void setStrokeColor(const gfx::Color& color);
    const gfx::Color& fillColor() const { return state().fill; }
    const gfx::Color& strokeColor() const { return state().stroke; }
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // An empty pattern draws solid lines.
    void setLineDash(double phase, std::vector<double> lengths);
    double lineWidth() const { return state().lineWidth; }
    void setAlpha(double alpha);
    double alpha() const { return state().alpha; }
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const { return state().blend; }
    // Later drawing casts a blurred copy of itself, offset in points (y down), in the colour; no
    // colour, or a clear one, switches the shadow off. The shadow ignores the transform.
    void setShadow(Size offset, double blur, std::optional<gfx::Color> color);
    // The platform's default shadow colour: black at a third.
    void setShadow(Size offset, double blur);

    // The current path (user space); drawing and clipping consume it.
    void beginPath();
    void moveTo(double x, double y);
    void addLineTo(double x, double y);
    void addCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    void addQuadCurveTo(double cpx, double cpy, double x, double y);
    void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& rect);
    void addEllipseInRect(const Rect& rect);
    void addPath(const Path& path);
    void closePath();
    bool isPathEmpty() const;
    void fillPath(FillRule rule = FillRule::NonZero);
    void eoFillPath() { fillPath(FillRule::EvenOdd); }
    void strokePath();
    void drawPath(DrawingMode mode);
    // Intersects the clip with the current path.
    void clip(FillRule rule = FillRule::NonZero);
    void eoClip() { clip(FillRule::EvenOdd); }
    void clipToRect(const Rect& rect);
    Rect clipBoundingBox() const;

    // Shapes, through the current state.
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rectangle transparent (black in an opaque context).
    void clearRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    void strokeEllipseInRect(const Rect& rect);
    // Pairs of points, each pair one segment.
    void strokeLineSegments(const std::vector<Point>& points);

    // A path object with its own fill rule and line settings, in the current colours.
    void fill(const Path& path);
    void stroke(const Path& path);
    void addClip(const Path& path);

    void drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options = 0);
    void drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, unsigned options = 0);

    // Stretched into the rectangle (the caps of a resizable image keep their size).
    void drawImage(const Image& image, const Rect& rect);
    void drawImage(const Image& image, const Rect& rect, BlendMode mode, double alpha);
    // At its own size with its top left at the point.
    void drawImage(const Image& image, Point point);

    // Text laid out in the rectangle from its top (the size measured as boundingSizeOfText does);
    // answers the size of the text drawn.
    Size drawText(std::string_view text, const Rect& rect, const TextStyle& style);
    // Text from the point (its top left), without wrapping.
    Size drawText(std::string_view text, Point point, const TextStyle& style);

    // Drawing up to the end goes into a layer of its own, which is then composited as a whole
    // with the alpha, blend mode and shadow in force at the beginning.
    void beginTransparencyLayer();
    void endTransparencyLayer();

private:
    struct State {
        gfx::Color fill = gfx::Color::blackColor();
        gfx::Color stroke = gfx::Color::blackColor();
        double lineWidth = 1.0;
        LineCap cap = LineCap::Butt;
        LineJoin join = LineJoin::Miter;
        double miterLimit = 10.0;
        std::vector<double> dash;
        double dashPhase = 0;
        double alpha = 1.0;
        BlendMode blend = BlendMode::Normal;
        Size shadowOffset;
        double shadowBlur = 0;
        gfx::Color shadowColor = gfx::Color::clearColor();
        // The transform was made singular (a zero scale): nothing drawn shows until a restore.
        bool degenerate = false;
    };

    Context(cairo_surface_t* surface, double scale, bool opaque);
    const State& state() const { return states_.back(); }
    State& state() { return states_.back(); }
    bool shadowVisible() const;
    void applyStroke(cairo_t* cr, double width, LineCap cap, LineJoin join, double miter,
                     const std::vector<double>& dash, double phase) const;
    // Sets the colour as source; answers the alpha still to apply by painting (for patterns).
    double applySource(cairo_t* cr, const gfx::Color& color) const;
    void fillCurrent(FillRule rule, const gfx::Color& color);
    void strokeCurrent(double width, LineCap cap, LineJoin join, double miter, const std::vector<double>& dash,
                       double phase);
    // Runs a drawing step with the blend mode, and with the shadow when one is set; the step
    // draws the path left in the context (replayed into the shadow's layer when needed).
    void render(const std::function<void(cairo_t*)>& draw, bool usesPath);
    // A layer over the drawable part of the target (in pixels) for drawing that casts a shadow.
    struct ShadowLayer {
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr;
        int x = 0;
        int y = 0;
    };
    ShadowLayer beginShadowLayer() const;
    void endShadowLayer(ShadowLayer& layer, double contentAlpha);
    // Paints the shadow of the content's coverage, then the content, at the origin in pixels.
    void composite(cairo_surface_t* content, double contentAlpha, int originX, int originY);
    // Called before the target's pixels change: an image made of them takes a copy of its own.
    void willDraw();
    // Applies a change of the transform unless it would make the transform singular.
    void transformCTM(const AffineTransform& t);
    void drawImagePiece(cairo_t* cr, const Image& image, const Rect& sourcePixels, const Rect& destination,
                        double alpha) const;
    void paintGradient(cairo_pattern_t* pattern);

    cairo_surface_t* surface_;
    cairo_t* cr_;
    double scale_;
    bool opaque_;
    std::vector<State> states_;
    std::vector<std::size_t> layerDepths_;   // state stack depth at each open transparency layer
    mutable std::weak_ptr<Image> snapshot_;  // the image sharing the target's pixels, if any
    std::uint64_t drawings_ = 0;
};

}  // namespace gfx
