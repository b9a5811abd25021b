#pragma once
// Bitmap images: premultiplied ARGB pixels in a cairo image surface (RGB without alpha for
// opaque ones), a scale (pixels per point) and optional cap insets for stretching. Always upright.
// PNG and JPEG in and out.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

class Image;
using ImagePtr = std::shared_ptr<Image>;

// The scale that a scale of 0 stands for in image contexts and resizing: the main screen's, which
// the UI layer sets from its screen (1 until then).
void setMainScreenScale(double scale);
double mainScreenScale();

class Image final : public base::Object {
    // Only its makers build one: each checks the size, surface or bytes first, and answers none when they fail.
    struct Private {
        explicit Private() = default;
    };

public:
    Image(Private, cairo_surface_t* surface, double scale);
    Image(Private, std::vector<std::uint8_t> png, int pixelWidth, int pixelHeight, bool opaque, double scale);
    // A transparent image of that many pixels; none for a size that is empty or too large.
    static ImagePtr make(int pixelWidth, int pixelHeight, double scale = 1.0);
    // Adopts a reference to an ARGB32 or RGB24 image surface (others, and surfaces set up to draw
    // at a device scale, are copied). The image's pixels must not be drawn into afterwards.
    static ImagePtr withSurface(cairo_surface_t* surface, double scale = 1.0);
    // PNG or JPEG data, told apart by their signatures; none for anything else, damaged data, or a
    // picture whose header claims more pixels than the decoding budget (checked before decoding).
    static ImagePtr fromData(std::span<const std::uint8_t> data, double scale = 1.0);
    static ImagePtr fromData(std::string_view data, double scale = 1.0);
    static ImagePtr fromFile(const std::string& path, double scale = 1.0);
    // The program's own pictures (its bundle's): a plain 8-bit RGB or RGBA PNG is decoded only when
    // its pixels are first used, since most of a screen's pictures are not drawn in its first frame
    // (pages off screen). Its size and opacity come from the header; should the rest turn out
    // damaged, it draws as clear pixels. Other files are read as fromFile reads them.
    static ImagePtr fromFileDecodedOnUse(const std::string& path, double scale = 1.0);
    // Starts decoding such a picture on a worker thread, for a screen that knows it will show it
    // soon: its first use then finds the pixels ready, or waits for the decoding under way.
    static void decodeAhead(const ImagePtr& image);
    // The images drawn over each other, in order, each stretched to the first one's size, on an
    // opaque canvas of the first one's size and scale; none for an empty list.
    static ImagePtr merged(const std::vector<ImagePtr>& images);

    // Process-wide: the most pixels a decoded picture may have. Pictures come from outside (the
    // camera roll, avatars, cached themes), and a few kilobytes can claim a surface of hundreds of
    // megabytes. A budget below 1 goes back to the default.
    static constexpr long DefaultMaximumDecodedPixels = 40'000'000;
    static void setMaximumDecodedPixels(long pixels);
    static long maximumDecodedPixels();

    ~Image() override;

    // Size in points: pixels divided by the scale.
    Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    cairo_surface_t* surface() const { return pixels(); }
    // Without alpha: every pixel is opaque.
    bool isOpaque() const;
    // The same pixels with another scale.
    ImagePtr withScale(double scale) const;

    // Stretching: the caps keep their size and the middle stretches when the image is drawn into
    // a rectangle (in points).
    const EdgeInsets& capInsets() const { return capInsets_; }
    ImagePtr resizableImage(EdgeInsets capInsets) const;
    // The older form: a left and a top cap; the stretched middle is one point wide (or high), and a
    // cap of 0 stretches that direction as a whole.
    ImagePtr stretchableImage(double leftCapWidth, double topCapHeight) const;

    std::vector<std::uint8_t> pngData() const;
    // PNG for a picture to look at rather than keep or send (a snapshot of the screen): the same
    // pixels, written about three times faster, in a file 5 to 20% larger.
    std::vector<std::uint8_t> quickPNGData() const;
    // JPEG at quality 0 (smallest) to 1 (best); transparent parts come out black.
    std::vector<std::uint8_t> jpegData(double quality) const;

    // The image turned by the angle (radians, clockwise on screen for positive angles) about the
    // centre of a canvas of the image's size, or of its swapped size when swapSides is set (a
    // landscape interface); the canvas has the image's scale.
    ImagePtr rotatedByRadians(double radians, bool opaque, bool swapSides = false) const;
    // The image stretched into a new one of that size in points (scale 0: the main screen's).
    ImagePtr resized(Size size, double scale = 0, bool opaque = false) const;

    // The un-premultiplied colour of one pixel; clear outside the image.
    Color colorAt(int x, int y) const;

    std::string description() const override;

private:
    friend class Context;
    // Takes a private copy of pixels shared with a context that is about to draw into them.
    void detachPixels();
    // The surface, decoded first for an image made with fromFileDecodedOnUse.
    cairo_surface_t* pixels() const;

    mutable cairo_surface_t* surface_;
    // The PNG until it is decoded.
    mutable std::vector<std::uint8_t> png_;
    mutable std::once_flag decoded_;
    int pixelWidth_;
    int pixelHeight_;
    bool opaque_;
    double scale_;
    EdgeInsets capInsets_;
};

}  // namespace gfx
