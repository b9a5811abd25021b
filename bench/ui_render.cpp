// Rendering a list screen: a 320 x 568 window at scale 2 holding 200 rows (a coloured view with a
// label each; the rows below the screen stay in the tree, as in a real list), drawn to an image
// through the window rendering that snapshots use. Beside it, in the same run, the same number of
// cairo fills and pango text calls made directly on a cairo image surface of the same size. Prints
// the medians of several repetitions and the ratio of the two.
//
// The renderer skips the layers that lie wholly off screen, while the direct loop makes every one
// of its calls; the last line compares against direct calls for the on-screen rows only.
//
//   ui_render [repetitions, default 30] [PNG path for the rendered screen]

#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rows = 200;
constexpr double RowHeight = 44;
constexpr double Width = 320;
constexpr double Height = 568;
constexpr double Scale = 2;
constexpr double TextInset = 15;

std::string rowText(int row) { return base::format("Row %d: appliance demo-%d, 3 feeds", row + 1, row + 1); }

gfx::Color rowColor(int row) { return row % 2 == 0 ? gfx::Color::rgb(0xF4F6F8) : gfx::Color::rgb(0xE3E8EE); }

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

ui::WindowPtr makeListWindow() {
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, Width, Height});
    window->setBackgroundColor(gfx::Color::withWhite(1));
    for (int i = 0; i < Rows; ++i) {
        auto row = std::make_shared<ui::View>(gfx::Rect{0, i * RowHeight, Width, RowHeight});
        row->setBackgroundColor(rowColor(i));
        auto label = std::make_shared<ui::Label>(gfx::Rect{TextInset, 0, Width - 2 * TextInset, RowHeight});
        label->setText(rowText(i));
        row->addSubview(label);
        window->addSubview(row);
    }
    window->makeKeyAndVisible();
    return window;
}

// The same drawing by hand: a fill and a text per row, the text vertically centred as a label
// centres it; `rows` of them, from the top.
double drawDirectly(int rows, const std::vector<std::string>& texts, const PangoFontDescription* font) {
    auto start = Clock::now();
    int pw = static_cast<int>(Width * Scale);
    int ph = static_cast<int>(Height * Scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, Scale, Scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    for (int i = 0; i < rows; ++i) {
        gfx::Color c = rowColor(i);
        cairo_set_source_rgb(cr, c.red, c.green, c.blue);
        cairo_rectangle(cr, 0, i * RowHeight, Width, RowHeight);
        cairo_fill(cr);
        pango_layout_set_text(layout, texts[i].c_str(), -1);
        int w = 0;
        int h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, TextInset, i * RowHeight + (RowHeight - h) / 2);
        pango_cairo_show_layout(cr, layout);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    volatile unsigned char first = cairo_image_surface_get_data(surface)[0];
    (void)first;
    cairo_surface_destroy(surface);
    return millisecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    host::HeadlessHost host;  // a 320 x 568 phone at scale 2
    auto screen = ui::Screen::mainScreen();
    if (screen->bounds().size.width != Width || screen->bounds().size.height != Height || screen->scale() != Scale) {
        std::fprintf(stderr, "unexpected screen %gx%g @%gx\n", screen->bounds().size.width,
                     screen->bounds().size.height, screen->scale());
        return 1;
    }
    auto window = makeListWindow();
    std::vector<std::string> texts;
    for (int i = 0; i < Rows; ++i) texts.push_back(rowText(i));
    gfx::FontPtr font = gfx::Font::systemFont(17);
    int onScreen = static_cast<int>((Height + RowHeight - 1) / RowHeight);

    // One round of each first: fonts load, caches fill.
    if (!host.snapshot()) {
        std::fprintf(stderr, "no snapshot\n");
        return 1;
    }
    drawDirectly(Rows, texts, font->pangoDescription());

    std::vector<double> rendered;
    std::vector<double> direct;
    std::vector<double> directOnScreen;
    for (int r = 0; r < repetitions; ++r) {
        auto start = Clock::now();
        gfx::ImagePtr image = host.snapshot();
        rendered.push_back(millisecondsSince(start));
        if (!image) return 1;
        direct.push_back(drawDirectly(Rows, texts, font->pangoDescription()));
        directOnScreen.push_back(drawDirectly(onScreen, texts, font->pangoDescription()));
    }

    if (argc > 2 && !host.writeSnapshot(argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    double ui = median(rendered);
    double raw = median(direct);
    double rawVisible = median(directOnScreen);
    std::printf("ui_render: %d rows, %gx%g @%gx, %d repetitions\n", Rows, Width, Height, Scale, repetitions);
    std::printf("window render to image: median %.3f ms\n", ui);
    std::printf("direct cairo fill + pango text, %d rows: median %.3f ms\n", Rows, raw);
    std::printf("ratio (window render / direct): %.2fx (aim <= 1.5x)\n", ui / raw);
    std::printf("direct, on-screen rows only (%d): median %.3f ms; ratio %.2fx\n", onScreen, rawVisible,
                ui / rawVisible);
    return 0;
}
