#include "Platform/Graphics/detail/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

// The process's mapped address space in pages (the first number of /proc/self/statm).
long mappedPages() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages;
}

// Small and large surfaces alike start zeroed, take cairo's stride and can be drawn on; a large
// one's own mapping goes with it.
TEST(PixelBuffer, SurfacesStartZeroedAndGiveTheirPixelsBack) {
    struct Case {
        cairo_format_t format;
        int width, height;
    } cases[] = {{CAIRO_FORMAT_ARGB32, 16, 9},
                 {CAIRO_FORMAT_RGB24, 640, 1136},
                 {CAIRO_FORMAT_ARGB32, 1536, 2048},
                 {CAIRO_FORMAT_A8, 3000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        cairo_surface_t* surface = gfx::detail::newImageSurface(c.format, c.width, c.height);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(surface), c.width);
        EXPECT_EQ(cairo_image_surface_get_height(surface), c.height);
        const int stride = cairo_image_surface_get_stride(surface);
        EXPECT_EQ(stride, cairo_format_stride_for_width(c.format, c.width));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const std::size_t bytes = static_cast<std::size_t>(stride) * c.height;
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < bytes; i += 97) nonzero += data[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        EXPECT_EQ(data[bytes - 1], 0);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        EXPECT_NE(data[bytes - 1], 0);
        cairo_surface_destroy(surface);
    }
    const long before = mappedPages();
    for (int round = 0; round < 64; ++round) {
        cairo_surface_destroy(gfx::detail::newImageSurface(CAIRO_FORMAT_ARGB32, 1024, 1024));
    }
    // 64 surfaces of 4 MB kept would be 65536 pages.
    EXPECT_LT(mappedPages() - before, 4096);
}

}  // namespace
