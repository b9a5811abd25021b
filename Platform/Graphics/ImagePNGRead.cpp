// Decoding of the program's own plain pictures (8-bit RGB or RGBA PNG) straight into a surface
// the caller made, so that a large one lands in pixels mapped for it. The pixels are cairo's
// reader's to the byte: RGB as opaque words, RGBA premultiplied with the same rounding, a tRNS
// colour as clear, no gamma applied.

#include <cairo.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace gfx::detail {

namespace {

struct Source {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->data.size() - source->offset < length) png_error(png, "truncated");
    std::memcpy(out, source->data.data() + source->offset, length);
    source->offset += length;
}

void ignoreWarning(png_structp, png_const_charp) {}

inline std::uint32_t premultiplied(std::uint32_t alpha, std::uint32_t colour) {
    std::uint32_t t = alpha * colour + 0x80;
    return (t + (t >> 8)) >> 8;
}

// A row of RGBA bytes, in place, as cairo words.
void toWords(std::uint8_t* row, int width, bool alpha) {
    for (int x = 0; x < width; ++x, row += 4) {
        std::uint32_t r = row[0], g = row[1], b = row[2], a = alpha ? row[3] : 0xff;
        std::uint32_t word = 0;
        if (a == 0xff) {
            word = 0xff000000u | (r << 16) | (g << 8) | b;
        } else if (a != 0) {
            word = (a << 24) | (premultiplied(a, r) << 16) | (premultiplied(a, g) << 8) | premultiplied(a, b);
        }
        std::memcpy(row, &word, sizeof word);
    }
}

// `rows` is made before the jump point: nothing made after it would be destroyed on an error's jump.
bool read(Source& source, cairo_surface_t* surface, std::vector<png_bytep>& rows) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readBytes);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    const bool clearColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool hasAlpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA || clearColour;
    if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height) || depth != 8 ||
        (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA) || hasAlpha != alpha) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (clearColour) png_set_tRNS_to_alpha(png);
    if (!hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    if (passes == 1) {
        for (int y = 0; y < height; ++y) {
            png_read_row(png, rows[static_cast<std::size_t>(y)], nullptr);
            toWords(rows[static_cast<std::size_t>(y)], width, alpha);
        }
    } else {
        png_read_image(png, rows.data());
        for (png_bytep row : rows) toWords(row, width, alpha);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

// Fills `surface` (RGB24 for an opaque picture, ARGB32 otherwise, of the picture's size) from the
// PNG; false when the PNG is damaged or not of that kind and size, the surface then half written.
bool decodePlainPNG(std::span<const std::uint8_t> data, cairo_surface_t* surface) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !cairo_image_surface_get_data(surface)) return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    cairo_surface_flush(surface);
    Source source{data};
    std::vector<png_bytep> rows(static_cast<std::size_t>(cairo_image_surface_get_height(surface)));
    bool done = read(source, surface, rows);
    cairo_surface_mark_dirty(surface);
    return done;
}

}  // namespace gfx::detail
