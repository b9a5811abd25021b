/*
 * Builds colours from packed hex numbers or tiled images and formats them as text; each result is
 * a new value, so withAlpha leaves the original unchanged.
 */
#include "Platform/Graphics/Color.h"

#include <cstdio>

namespace gfx {

// 0xFF8000 gives red 1, green 128/255 and blue 0.
Color Color::rgb(std::uint32_t rrggbb, double alpha) {
    return Color(((rrggbb >> 16) & 0xFF) / 255.0, ((rrggbb >> 8) & 0xFF) / 255.0, (rrggbb & 0xFF) / 255.0, alpha);
}

Color Color::patternImage(std::shared_ptr<const Image> image) {
    Color c(0, 0, 0, 1);
    c.pattern = std::move(image);
    return c;
}

Color Color::withAlpha(double a) const {
    Color c = *this;
    c.alpha = a;
    return c;
}

std::string Color::description() const {
    if (pattern) return "pattern";
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "rgba(%g, %g, %g, %g)", red, green, blue, alpha);
    return buffer;
}

}  // namespace gfx
