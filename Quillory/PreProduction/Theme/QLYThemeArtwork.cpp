/*
 * Draws the theme's pictures in code and returns each as Base64 PNG text. QLYArtworkBase64 looks
 * the picture up by artwork and pixel size; on a miss it makes a bitmap context, lets
 * qlyDrawArtwork choose the drawing function, then encodes and keeps the result. Most measures are
 * fractions of the width, the height or the smaller side, so one function serves several sizes,
 * while some insets and line widths are fixed in pixels. The drawing functions keep no state of
 * their own and rely on the round caps and joins set before they run.
 */
#include "Quillory/PreProduction/Theme/QLYThemeArtwork.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>

namespace qly {

namespace {

// qlyDrawDragArea repeats the numbers of this blue with its own alpha values, so a change here has
// to be made there too.
const gfx::Color qlyArtBlue(0.0, 0.66, 0.8);
const gfx::Color qlyArtDarkBlue(0.0, 0.45, 0.58);
const gfx::Color qlyArtGrey(0.55, 0.55, 0.55);

// Every drawing is made on a unit box of the picture's own proportions, scaled to the pixels.
void qlyDrawCross(gfx::Context& c, double w, double h) {
    // Measuring by the smaller side keeps the disc round. In a box that is not square the drawing
    // sits at the top left.
    double s = std::min(w, h);
    c.setFillColor(gfx::Color(0.35, 0.35, 0.35, 0.9));
    c.fillEllipseInRect({s * 0.06, s * 0.06, s * 0.88, s * 0.88});
    c.setStrokeColor(gfx::Color::whiteColor());
    c.setLineWidth(s * 0.11);
    double a = s * 0.32, b = s * 0.68;
    // The points count in pairs, one stroke per pair. With s = 50, a is 16 and b is 34, so the
    // strokes run (16,16) to (34,34) and (34,16) to (16,34).
    c.strokeLineSegments({{a, a}, {b, b}, {b, a}, {a, b}});
}

// Draws inside a square of side `size` whose top-left corner is x, y. Path points and line width
// are fractions of that square, so at size 50 the rib's 0.04 is 2 pixels wide. Saving and
// restoring the state leaves the caller's coordinates and colours as they were.
void qlyDrawQuill(gfx::Context& c, double x, double y, double size, const gfx::Color& colour) {
    // A feather slanting up to the right, its nib at the lower left.
    c.saveGState();
    c.translateCTM(x, y);
    c.scaleCTM(size, size);
    c.setFillColor(colour);
    c.beginPath();
    c.moveTo(0.12, 0.92);
    c.addCurveTo(0.25, 0.55, 0.5, 0.2, 0.92, 0.06);
    c.addCurveTo(0.8, 0.42, 0.55, 0.72, 0.22, 0.86);
    c.closePath();
    c.fillPath();
    c.setStrokeColor(gfx::Color::whiteColor());
    c.setLineWidth(0.04);
    c.beginPath();
    c.moveTo(0.14, 0.9);
    c.addCurveTo(0.35, 0.6, 0.6, 0.35, 0.86, 0.12);
    c.strokePath();
    c.restoreGState();
}

void qlyDrawLogo(gfx::Context& c, double w, double h) {
    gfx::TextStyle name;
    name.font = gfx::Font::named("Helvetica-Bold", h * 0.62);
    name.color = gfx::Color(0.3, 0.3, 0.3);
    name.numberOfLines = 1;
    // Quill and name as one block in the middle: the bar centres the picture, not its ink.
    double nameWidth = std::min(gfx::sizeOfText("Quillory", name.font).width, w - h * 1.1);
    // The quill takes 1.1 h and the name gets at most the rest. With w = 300, h = 50 and a name
    // 125 wide, left is (300 - 55 - 125) / 2 = 60. A name too wide is capped at the rest, which
    // makes left 0.
    double left = std::max(0.0, (w - h * 1.1 - nameWidth) / 2);
    qlyDrawQuill(c, left + h * 0.05, h * 0.05, h * 0.9, qlyArtBlue);
    c.drawText("Quillory", gfx::Rect(left + h * 1.1, h * 0.1, w - left - h * 1.1, h * 0.85), name);
}

void qlyDrawButton(gfx::Context& c, double w, double h) {
    // The inset of 1 leaves room for the outer half of the 2-pixel outline, which would otherwise
    // be cut at the bitmap's edge.
    gfx::Path shape = gfx::Path::roundedRect({1, 1, w - 2, h - 2}, w * 0.2);
    c.saveGState();
    c.addClip(shape);
    c.drawLinearGradient({{gfx::Color(0.2, 0.75, 0.9), qlyArtDarkBlue}, {0, 1}}, {0, 0}, {0, h});
    // The clip must go before the outline is stroked, or only the inner half of the line would
    // show.
    c.restoreGState();
    c.setStrokeColor(qlyArtDarkBlue);
    c.setLineWidth(2);
    c.stroke(shape);
}

void qlyDrawTextFieldFrame(gfx::Context& c, double w, double h) {
    // The 3-pixel line reaches 1.5 pixels outside the shape, so an inset of 2 keeps it whole.
    gfx::Path shape = gfx::Path::roundedRect({2, 2, w - 4, h - 4}, h * 0.18);
    c.setFillColor(gfx::Color::whiteColor());
    c.fill(shape);
    c.setStrokeColor(gfx::Color(0.7, 0.7, 0.7));
    c.setLineWidth(3);
    c.stroke(shape);
}

void qlyDrawPictogram(gfx::Context& c, double w, double h) {
    c.setFillColor(qlyArtBlue);
    c.fill(gfx::Path::roundedRect({2, 2, w - 4, h - 4}, h * 0.2));
    // The quill's square is 80 % of the smaller side, centred: a 100 by 60 picture gives s = 48 at
    // offset 26, 6.
    double s = std::min(w, h) * 0.8;
    qlyDrawQuill(c, (w - s) / 2, (h - s) / 2, s, gfx::Color::whiteColor());
}

// The shared base of the eraser and delete buttons. It sets the fill, stroke and line width on the
// context without restoring them, so callers set their own afterwards.
void qlyDrawRoundButton(gfx::Context& c, double w, double h, const gfx::Color& fill) {
    c.setFillColor(fill);
    c.fillEllipseInRect({w * 0.05, h * 0.05, w * 0.9, h * 0.9});
    c.setStrokeColor(gfx::Color(0, 0, 0, 0.25));
    c.setLineWidth(std::min(w, h) * 0.04);
    c.strokeEllipseInRect({w * 0.05, h * 0.05, w * 0.9, h * 0.9});
}

void qlyDrawEraser(gfx::Context& c, double w, double h) {
    qlyDrawRoundButton(c, w, h, gfx::Color(0.92, 0.92, 0.92));
    c.saveGState();
    // With the origin in the middle, the rotation turns the eraser about its own centre. The pink
    // part runs from -0.26 w to 0.04 w and the grey one on to 0.26 w, so together they are
    // centred; the turn lifts the grey end to the upper right.
    c.translateCTM(w / 2, h / 2);
    c.rotateCTM(-std::numbers::pi / 4);
    c.setFillColor(gfx::Color(0.9, 0.4, 0.45));
    c.fill(gfx::Path::roundedRect({-w * 0.26, -h * 0.12, w * 0.3, h * 0.24}, w * 0.04));
    c.setFillColor(gfx::Color(0.35, 0.35, 0.35));
    c.fill(gfx::Path::roundedRect({w * 0.04, -h * 0.12, w * 0.22, h * 0.24}, w * 0.04));
    c.restoreGState();
}

void qlyDrawDelete(gfx::Context& c, double w, double h) {
    qlyDrawRoundButton(c, w, h, gfx::Color(0.85, 0.15, 0.15));
    c.setStrokeColor(gfx::Color::whiteColor());
    c.setLineWidth(std::min(w, h) * 0.12);
    // The round caps add half the line width at both ends, so in a square picture the bar reaches
    // from 0.22 w to 0.78 w.
    c.strokeLineSegments({{w * 0.28, h * 0.5}, {w * 0.72, h * 0.5}});
}

// The tool switch: two halves, the active one blue.
void qlyDrawToolSwitch(gfx::Context& c, double w, double h, bool pencilActive) {
    gfx::Path shape = gfx::Path::roundedRect({2, 2, w - 4, h - 4}, h * 0.3);
    c.setFillColor(gfx::Color(0.9, 0.9, 0.9));
    c.fill(shape);
    c.saveGState();
    // Clipping gives the blue half the outline's round outer corners, while its inner edge stays a
    // straight line at w / 2.
    c.addClip(shape);
    c.setFillColor(qlyArtBlue);
    c.fillRect(pencilActive ? gfx::Rect{0, 0, w / 2, h} : gfx::Rect{w / 2, 0, w / 2, h});
    c.restoreGState();
    c.setStrokeColor(gfx::Color(0.5, 0.5, 0.5));
    c.setLineWidth(2);
    c.stroke(shape);
    // The pencil on the left half.
    gfx::Color pencil = pencilActive ? gfx::Color::whiteColor() : qlyArtGrey;
    c.saveGState();
    // The pencil is laid out upright around the origin and then turned by 45 degrees, which points
    // its tip to the lower left. The barrel ends at 0.13 h and the tip starts at 0.15 h, leaving a
    // narrow gap.
    c.translateCTM(w * 0.25, h * 0.5);
    c.rotateCTM(std::numbers::pi / 4);
    c.setFillColor(pencil);
    c.fillRect({-h * 0.07, -h * 0.32, h * 0.14, h * 0.45});
    c.beginPath();
    c.moveTo(-h * 0.07, h * 0.15);
    c.addLineTo(h * 0.07, h * 0.15);
    c.addLineTo(0, h * 0.32);
    c.closePath();
    c.fillPath();
    c.restoreGState();
    // The spray can's dots on the right half.
    c.setFillColor(pencilActive ? qlyArtGrey : gfx::Color::whiteColor());
    // Offsets from the middle of the right half, in units of 1.2 h. Both axes use the height, so a
    // wide picture does not stretch the pattern: with h = 50, {0.1, -0.06} lies 6 pixels right and
    // 3.6 up, with a radius of 2.
    const double dots[][2] = {{0, 0},      {-0.1, -0.08}, {0.1, -0.06},  {-0.06, 0.1},
                              {0.08, 0.1}, {0.0, -0.16},  {-0.14, 0.04}, {0.15, 0.03}};
    for (const auto& d : dots) {
        double r = h * 0.04;
        c.fillEllipseInRect({w * 0.75 + d[0] * h * 1.2 - r, h * 0.5 + d[1] * h * 1.2 - r, 2 * r, 2 * r});
    }
}

// The flag changes colours only. Both states share one geometry, so swapping the pictures does not
// move the bug.
void qlyDrawBug(gfx::Context& c, double w, double h, bool on) {
    gfx::Color ring = on ? qlyArtBlue : gfx::Color(0.6, 0.6, 0.6);
    c.setFillColor(on ? gfx::Color(1, 1, 1, 0.95) : gfx::Color(0.9, 0.9, 0.9, 0.8));
    c.fillEllipseInRect({w * 0.04, h * 0.04, w * 0.92, h * 0.92});
    c.setStrokeColor(ring);
    c.setLineWidth(w * 0.05);
    c.strokeEllipseInRect({w * 0.06, h * 0.06, w * 0.88, h * 0.88});
    // The bug: body, head, six legs, two feelers.
    c.setFillColor(ring);
    c.fillEllipseInRect({w * 0.36, h * 0.36, w * 0.28, h * 0.36});
    c.fillEllipseInRect({w * 0.42, h * 0.26, w * 0.16, h * 0.14});
    c.setStrokeColor(ring);
    c.setLineWidth(w * 0.03);
    // Each round draws a left and a right leg whose outer end is 0.04 h higher: y = 0.44 runs from
    // 0.44 h at the body to 0.40 h.
    for (double y : {0.44, 0.54, 0.64}) {
        c.strokeLineSegments(
            {{w * 0.37, h * y}, {w * 0.26, h * (y - 0.04)}, {w * 0.63, h * y}, {w * 0.74, h * (y - 0.04)}});
    }
    c.strokeLineSegments({{w * 0.46, h * 0.28}, {w * 0.4, h * 0.19}, {w * 0.54, h * 0.28}, {w * 0.6, h * 0.19}});
}

void qlyDrawDragArea(gfx::Context& c, double w, double h) {
    // The radius is half the shape's width of 0.9 w, so in a tall picture the ends are half
    // circles.
    gfx::Path shape = gfx::Path::roundedRect({w * 0.05, h * 0.03, w * 0.9, h * 0.94}, w * 0.45);
    c.setFillColor(gfx::Color(0.0, 0.66, 0.8, 0.18));
    c.fill(shape);
    c.setStrokeColor(gfx::Color(0.0, 0.66, 0.8, 0.6));
    c.setLineWidth(w * 0.02);
    // The round caps lengthen each dash by 0.01 w at both ends, so dashes look 0.08 w long and
    // gaps 0.02 w. The dash setting can stay on the context, which serves a single drawing.
    c.setLineDash(0, {w * 0.06, w * 0.04});
    c.stroke(shape);
}

void qlyDrawDragBackground(gfx::Context& c, double w, double h) {
    // The shade runs straight down, from clear at the top to 55 % black at the bottom, so the
    // width has no part in it.
    c.drawLinearGradient({{gfx::Color(0, 0, 0, 0), gfx::Color(0, 0, 0, 0.55)}, {0, 1}}, {0, 0}, {0, h});
    (void)w;
}

void qlyDrawArrow(gfx::Context& c, double w, double h) {
    c.setFillColor(gfx::Color(1, 1, 1, 0.9));
    // An arrow pointing up: the head spans 0.04 h to 0.45 h, and the shaft, 0.32 w wide, goes on
    // to 0.96 h.
    c.beginPath();
    c.moveTo(w * 0.5, h * 0.04);
    c.addLineTo(w * 0.96, h * 0.45);
    c.addLineTo(w * 0.66, h * 0.45);
    c.addLineTo(w * 0.66, h * 0.96);
    c.addLineTo(w * 0.34, h * 0.96);
    c.addLineTo(w * 0.34, h * 0.45);
    c.addLineTo(w * 0.04, h * 0.45);
    c.closePath();
    c.fillPath();
}

// There is no default case, so a new QLYArtwork value draws nothing until it gets its own case
// here.
void qlyDrawArtwork(QLYArtwork artwork, gfx::Context& c, double w, double h) {
    switch (artwork) {
        case QLYArtwork::Logo: qlyDrawLogo(c, w, h); break;
        case QLYArtwork::Button: qlyDrawButton(c, w, h); break;
        case QLYArtwork::LoginTextFieldFrame: qlyDrawTextFieldFrame(c, w, h); break;
        case QLYArtwork::Pictogram: qlyDrawPictogram(c, w, h); break;
        case QLYArtwork::EraserButton: qlyDrawEraser(c, w, h); break;
        case QLYArtwork::DeleteButton: qlyDrawDelete(c, w, h); break;
        case QLYArtwork::Cross: qlyDrawCross(c, w, h); break;
        case QLYArtwork::PencilButton: qlyDrawToolSwitch(c, w, h, true); break;
        case QLYArtwork::SprayButton: qlyDrawToolSwitch(c, w, h, false); break;
        case QLYArtwork::BugOn: qlyDrawBug(c, w, h, true); break;
        case QLYArtwork::BugOff: qlyDrawBug(c, w, h, false); break;
        case QLYArtwork::DragArea: qlyDrawDragArea(c, w, h); break;
        case QLYArtwork::DragBackground: qlyDrawDragBackground(c, w, h); break;
        case QLYArtwork::DragArrow: qlyDrawArrow(c, w, h); break;
    }
}

}  // namespace

// The returned reference stays valid while other pictures are added, because a std::map does not
// move its entries and none is erased here.
const std::string& QLYArtworkBase64(QLYArtwork artwork, int pixelWidth, int pixelHeight) {
    static std::mutex mutex;
    static std::map<std::tuple<QLYArtwork, int, int>, std::string> drawn;
    // Held through the drawing as well: a second thread asking for the same picture waits and then
    // finds it in the map.
    std::lock_guard lock(mutex);
    // The size is part of the key, so the full and half sizes of one artwork are separate entries,
    // each drawn from scratch.
    auto key = std::make_tuple(artwork, pixelWidth, pixelHeight);
    auto it = drawn.find(key);
    if (it != drawn.end()) return it->second;
    auto context = gfx::Context::makeBitmapPixels(pixelWidth, pixelHeight, 1.0, false);
    context->setLineCap(gfx::LineCap::Round);
    context->setLineJoin(gfx::LineJoin::Round);
    qlyDrawArtwork(artwork, *context, pixelWidth, pixelHeight);
    auto png = context->makeImage()->pngData();
    return drawn[key] = base::base64Encode(std::span<const std::uint8_t>(png.data(), png.size()));
}

}  // namespace qly
