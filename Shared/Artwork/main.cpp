// Draws the console app's pictures into its bundle folder at build time: the six first-run intro
// pages "ts1" to "ts6", the logo of the passcode screen, the settings row's arrow and the tab icon;
// the inventory lists' status pictures, swipe glyphs, group colour tags and no-data picture.
// Usage: vko_artwork OUTPUT_FOLDER
//
// The intro pages are square: the overlay fills the screen with them, so what matters sits in the
// middle 56% of each side, which every screen shape and orientation shows whole.
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Navy to Yellow have the values of the app's palette: 0x133C5B is 19, 60, 91, the same as
// tarnoBlue(). They are separate copies, so a palette change has to be repeated here for pictures
// and screens to match.
const gfx::Color Navy = gfx::Color::rgb(0x133C5B);
const gfx::Color Blue = gfx::Color::rgb(0x009EEB);
const gfx::Color LightBlue = gfx::Color::rgb(0x71C7F4);
const gfx::Color Green = gfx::Color::rgb(0x50B048);
const gfx::Color Red = gfx::Color::rgb(0xE32226);
const gfx::Color Yellow = gfx::Color::rgb(0xFFC81D);
const gfx::Color White = gfx::Color::whiteColor();
const gfx::Color Mist = gfx::Color::withWhite(1, 0.14);

constexpr double Side = 1024;
// The part of a page every screen shows: a square of 576 in the middle.
constexpr double Safe = 576;
// (1024 - 576) / 2 is 224. Pages are square, so this also serves as the left edge of the safe
// part, and the drawing code uses it for x and y alike.
constexpr double SafeTop = (Side - Safe) / 2;

// Answers false when the context yields no image or the stream has failed. The folder must exist
// beforehand, because an ofstream creates files but no directories.
bool writePNG(const gfx::Context& context, const std::string& path) {
    auto image = context.makeImage();
    if (!image) return false;
    auto data = image->pngData();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Centred in the part of a page every screen shows, on at most `lines` lines: a text that would
// need more is set smaller until it fits, so no screen cuts a word off.
void text(gfx::Context& c, const std::string& s, double y, double size, gfx::Color color, int lines) {
    constexpr double Margin = 24;
    const double width = Safe - 2 * Margin;
    gfx::TextStyle style;
    style.color = color;
    style.alignment = gfx::TextAlignment::Center;
    // Each round measures both one line and the wrapped text again, since both change with the
    // size. A title asked for at 46 on one line tries 46, 45, 44 and so on until it no longer
    // wraps. The 0.5 absorbs rounding, and the floor of 12 ends the loop for a text that never
    // fits, which is then drawn at that size regardless.
    for (;; size -= 1) {
        style.font = gfx::Font::named("Avenir Book", size);
        double line = gfx::boundingSizeOfText("X", style, {width, 0}).height;
        double needed = gfx::boundingSizeOfText(s, style, {width, 0}).height;
        if (needed <= line * lines + 0.5 || size <= 12) {
            c.drawText(s, gfx::Rect(SafeTop + Margin, y, width, line * lines + 1), style);
            return;
        }
    }
}

void roundRect(gfx::Context& c, const gfx::Rect& r, double radius, gfx::Color color) {
    c.setFillColor(color);
    c.fill(gfx::Path::roundedRect(r, radius));
}

void dot(gfx::Context& c, double x, double y, double radius, gfx::Color color) {
    c.setFillColor(color);
    c.fillEllipseInRect({x - radius, y - radius, 2 * radius, 2 * radius});
}

// A rack appliance: three units with their status lights.
void appliance(gfx::Context& c, double x, double y, double width) {
    // Everything scales from the width, so one routine serves both a page and the logo. Three
    // units of 0.22 and two gaps of 0.04 make the height 0.74 of the width: 192.4 for 260, about
    // 47.4 for 64.
    double unit = width * 0.22;
    for (int i = 0; i < 3; ++i) {
        double top = y + i * (unit + width * 0.04);
        roundRect(c, {x, top, width, unit}, unit * 0.18, i == 1 ? LightBlue : White);
        dot(c, x + width * 0.1, top + unit / 2, unit * 0.14, i == 2 ? Yellow : Green);
        c.setFillColor(Navy);
        for (int k = 0; k < 4; ++k)
            c.fillRect({x + width * (0.45 + 0.11 * k), top + unit * 0.3, width * 0.05, unit * 0.4});
    }
}

void background(gfx::Context& c) {
    c.setFillColor(Navy);
    c.fillRect({0, 0, Side, Side});
    // Mist is white at 14 percent, so it needs the navy beneath it to tint. The radius, 576 * 0.62
    // or about 357, takes the disc past the safe square but keeps it inside the page.
    dot(c, Side / 2, Side / 2, Safe * 0.62, Mist);
}

void page1(gfx::Context& c) {
    background(c);
    appliance(c, Side / 2 - 130, SafeTop + 70, 260);
    // Each page sets its title 360 below SafeTop and its subtitle 430 below, with the drawing
    // above them, so the captions hold their place from page to page.
    text(c, "Welcome to myVKO", SafeTop + 360, 46, White, 1);
    text(c, "Your VKO appliances, wherever you are", SafeTop + 430, 28, LightBlue, 2);
}

void listRow(gfx::Context& c, double y, const std::string& name, gfx::Color status) {
    roundRect(c, {SafeTop + 20, y, Safe - 40, 78}, 12, White);
    gfx::TextStyle style;
    style.font = gfx::Font::named("Avenir Book", 30);
    style.color = Navy;
    c.drawText(name, gfx::Rect(SafeTop + 50, y + 20, 300, 40), style);
    dot(c, SafeTop + Safe - 70, y + 39, 14, status);
}

void page2(gfx::Context& c) {
    background(c);
    listRow(c, SafeTop + 50, "Demo VKO", Green);
    listRow(c, SafeTop + 145, "Lab console", Green);
    listRow(c, SafeTop + 240, "Data centre", Red);
    text(c, "All your appliances", SafeTop + 360, 46, White, 1);
    text(c, "Pull the list down to refresh every one", SafeTop + 430, 28, LightBlue, 2);
}

void page3(gfx::Context& c) {
    background(c);
    double y = SafeTop + 130;
    // The row spans x 244 to 780 and is painted first, because the buttons cover its right end:
    // 560 to 670, then 670 to 780. The outer button repeats the row's radius of 12 so that their
    // right corners coincide.
    roundRect(c, {SafeTop + 20, y, Safe - 40, 110}, 12, White);
    roundRect(c, {SafeTop + Safe - 240, y, 110, 110}, 0, gfx::Color::lightGrayColor());
    roundRect(c, {SafeTop + Safe - 130, y, 110, 110}, 12, Red);
    gfx::TextStyle style;
    style.font = gfx::Font::named("Avenir Book", 26);
    style.color = White;
    style.alignment = gfx::TextAlignment::Center;
    c.drawText("Edit", gfx::Rect(SafeTop + Safe - 240, y + 38, 110, 40), style);
    c.drawText("Delete", gfx::Rect(SafeTop + Safe - 130, y + 38, 110, 40), style);
    style.alignment = gfx::TextAlignment::Left;
    style.color = Navy;
    style.font = gfx::Font::named("Avenir Book", 30);
    c.drawText("Demo VKO", gfx::Rect(SafeTop + 50, y + 36, 220, 40), style);
    c.setStrokeColor(LightBlue);
    c.setLineWidth(8);
    c.beginPath();
    c.moveTo(SafeTop + Safe - 60, y + 170);
    c.addLineTo(SafeTop + Safe - 300, y + 170);
    c.strokePath();
    c.beginPath();
    c.moveTo(SafeTop + Safe - 270, y + 145);
    c.addLineTo(SafeTop + Safe - 300, y + 170);
    c.addLineTo(SafeTop + Safe - 270, y + 195);
    c.strokePath();
    text(c, "Swipe a row", SafeTop + 360, 46, White, 1);
    text(c, "to edit or delete an appliance", SafeTop + 430, 28, LightBlue, 2);
}

void page4(gfx::Context& c) {
    background(c);
    gfx::Point centre{Side / 2, SafeTop + 170};
    double radius = 140;
    const double shares[] = {0.62, 0.24, 0.14};
    const gfx::Color colours[] = {Green, Yellow, Red};
    // The first slice starts at the top, and each later one starts where the last ended. The
    // shares have to add up to 1 for the pie to close, as 0.62, 0.24 and 0.14 do; the first runs
    // from -0.5 pi to 0.74 pi.
    double start = -M_PI / 2;
    for (int i = 0; i < 3; ++i) {
        double end = start + shares[i] * 2 * M_PI;
        c.setFillColor(colours[i]);
        c.beginPath();
        c.moveTo(centre.x, centre.y);
        c.addArc(centre.x, centre.y, radius, start, end, false);
        c.closePath();
        c.fillPath();
        start = end;
    }
    // Painted after the slices, as it covers the inner half of their radius to turn the pie into a
    // ring.
    dot(c, centre.x, centre.y, radius * 0.5, Navy);
    text(c, "The dashboard", SafeTop + 360, 46, White, 1);
    text(c, "Systems, partitions and events at a glance", SafeTop + 430, 28, LightBlue, 2);
}

void page5(gfx::Context& c) {
    background(c);
    roundRect(c, {Side / 2 - 110, SafeTop + 40, 220, 80}, 12, White);
    c.setStrokeColor(LightBlue);
    c.setLineWidth(6);
    // The lines fan out from (512, 344), the middle of the Server box's lower edge, to boxes
    // starting at x 294, 454 and 614. The stroke settings made before the loop last through it
    // because roundRect changes only the fill colour.
    for (int i = 0; i < 3; ++i) {
        double x = SafeTop + 70 + i * 160;
        c.beginPath();
        c.moveTo(Side / 2, SafeTop + 120);
        c.addLineTo(x + 60, SafeTop + 200);
        c.strokePath();
        roundRect(c, {x, SafeTop + 200, 120, 70}, 10, i == 1 ? LightBlue : Blue);
    }
    gfx::TextStyle style;
    style.font = gfx::Font::named("Avenir Book", 26);
    style.color = Navy;
    style.alignment = gfx::TextAlignment::Center;
    c.drawText("Server", gfx::Rect(Side / 2 - 110, SafeTop + 62, 220, 40), style);
    text(c, "Down to every partition", SafeTop + 360, 46, White, 1);
    text(c, "Open an appliance for its systems and servers", SafeTop + 430, 28, LightBlue, 2);
}

void page6(gfx::Context& c) {
    background(c);
    double w = 150, h = 260;
    double x = Side / 2 - w / 2, y = SafeTop + 20;
    // Moving the origin to the phone's centre, turning and moving back makes the turn of -0.25
    // radians, about 14 degrees, pivot on (512, 374) and not on the page's corner. The state is
    // restored before the arcs and captions so that they stay upright.
    c.saveGState();
    c.translateCTM(Side / 2, y + h / 2);
    c.rotateCTM(-0.25);
    c.translateCTM(-Side / 2, -(y + h / 2));
    roundRect(c, {x, y, w, h}, 24, White);
    roundRect(c, {x + 12, y + 30, w - 24, h - 70}, 6, Blue);
    dot(c, Side / 2, y + h - 20, 10, Navy);
    c.restoreGState();
    c.setStrokeColor(LightBlue);
    c.setLineWidth(7);
    for (int side : {-1, 1}) {
        for (int k = 1; k <= 2; ++k) {
            c.beginPath();
            double r = 110 + k * 40;
            // Each arc reaches 0.35 radians, about 20 degrees, to both sides of this angle: pi for
            // the left pair, 0 for the right, with radii of 150 and 190.
            double mid = side < 0 ? M_PI : 0;
            c.addArc(Side / 2, y + h / 2, r, mid - 0.35, mid + 0.35, false);
            c.strokePath();
        }
    }
    text(c, "Shake to give feedback", SafeTop + 360, 46, White, 1);
    text(c, "Tell us what works and what does not", SafeTop + 430, 28, LightBlue, 2);
}

void logo(gfx::Context& c) {
    appliance(c, 0, 6, 64);
    gfx::TextStyle style;
    style.font = gfx::Font::named("Avenir Book", 38);
    style.color = Navy;
    // Measured so that "VKO" starts 4 after "my" whatever its width. The second box starts at 80 +
    // my and is 220 - 80 - my wide, so it ends exactly at the picture's right edge.
    double my = gfx::sizeOfText("my", style.font).width;
    c.drawText("my", gfx::Rect(76, 8, my + 2, 50), style);
    style.color = Blue;
    c.drawText("VKO", gfx::Rect(76 + my + 4, 8, 220 - 80 - my, 50), style);
}

void arrow(gfx::Context& c) {
    c.setStrokeColor(gfx::Color::withWhite(0.7));
    c.setLineWidth(2);
    c.setLineCap(gfx::LineCap::Round);
    c.beginPath();
    c.moveTo(2, 2);
    c.addLineTo(7, 7.5);
    c.addLineTo(2, 13);
    c.strokePath();
}

void tabIcon(gfx::Context& c) {
    c.setFillColor(gfx::Color::blackColor());
    for (int i = 0; i < 3; ++i) c.fill(gfx::Path::roundedRect({2, 3 + i * 7.0, 21, 5}, 1.5));
}

void dashboardTabIcon(gfx::Context& c) {
    c.setFillColor(gfx::Color::blackColor());
    // A pie with one slice pulled out.
    gfx::Path pie;
    // The pie stops at 4.7 radians, leaving a gap of about 1.58 up to the full turn. The slice,
    // 4.85 to 6.15, sits in the middle of that gap, and its tip is shifted 2 right and 2 up to set
    // it apart.
    pie.moveTo({12, 13});
    pie.addArc({12, 13}, 10, 0, 4.7, true);
    pie.close();
    c.fill(pie);
    gfx::Path slice;
    slice.moveTo({14, 11});
    slice.addArc({14, 11}, 10, 4.85, 6.15, true);
    slice.close();
    c.fill(slice);
}

// ---- The inventory lists' pictures ----

// A managed system's status: a red disc with a bar (bad state), an amber disc with a dot (LED on),
// or both halves.
void statusDisc(gfx::Context& c, bool state, bool led) {
    const gfx::Color amber = gfx::Color::rgb(0xF39C12);
    if (state && led) {
        // Amber fills the whole disc first and the red half, closed along the vertical diameter,
        // goes over it; the other order would hide the red.
        dot(c, 12, 12, 11, amber);
        c.setFillColor(Red);
        gfx::Path half;
        half.moveTo({12, 1});
        half.addArc({12, 12}, 11, -M_PI / 2, M_PI / 2, true);
        half.close();
        c.fill(half);
    } else {
        dot(c, 12, 12, 11, state ? Red : amber);
    }
    c.setFillColor(White);
    // The same white mark goes on all three variants, last so that no disc covers it: a bar from y
    // 5 to 14 and a square from 16 to 19, centred on x 12.
    c.fillRect({10.5, 5, 3, 9});
    c.fillRect({10.5, 16, 3, 3});
}
void msStateError(gfx::Context& c) { statusDisc(c, true, false); }
void msLedError(gfx::Context& c) { statusDisc(c, false, true); }
void msBothError(gfx::Context& c) { statusDisc(c, true, true); }

void checkGlyph(gfx::Context& c) {
    c.setStrokeColor(White);
    c.setLineWidth(3);
    c.setLineCap(gfx::LineCap::Round);
    c.beginPath();
    c.moveTo(6, 15);
    c.addLineTo(12, 21);
    c.addLineTo(24, 8);
    c.strokePath();
}

void favGlyph(gfx::Context& c) {
    gfx::Path star;
    // Ten corners 36 degrees apart alternate between radius 12 and 5, starting with the tip at
    // (15, 4). The centre is at y 16, not 15, because the star reaches 12 up but only about 9.7
    // down.
    for (int i = 0; i < 10; ++i) {
        double radius = i % 2 == 0 ? 12 : 5;
        double angle = -M_PI / 2 + i * M_PI / 5;
        double x = 15 + radius * std::cos(angle);
        double y = 16 + radius * std::sin(angle);
        if (i == 0) {
            star.moveTo({x, y});
        } else {
            star.lineTo({x, y});
        }
    }
    star.close();
    c.setFillColor(White);
    c.fill(star);
}

// The colour is a template argument so that each tag is a plain function taking just the context,
// which is what Picture::draw can point to.
template <unsigned RGB>
void groupTag(gfx::Context& c) {
    roundRect(c, {0, 0, 8, 51}, 3, gfx::Color::rgb(RGB));
}

// An empty tray under a cloud: nothing to show.
void noData(gfx::Context& c) {
    const gfx::Color grey = gfx::Color::withWhite(0.78);
    dot(c, 30, 28, 14, grey);
    dot(c, 46, 22, 18, grey);
    dot(c, 60, 30, 12, grey);
    // Fills the space between the outer discs down to y 42, where both end (28 + 14 and 30 + 12),
    // to give the cloud a flat base.
    c.fillRect({30, 28, 30, 14});
    c.setStrokeColor(grey);
    c.setLineWidth(4);
    c.setLineCap(gfx::LineCap::Round);
    c.beginPath();
    c.moveTo(12, 56);
    c.addLineTo(22, 72);
    c.addLineTo(58, 72);
    c.addLineTo(68, 56);
    c.strokePath();
}

struct Picture {
    const char* file;
    gfx::Size size;
    // Pixels per point: the logo's 220 by 64 becomes 440 by 128. A file name with @2x has to go
    // with a scale of 2.
    double scale;
    // Set for the intro pages alone, whose background covers the full canvas; the other pictures
    // leave areas unpainted that have to stay transparent.
    bool opaque;
    void (*draw)(gfx::Context&);
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Picture pictures[] = {
        {"ts1.png", {Side, Side}, 1, true, page1},
        {"ts2.png", {Side, Side}, 1, true, page2},
        {"ts3.png", {Side, Side}, 1, true, page3},
        {"ts4.png", {Side, Side}, 1, true, page4},
        {"ts5.png", {Side, Side}, 1, true, page5},
        {"ts6.png", {Side, Side}, 1, true, page6},
        {"logo@2x.png", {220, 64}, 2, false, logo},
        {"arrow@2x.png", {9, 15}, 2, false, arrow},
        {"tab-vkos@2x.png", {25, 25}, 2, false, tabIcon},
        {"tab-dashboard@2x.png", {25, 25}, 2, false, dashboardTabIcon},
        // The inventory lists.
        {"ms_stateerror@2x.png", {24, 24}, 2, false, msStateError},
        {"ms_lederror@2x.png", {24, 24}, 2, false, msLedError},
        {"ms_botherror@2x.png", {24, 24}, 2, false, msBothError},
        {"check@2x.png", {30, 30}, 2, false, checkGlyph},
        {"fav@2x.png", {30, 30}, 2, false, favGlyph},
        {"rg_cyan@2x.png", {8, 51}, 2, false, groupTag<0x00BCD4>},
        {"rg_green@2x.png", {8, 51}, 2, false, groupTag<0x50B048>},
        {"rg_red@2x.png", {8, 51}, 2, false, groupTag<0xE32226>},
        {"rg_purple@2x.png", {8, 51}, 2, false, groupTag<0x8E44AD>},
        {"rg_blue@2x.png", {8, 51}, 2, false, groupTag<0x4274B9>},
        {"rg_grey@2x.png", {8, 51}, 2, false, groupTag<0x919191>},
        {"rg_yellow@2x.png", {8, 51}, 2, false, groupTag<0xFFC81D>},
        {"rg_orange@2x.png", {8, 51}, 2, false, groupTag<0xF39C12>},
        {"rg_pink@2x.png", {8, 51}, 2, false, groupTag<0xE91E8C>},
        {"nodata@2x.png", {80, 80}, 2, false, noData},
    };
    for (const auto& picture : pictures) {
        // A new context for each picture keeps the colours, line widths and caps of one draw
        // function from carrying over into the next.
        auto context = gfx::Context::makeBitmap(picture.size, picture.scale, picture.opaque);
        picture.draw(*context);
        std::string path = folder + "/" + picture.file;
        // The first failure ends the run with status 1 and leaves the pictures already written in
        // place; a wrong argument count gives 2.
        if (!writePNG(*context, path)) {
            std::fprintf(stderr, "vko_artwork: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
