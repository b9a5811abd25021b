// JPEG in and out of cairo image surfaces with libjpeg-turbo, whose BGRX/BGRA pixel layouts are
// cairo's ARGB32 words on little-endian machines, so rows go through unconverted.

#include "Platform/Graphics/detail/PixelBuffer.h"

#include <cairo.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include <jpeglib.h>

namespace gfx::detail {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the row layouts assume little-endian words");

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void failed(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Damaged data produces warnings; they are not worth a line on the console.
void quiet(j_common_ptr, int) {}

constexpr JDIMENSION MaxSide = 32767;
constexpr double MaxPixels = 128.0 * 1024 * 1024;
// Each scan of a progressive picture is a pass over all of it, and an empty scan takes ten bytes:
// a small file of thousands would hold the decoder for seconds. Encoders write about ten.
constexpr int MaxScans = 100;

void limitScans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > MaxScans) failed(info);
}

}  // namespace

cairo_surface_t* decodeJPEG(std::span<const std::uint8_t> data, long maxPixels) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failed;
    errors.base.emit_message = quiet;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // The header's dimensions (its start of frame) are untrusted: refuse sizes over the budget
    // before allocating.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > MaxSide || info.image_height > MaxSide ||
        static_cast<double>(info.image_width) * info.image_height > MaxPixels ||
        std::uint64_t{info.image_width} * info.image_height > static_cast<std::uint64_t>(maxPixels)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    surface =
        newImageSurface(CAIRO_FORMAT_ARGB32, static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        jpeg_destroy_decompress(&info);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::vector<std::uint8_t> encodeJPEG(cairo_surface_t* surface, int quality) {
    std::vector<std::uint8_t> result;
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return result;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return result;
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failed;
    errors.base.emit_message = quiet;
    // The library fills the buffer through these; kept off the stack, they stay valid after a longjmp.
    struct Destination {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
    };
    auto destination = std::make_unique<Destination>();
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(destination->buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &destination->buffer, &destination->size);
    info.image_width = static_cast<JDIMENSION>(cairo_image_surface_get_width(surface));
    info.image_height = static_cast<JDIMENSION>(cairo_image_surface_get_height(surface));
    // Premultiplied pixels without their alpha: transparent parts come out black.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(pixels + static_cast<std::ptrdiff_t>(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    result.assign(destination->buffer, destination->buffer + destination->size);
    std::free(destination->buffer);
    return result;
}

}  // namespace gfx::detail
