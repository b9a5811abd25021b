// PNG out of cairo image surfaces for pictures that are looked at rather than kept or sent (the
// hosts' snapshots): every row takes the "up" filter and zlib works at level 3, which writes
// about three times faster than cairo's own writer (it tries every filter on every row) for files
// 5 to 20% larger. The pixels are cairo's writer's to the byte: straight (not premultiplied)
// RGBA, or RGB for opaque surfaces.

#include <cairo.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace gfx::detail {

namespace {

constexpr int CompressionLevel = 3;

void append(png_structp png, png_bytep bytes, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + length);
}

void flush(png_structp) {}

// One row of cairo words (alpha, red, green, blue from the high byte) as PNG bytes.
void convertRow(const std::uint32_t* words, int width, bool alpha, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t word = words[x];
        const std::uint32_t a = word >> 24, r = (word >> 16) & 0xff, g = (word >> 8) & 0xff, b = word & 0xff;
        if (!alpha) {
            out[0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(b);
            out += 3;
            continue;
        }
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
        } else {
            out[0] = static_cast<std::uint8_t>((r * 255 + a / 2) / a);
            out[1] = static_cast<std::uint8_t>((g * 255 + a / 2) / a);
            out[2] = static_cast<std::uint8_t>((b * 255 + a / 2) / a);
            out[3] = static_cast<std::uint8_t>(a);
        }
        out += 4;
    }
}

// Writes into `out` (made before the jump point, as nothing made after it would be destroyed on
// an error's jump); false on an error.
bool write(cairo_surface_t* surface, bool alpha, std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& row) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, CompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        convertRow(reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride), width,
                   alpha, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// None for surfaces of other formats, or on an error: the caller writes those the usual way.
std::vector<std::uint8_t> encodeQuickPNG(cairo_surface_t* surface) {
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int width = cairo_image_surface_get_width(surface);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || width <= 0 ||
        cairo_image_surface_get_height(surface) <= 0 || !cairo_image_surface_get_data(surface))
        return {};
    const bool alpha = format == CAIRO_FORMAT_ARGB32;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
    if (!write(surface, alpha, out, row)) out.clear();
    return out;
}

}  // namespace gfx::detail
