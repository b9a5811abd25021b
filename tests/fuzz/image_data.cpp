// Pictures from outside (the camera roll, a tester's avatar, a cached theme image): any bytes
// decode as PNG or JPEG within the pixel budget or are refused, and what decodes writes out as PNG
// and JPEG that decode again to the same size.
#include "Platform/Graphics/Image.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

// Smaller than the default, so that a header that claims a large picture is refused quickly
// instead of filling the run with big surfaces; the refusal is the same code either way.
constexpr long Budget = 1'000'000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gfx::Image::setMaximumDecodedPixels(Budget);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = gfx::Image::fromData(std::span<const std::uint8_t>(data, size));
    if (!image) return 0;
    long w = image->pixelWidth(), h = image->pixelHeight();
    if (w <= 0 || h <= 0 || w * h > Budget) std::abort();
    (void)image->colorAt(0, 0);
    (void)image->colorAt(static_cast<int>(w - 1), static_cast<int>(h - 1));
    for (const auto& written : {image->pngData(), image->jpegData(0.5)}) {
        auto again = gfx::Image::fromData(std::span<const std::uint8_t>(written));
        if (!again || again->pixelWidth() != w || again->pixelHeight() != h) std::abort();
    }
    return 0;
}
