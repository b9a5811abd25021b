// The smallest program of the kind ours are, for the start-up benchmark: one frame of text drawn by
// cairo and pango at a phone screen's pixels (320 x 568 points at scale 2), then "first frame" on
// standard output. With a path it writes the frame there as a PNG file; without one it shows the
// frame once in an SDL2 window through SDL's software renderer, as the desktop host does.
//   first_frame_peer [PNG-PATH]
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>

namespace {

constexpr int Width = 320;
constexpr int Height = 568;
constexpr int Scale = 2;

cairo_surface_t* drawFrame() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width * Scale, Height * Scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, Scale, Scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Nimbus Sans 17px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, (Width - 40) * PANGO_SCALE);
    pango_layout_set_text(layout, "Appliances\nNothing to show yet: add an appliance to watch its systems.", -1);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, 20, 40);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

int writePNG(const char* path) {
    cairo_surface_t* frame = drawFrame();
    bool ok = cairo_surface_write_to_png(frame, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(frame);
    if (!ok) return 1;
    std::puts("first frame");
    return 0;
}

int showWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow("first frame", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, Width,
                                          Height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 1;
    cairo_surface_t* frame = drawFrame();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Width * Scale, Height * Scale);
    SDL_UpdateTexture(texture, nullptr, cairo_image_surface_get_data(frame), cairo_image_surface_get_stride(frame));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    std::puts("first frame");
    std::fflush(stdout);
    SDL_DestroyTexture(texture);
    cairo_surface_destroy(frame);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return argc > 1 ? writePNG(argv[1]) : showWindow(); }
