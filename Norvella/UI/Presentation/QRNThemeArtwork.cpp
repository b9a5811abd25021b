/*
 * Draws the theme's icons and logo in code and hands them out as Base64 text of PNG data. A
 * request looks in a process-wide cache first; on a miss, a recipe gives the canvas size and the
 * drawing function, the bitmap is drawn and encoded, and the text is kept for later calls. The
 * drawing functions use coordinates tied to their canvas, so a size in the recipe and the numbers
 * in its drawing must change together.
 */
#include "Norvella/UI/Presentation/QRNThemeArtwork.h"

#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIColor+QRNZEVColorPalette.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>

namespace qrn {

namespace {

using ArtworkDrawing = std::function<void(gfx::Context&)>;

std::string artworkPNGBase64(int width, int height, const ArtworkDrawing& draw) {
    // At scale 1.0 one drawing unit is one pixel, so the recipe's width and height are also the
    // PNG's.
    auto context = gfx::Context::makeBitmapPixels(width, height, 1.0, false);
    // Set once here for every drawing; the open strokes of the crosses, legs and text lines get
    // their rounded ends from it.
    context->setLineCap(gfx::LineCap::Round);
    context->setLineJoin(gfx::LineJoin::Round);
    draw(*context);
    auto png = context->makeImage()->pngData();
    return QRNBASE64Coder::encode(png.data(), png.size());
}

void artworkCross(gfx::Context& c, double size, double inset, double width, const gfx::Color& colour) {
    c.setStrokeColor(colour);
    c.setLineWidth(width);
    // The points are taken in pairs, one pair a stroke. Size 68 with inset 22 gives 22,22 to 46,46
    // and 46,22 to 22,46; the round caps add half the line width beyond those ends.
    c.strokeLineSegments({{inset, inset}, {size - inset, size - inset}, {size - inset, inset}, {inset, size - inset}});
}

// A round tool button: pale when idle, blue with a white glyph when selected.
void artworkToolCircle(gfx::Context& c, bool selected) {
    c.setFillColor(selected ? norvella_blue() : norvella_paleSteel());
    // The circle is centred at 66,66 of the 132-pixel canvas. Its outline of 3 reaches 1.5 outside
    // it, to 4.5 from the edge, so nothing is clipped.
    c.fillEllipseInRect({6, 6, 120, 120});
    c.setStrokeColor(selected ? norvella_darkBlue() : norvella_mediumSteel());
    c.setLineWidth(3);
    c.strokeEllipseInRect({6, 6, 120, 120});
}

void artworkPencil(gfx::Context& c, bool selected) {
    artworkToolCircle(c, selected);
    gfx::Color glyph = selected ? norvella_white() : norvella_darkSteel();
    c.saveGState();
    // With the origin at the circle's centre, the pencil can be drawn upright around 0,0 and
    // tilted by an eighth of a turn as a whole.
    c.translateCTM(66, 66);
    c.rotateCTM(std::numbers::pi / 4);
    c.setFillColor(glyph);
    c.fillRect({-9, -40, 18, 52});  // the shaft
    c.beginPath();                  // the sharpened end
    // The tip begins at 16 while the shaft ends at 12, so a strip of the circle shows between
    // them.
    c.moveTo(-9, 16);
    c.addLineTo(9, 16);
    c.addLineTo(0, 38);
    c.closePath();
    c.fillPath();
    // The band has the circle's own fill colour and so looks like a gap in the shaft; it must be
    // painted after the shaft.
    c.setFillColor(selected ? norvella_blue() : norvella_paleSteel());
    c.fillRect({-9, -30, 18, 4});  // the band below the eraser
    c.restoreGState();
}

void artworkSpray(gfx::Context& c, bool selected) {
    artworkToolCircle(c, selected);
    gfx::Color glyph = selected ? norvella_white() : norvella_darkSteel();
    c.setFillColor(glyph);
    c.fillRect({48, 56, 30, 46});  // the can
    c.fillRect({56, 44, 14, 12});  // its nozzle
    // The mist, dots fanning out from the nozzle.
    const double dots[][3] = {{82, 40, 3.5}, {90, 48, 3}, {92, 34, 3}, {100, 42, 2.5}, {84, 28, 2.5}, {100, 56, 2}};
    // A dot is given as centre and radius, while the ellipse call wants a rectangle: 82, 40, 3.5
    // becomes a 7 by 7 square at 78.5, 36.5.
    for (const auto& d : dots) c.fillEllipseInRect({d[0] - d[2], d[1] - d[2], 2 * d[2], 2 * d[2]});
}

void artworkStar(gfx::Context& c, bool selected) {
    const double cx = 52.5, cy = 55, outer = 46, inner = 19;
    c.beginPath();
    for (int i = 0; i < 10; ++i) {
        double radius = i % 2 == 0 ? outer : inner;
        // Ten corners lie 36 degrees apart, starting straight up and alternating between the two
        // radii. Corner 0 is at 52.5, 9 and corner 1 at about 63.7, 39.6.
        double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        if (i == 0)
            c.moveTo(x, y);
        else
            c.addLineTo(x, y);
    }
    c.closePath();
    // The two states differ in form as well as colour: filled when selected, only outlined when
    // not.
    if (selected) {
        c.setFillColor(norvella_zev_active());
        c.fillPath();
    } else {
        c.setStrokeColor(norvella_steel());
        c.setLineWidth(5);
        c.strokePath();
    }
}

// The report-type chooser's round white badges.
void artworkBadgeRing(gfx::Context& c) {
    c.setStrokeColor(norvella_white());
    c.setLineWidth(8);
    // The ring spans 8 to 229 of the 237-pixel canvas, and its line of 8 widens that to 4 and 233,
    // still inside.
    c.strokeEllipseInRect({8, 8, 221, 221});
}

void artworkBug(gfx::Context& c) {
    artworkBadgeRing(c);
    c.setStrokeColor(norvella_white());
    c.setFillColor(norvella_white());
    c.setLineWidth(7);
    // Legs, three a side, and the feelers.
    c.strokeLineSegments({{90, 110},
                          {62, 96},
                          {147, 110},
                          {175, 96},
                          {86, 134},
                          {58, 134},
                          {151, 134},
                          {179, 134},
                          {90, 158},
                          {64, 176},
                          {147, 158},
                          {173, 176},
                          {108, 74},
                          {92, 50},
                          {129, 74},
                          {145, 50}});
    c.fillEllipseInRect({100, 66, 37, 30});  // head
    // The body covers the inner ends of the legs, which are drawn first so that they appear to
    // grow out of it.
    c.fillEllipseInRect({86, 92, 65, 92});   // body
    // The blue line down the middle must come last, or the white body would hide it.
    c.setStrokeColor(norvella_blue());
    c.setLineWidth(4);
    c.strokeLineSegments({{118.5, 100}, {118.5, 178}});
}

void artworkFeed(gfx::Context& c) {
    artworkBadgeRing(c);
    c.setFillColor(norvella_white());
    c.fill(gfx::Path::roundedRect({55, 66, 127, 85}, 15));  // a speech bubble, its tail at the lower left
    c.beginPath();
    // The tail starts at 150, one unit above the bubble's lower edge at 151, so the two white
    // shapes join without a seam.
    c.moveTo(86, 150);
    c.addLineTo(110, 150);
    c.addLineTo(80, 178);
    c.closePath();
    c.fillPath();
    c.setStrokeColor(norvella_blue());
    c.setLineWidth(7);
    c.strokeLineSegments({{80, 94}, {157, 94}, {80, 122}, {136, 122}});
}

void artworkPerson(gfx::Context& c) {
    c.setFillColor(norvella_steel());
    c.fillEllipseInRect({11.5, 2, 22, 22});
    c.beginPath();
    c.moveTo(2, 48);
    // The two curves meet at 22.5, 27 to form the shoulders, 3 below the head, which ends at 24.
    c.addCurveTo(2, 30, 12, 27, 22.5, 27);
    c.addCurveTo(33, 27, 43, 30, 43, 48);
    c.closePath();
    c.fillPath();
}

void artworkPadlock(gfx::Context& c) {
    c.setStrokeColor(norvella_steel());
    c.setLineWidth(5);
    c.beginPath();  // the shackle
    c.moveTo(11, 22);
    c.addLineTo(11, 15);
    // The radius of 11.5 around x 22.5 makes the arc start at 11 and end at 34, exactly where the
    // two straight sides stand.
    c.addArc(22.5, 15, 11.5, std::numbers::pi, 0, true);
    c.addLineTo(34, 22);
    c.strokePath();
    c.setFillColor(norvella_steel());
    c.fillRect({3, 22, 39, 26});
    c.setFillColor(norvella_white());
    // The keyhole is a circle and a slot painted in white over the body, not cut through it.
    c.fillEllipseInRect({18.5, 29, 8, 8});
    c.fillRect({21, 33, 3, 8});
}

void artworkExclamark(gfx::Context& c) {
    c.setStrokeColor(norvella_white());
    c.setLineWidth(6);
    c.strokeEllipseInRect({5, 5, 71, 71});
    c.setLineWidth(9);
    // The round caps stretch the bar by 4.5 to end at 50.5, which leaves a gap of 2.5 above the
    // dot at 53.
    c.strokeLineSegments({{40.5, 22}, {40.5, 46}});
    c.setFillColor(norvella_white());
    c.fillEllipseInRect({35.5, 53, 10, 10});
}

void artworkLogo(gfx::Context& c) {
    // The edition's mark: a blue tile with its initials, the product name beside it.
    c.setFillColor(norvella_zev_blue());
    c.fill(gfx::Path::roundedRect({4, 4, 105, 109}, 10));
    gfx::TextStyle initials;
    initials.font = gfx::Font::named("HelveticaNeue-Bold", 44);
    initials.color = norvella_white();
    initials.alignment = gfx::TextAlignment::Center;
    initials.numberOfLines = 1;
    // The text box has the tile's left edge and width, so centring the initials in it centres them
    // on the tile.
    c.drawText("ZEV", gfx::Rect(4, 30, 105, 56), initials);
    gfx::TextStyle name;
    name.font = gfx::Font::named("HelveticaNeue-Medium", 50);
    name.color = norvella_paleBlack();
    name.numberOfLines = 1;
    // The box runs from 122 to 320, the right edge of the logo's canvas, so a longer name has no
    // room to grow.
    c.drawText("Halcyra", gfx::Rect(122, 26, 198, 64), name);
}

struct ArtworkRecipe {
    int width, height;
    ArtworkDrawing draw;
};

// The idle and selected forms of a button share one function and one canvas size, so swapping them
// does not move the glyph.
ArtworkRecipe artworkRecipe(QRNThemeArtwork artwork) {
    switch (artwork) {
        case QRNThemeArtwork::Logo: return {320, 117, artworkLogo};
        case QRNThemeArtwork::DeleteButton:
            return {68, 68, [](gfx::Context& c) {
                        c.setFillColor(norvella_red());
                        c.fillEllipseInRect({2, 2, 64, 64});
                        artworkCross(c, 68, 22, 6, norvella_white());
                    }};
        case QRNThemeArtwork::Cross:
            return {72, 72, [](gfx::Context& c) { artworkCross(c, 72, 22, 6, norvella_white()); }};
        case QRNThemeArtwork::DeleteButtonCross:
            return {27, 27, [](gfx::Context& c) { artworkCross(c, 27, 7, 3, norvella_white()); }};
        case QRNThemeArtwork::PencilButton: return {132, 132, [](gfx::Context& c) { artworkPencil(c, false); }};
        case QRNThemeArtwork::SelectedPencilButton: return {132, 132, [](gfx::Context& c) { artworkPencil(c, true); }};
        case QRNThemeArtwork::SprayButton: return {132, 132, [](gfx::Context& c) { artworkSpray(c, false); }};
        case QRNThemeArtwork::SelectedSprayButton: return {132, 132, [](gfx::Context& c) { artworkSpray(c, true); }};
        case QRNThemeArtwork::Star: return {105, 105, [](gfx::Context& c) { artworkStar(c, false); }};
        case QRNThemeArtwork::SelectedStar: return {105, 105, [](gfx::Context& c) { artworkStar(c, true); }};
        case QRNThemeArtwork::Bug: return {237, 237, artworkBug};
        case QRNThemeArtwork::Feed: return {237, 237, artworkFeed};
        case QRNThemeArtwork::LoginIcon: return {45, 50, artworkPerson};
        case QRNThemeArtwork::PasswordIcon: return {45, 50, artworkPadlock};
        case QRNThemeArtwork::Exclamark: return {81, 81, artworkExclamark};
    }
    // A value outside the enumeration ends here and gets a single pixel with nothing drawn on it,
    // rather than an error.
    return {1, 1, [](gfx::Context&) {}};
}

}  // namespace

const std::string& QRNThemeArtworkBase64(QRNThemeArtwork artwork) {
    static std::mutex mutex;
    static auto& drawn =
        *new std::map<QRNThemeArtwork, std::string>;  // never destroyed: threads read it while the process quits
    // The lock is held through the drawing too, so two threads never draw the same artwork twice.
    // It is not recursive: a drawing function that called back in here would deadlock.
    std::lock_guard lock(mutex);
    auto it = drawn.find(artwork);
    if (it == drawn.end()) {
        auto recipe = artworkRecipe(artwork);
        // The text is made before the entry is added, so an exception while drawing leaves no
        // empty entry and the next call tries again.
        it = drawn.emplace(artwork, artworkPNGBase64(recipe.width, recipe.height, recipe.draw)).first;
    }
    // The reference stays valid after the lock is released: a map does not move its entries on
    // insertion, and none is erased or altered here.
    return it->second;
}

}  // namespace qrn
