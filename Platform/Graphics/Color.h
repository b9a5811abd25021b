#pragma once
// Colours: red, green, blue and alpha in 0..1 (device RGB, not premultiplied), or a pattern
// that tiles an image (the platform's pattern colours, such as a dotted separator's background).

#include <cstdint>
#include <memory>
#include <string>

namespace gfx {

class Image;

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    // Set for a pattern colour; the components are then unused, except alpha, which scales the tiles.
    std::shared_ptr<const Image> pattern;

    Color() = default;
    Color(double r, double g, double b, double a = 1.0) : red(r), green(g), blue(b), alpha(a) {}

    // A grey: red = green = blue = white.
    static Color withWhite(double white, double alpha = 1.0) { return Color(white, white, white, alpha); }
    // From 0xRRGGBB (the bits above 24 are ignored).
    static Color rgb(std::uint32_t rrggbb, double alpha = 1.0);
    static Color patternImage(std::shared_ptr<const Image> image);

    static Color clearColor() { return Color(0, 0, 0, 0); }
    static Color blackColor() { return withWhite(0); }
    static Color whiteColor() { return withWhite(1); }
    static Color darkGrayColor() { return withWhite(1.0 / 3.0); }
    static Color grayColor() { return withWhite(0.5); }
    static Color lightGrayColor() { return withWhite(2.0 / 3.0); }
    static Color redColor() { return Color(1, 0, 0); }
    static Color greenColor() { return Color(0, 1, 0); }
    static Color blueColor() { return Color(0, 0, 1); }
    static Color cyanColor() { return Color(0, 1, 1); }
    static Color yellowColor() { return Color(1, 1, 0); }
    static Color magentaColor() { return Color(1, 0, 1); }
    static Color orangeColor() { return Color(1, 0.5, 0); }
    static Color purpleColor() { return Color(0.5, 0, 0.5); }
    static Color brownColor() { return Color(0.6, 0.4, 0.2); }

    Color withAlpha(double a) const;
    bool isPattern() const { return pattern != nullptr; }
    // Fully transparent (a pattern counts as visible).
    bool isClear() const { return !pattern && alpha <= 0; }

    // "rgba(1, 0.5, 0, 1)", or "pattern".
    std::string description() const;

    friend bool operator==(const Color& x, const Color& y) {
        return x.red == y.red && x.green == y.green && x.blue == y.blue && x.alpha == y.alpha && x.pattern == y.pattern;
    }
};

}  // namespace gfx
