/*
 * Makes, decodes, encodes and transforms bitmap images held in cairo image surfaces. Encoded data
 * passes a signature check, a header check and a decoder, then reaches withSurface, which shares
 * or copies the decoded surface. An Image starts either with its surface or with PNG bytes alone;
 * methods that read the pixels go through pixels(), which decodes such bytes once, whichever
 * thread asks first. withScale and resizableImage share the surface by reference, while merged,
 * resized and rotatedByRadians draw into a new bitmap context. The screen scale and decoding
 * budget are process-wide atomics.
 */
#include "Platform/Graphics/Image.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/detail/PixelBuffer.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace gfx {

namespace detail {
// JPEG codec (ImageJPEG.cpp); decoding refuses, from the header, a picture of more than `maxPixels`.
cairo_surface_t* decodeJPEG(std::span<const std::uint8_t> data, long maxPixels);
std::vector<std::uint8_t> encodeJPEG(cairo_surface_t* surface, int quality);
// Quick PNG (ImageQuickPNG.cpp); none for a surface it does not write.
std::vector<std::uint8_t> encodeQuickPNG(cairo_surface_t* surface);
// Plain PNG into a surface of its size and kind (ImagePNGRead.cpp); false when it does not fit.
bool decodePlainPNG(std::span<const std::uint8_t> data, cairo_surface_t* surface);
}  // namespace detail

namespace {

std::atomic<double> screenScale{1.0};

// A fixed ceiling that holds even when the decoding budget is set higher: 11585 x 11585 pixels fit
// under it, 11586 x 11586 do not.
constexpr double MaxImagePixels = 128.0 * 1024 * 1024;

std::atomic<long> decodedPixelsBudget{Image::DefaultMaximumDecodedPixels};

// A read position over borrowed bytes, which must outlive the decoding call. The offset never
// passes the end of the data.
struct PNGReader {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
};

cairo_status_t readPNG(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PNGReader*>(closure);
    // Cairo needs exactly the length it asks for, so a truncated file ends in an error status.
    // Subtracting is sound because offset never exceeds the size.
    if (reader->data.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writePNG(void* closure, const unsigned char* bytes, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}

bool startsWith(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> signature) {
    return data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin());
}

// Zero, negative, infinite and NaN scales become 1, so size() can divide by the stored scale
// without a check.
double usableScale(double scale) { return scale > 0 && std::isfinite(scale) ? scale : 1.0; }

bool isPNG(std::span<const std::uint8_t> data) {
    return startsWith(data, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
}

// The caller makes sure that four bytes exist from that offset. The bytes 00 00 01 2C give 300.
std::uint32_t bigEndianWord(std::span<const std::uint8_t> data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
           std::uint32_t{data[at + 3]};
}

// The size a PNG's header claims, when it is one the decoder may take on (the first chunk, IHDR,
// holds the width and height as big-endian words at offsets 16 and 20).
bool acceptablePNGHeader(std::span<const std::uint8_t> data, std::uint32_t& w, std::uint32_t& h) {
    // The height's last byte is at offset 23, so 24 bytes are needed before either word is read.
    if (data.size() < 24 || !std::equal(data.begin() + 12, data.begin() + 16, "IHDR")) return false;
    w = bigEndianWord(data, 16);
    h = bigEndianWord(data, 20);
    // The limit on each side also lets the sizes be cast to int without loss. With the default
    // budget, 8000 x 5000 is just accepted and 8000 x 5001 is refused.
    return w > 0 && h > 0 && w <= 32767 && h <= 32767 && static_cast<double>(w) * h <= MaxImagePixels &&
           std::uint64_t{w} * h <= static_cast<std::uint64_t>(Image::maximumDecodedPixels());
}

// Whether the decoder will answer an opaque (RGB24) or an alpha (ARGB32) surface can be told from
// the chunks for 8-bit RGB (opaque unless a tRNS chunk comes before the pixels) and 8-bit RGBA.
bool predictablePNG(std::span<const std::uint8_t> data, bool& opaque) {
    // The signature (8 bytes), the chunk's length and type (8) and the IHDR fields (13) make 29
    // bytes; bit depth and colour type are at offsets 24 and 25.
    if (data.size() < 29) return false;
    const std::uint8_t bitDepth = data[24], colourType = data[25];
    if (bitDepth != 8 || (colourType != 2 && colourType != 6)) return false;
    // Walks the chunks from the end of the signature; the loop condition keeps the length and type
    // words readable.
    for (std::size_t at = 8; at + 8 <= data.size();) {
        std::uint32_t length = bigEndianWord(data, at);
        std::string_view type(reinterpret_cast<const char*>(data.data() + at + 4), 4);
        if (type == "IDAT") {
            opaque = colourType == 2;
            return true;
        }
        if (type == "tRNS") {
            opaque = false;
            return colourType == 2;
        }
        // The first test keeps the subtraction in the second from wrapping, and the second keeps
        // the next position within the data whatever length the chunk claims.
        if (data.size() - at < 12 || length > data.size() - at - 12) return false;
        // A chunk has 12 bytes around its content: length, type and checksum. IHDR, with 13 bytes
        // of content, leads from offset 8 to 33.
        at += 12 + std::size_t{length};
    }
    return false;
}

}  // namespace

void setMainScreenScale(double scale) { screenScale.store(usableScale(scale)); }

double mainScreenScale() { return screenScale.load(); }

// Takes over one reference to the surface, which the destructor releases. The caller has already
// checked that it is a usable image surface.
Image::Image(Private, cairo_surface_t* surface, double scale)
    : surface_(surface),
      pixelWidth_(cairo_image_surface_get_width(surface)),
      pixelHeight_(cairo_image_surface_get_height(surface)),
      opaque_(cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24),
      scale_(usableScale(scale)) {}

// Stores only the encoded bytes; the null surface tells pixels() that decoding is still due. Size
// and opacity can be answered without it.
Image::Image(Private, std::vector<std::uint8_t> png, int pixelWidth, int pixelHeight, bool opaque, double scale)
    : surface_(nullptr),
      png_(std::move(png)),
      pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      opaque_(opaque),
      scale_(usableScale(scale)) {}

cairo_surface_t* Image::pixels() const {
    // Threads that arrive during a decoding wait for it to end, so each of them returns with
    // surface_ set.
    std::call_once(decoded_, [this] {
        if (surface_) return;
        const cairo_format_t format = opaque_ ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
        // The format follows the opacity predicted from the header, so the surface agrees with
        // what isOpaque() has already answered.
        cairo_surface_t* decoded = detail::newImageSurface(format, pixelWidth_, pixelHeight_);
        if (!detail::decodePlainPNG(png_, decoded)) {
            // Damaged after its header: it draws clear.
            cairo_surface_destroy(decoded);
            // Cairo zeroes a new image surface, so nothing written by the failed attempt can show.
            decoded = cairo_image_surface_create(format, pixelWidth_, pixelHeight_);
        }
        surface_ = decoded;
        // Swapping with an empty vector releases the memory; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(png_);
    });
    return surface_;
}

// Cairo ignores a null surface, so an image that was never decoded needs no special case. A shared
// surface lives on until its last reference goes.
Image::~Image() { cairo_surface_destroy(surface_); }

ImagePtr Image::make(int pixelWidth, int pixelHeight, double scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > 32767 || pixelHeight > 32767 ||
        static_cast<double>(pixelWidth) * pixelHeight > MaxImagePixels) {
        return nullptr;
    }
    cairo_surface_t* surface = detail::newImageSurface(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // A surface in an error state is still an object to release.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Image>(Private{}, surface, scale);
}

ImagePtr Image::withSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return nullptr;
    }
    cairo_format_t format = cairo_image_surface_get_format(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    if (w <= 0 || h <= 0) return nullptr;
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(surface, &sx, &sy);
    // Image pixels are addressed one to one: a surface set up for drawing at a scale is copied.
    if ((format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) && sx == 1 && sy == 1) {
        // Adds a reference of the image's own and copies no pixels; the caller keeps its reference
        // and must still release it.
        return std::make_shared<Image>(Private{}, cairo_surface_reference(surface), scale);
    }
    ImagePtr image = make(w, h, scale);
    if (!image) return nullptr;
    cairo_t* cr = cairo_create(image->surface_);
    // Undoes the source's device scale: at scale 2, a surface 200 pixels wide counts as 100 units,
    // and this brings it back to 200 pixels.
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (format == CAIRO_FORMAT_RGB24) {
        // Opaque sources leave the alpha byte undefined; the copy is fully opaque.
        cairo_surface_flush(image->surface_);
        unsigned char* data = cairo_image_surface_get_data(image->surface_);
        int stride = cairo_image_surface_get_stride(image->surface_);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        // Cairo must be told about pixels changed directly in memory, just as it must be flushed
        // before they are touched.
        cairo_surface_mark_dirty(image->surface_);
    }
    return image;
}

ImagePtr Image::fromData(std::span<const std::uint8_t> data, double scale) {
    cairo_surface_t* surface = nullptr;
    if (isPNG(data)) {
        // The header's size is checked before the decoder allocates for it.
        std::uint32_t w = 0, h = 0;
        if (!acceptablePNGHeader(data, w, h)) return nullptr;
        PNGReader reader{data};
        surface = cairo_image_surface_create_from_png_stream(readPNG, &reader);
    } else if (startsWith(data, {0xFF, 0xD8, 0xFF})) {
        // The codec gets the budget because it is the one that parses the JPEG header for the
        // size.
        surface = detail::decodeJPEG(data, maximumDecodedPixels());
    }
    if (!surface) return nullptr;
    ImagePtr image = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? withSurface(surface, scale) : nullptr;
    // Drops the decoder's reference on success and failure alike; a successful image holds its own
    // reference or a copy.
    cairo_surface_destroy(surface);
    return image;
}

ImagePtr Image::fromData(std::string_view data, double scale) {
    return fromData(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                    scale);
}

ImagePtr Image::fromFile(const std::string& path, double scale) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // matches neither signature and gives no image.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromData(bytes, scale);
}

ImagePtr Image::fromFileDecodedOnUse(const std::string& path, double scale) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint32_t w = 0, h = 0;
    bool opaque = false;
    // Deferring needs both the size and the opacity to be known beforehand. Whatever fails a test
    // here is decoded at once or refused by fromData.
    if (!isPNG(bytes) || !acceptablePNGHeader(bytes, w, h) || !predictablePNG(bytes, opaque))
        return fromData(bytes, scale);
    return std::make_shared<Image>(Private{}, std::move(bytes), static_cast<int>(w), static_cast<int>(h), opaque,
                                   scale);
}

void Image::decodeAhead(const ImagePtr& image) {
    if (!image) return;
    // The captured pointer keeps the image alive until the worker has finished, even if every
    // other owner lets go.
    base::dispatch::async(base::dispatch::globalQueue(base::dispatch::Priority::High), [image] { image->pixels(); });
}

ImagePtr Image::merged(const std::vector<ImagePtr>& images) {
    // The first image sets the canvas, so it must exist; later null entries are skipped.
    if (images.empty() || !images.front()) return nullptr;
    const ImagePtr& first = images.front();
    ContextPtr canvas = Context::makeBitmap(first->size(), first->scale(), true);
    if (!canvas) return nullptr;
    Rect whole(Point{}, first->size());
    for (const ImagePtr& image : images) {
        if (image) canvas->drawImage(*image, whole);
    }
    return canvas->makeImage();
}

void Image::setMaximumDecodedPixels(long pixels) {
    // Applies to headers checked from now on; an image already waiting to be decoded is not
    // checked again.
    decodedPixelsBudget.store(pixels > 0 ? pixels : DefaultMaximumDecodedPixels);
}

long Image::maximumDecodedPixels() { return decodedPixelsBudget.load(); }

// Replaces the surface with a copy of the same format. Other holders keep the old surface through
// their own references, so later drawing here does not reach them.
void Image::detachPixels() {
    pixels();
    cairo_surface_flush(surface_);
    int w = pixelWidth(), h = pixelHeight();
    cairo_surface_t* copy = detail::newImageSurface(cairo_image_surface_get_format(surface_), w, h);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return;
    }
    cairo_surface_flush(copy);
    const unsigned char* from = cairo_image_surface_get_data(surface_);
    unsigned char* to = cairo_image_surface_get_data(copy);
    int fromStride = cairo_image_surface_get_stride(surface_);
    int toStride = cairo_image_surface_get_stride(copy);
    // With equal strides one copy takes the rows and their padding; otherwise each row is copied
    // alone, at four bytes per pixel.
    if (fromStride == toStride) {
        std::memcpy(to, from, static_cast<std::size_t>(fromStride) * h);
    } else {
        for (int y = 0; y < h; ++y)
            std::memcpy(to + y * toStride, from + y * fromStride, static_cast<std::size_t>(w) * 4);
    }
    cairo_surface_mark_dirty(copy);
    cairo_surface_destroy(surface_);
    surface_ = copy;
}

bool Image::isOpaque() const { return opaque_; }

Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

int Image::pixelWidth() const { return pixelWidth_; }

int Image::pixelHeight() const { return pixelHeight_; }

ImagePtr Image::withScale(double scale) const {
    // Decodes now if that is still due, because the new image shares the surface and not the PNG
    // bytes.
    auto image = std::make_shared<Image>(Private{}, cairo_surface_reference(pixels()), scale);
    return image;
}

ImagePtr Image::resizableImage(EdgeInsets capInsets) const {
    auto image = std::make_shared<Image>(Private{}, cairo_surface_reference(pixels()), scale_);
    Size s = size();
    // Each inset is clamped separately: a left cap of 25 on an image 20 points wide becomes 20.
    image->capInsets_ =
        EdgeInsets{std::clamp(capInsets.top, 0.0, s.height), std::clamp(capInsets.left, 0.0, s.width),
                   std::clamp(capInsets.bottom, 0.0, s.height), std::clamp(capInsets.right, 0.0, s.width)};
    return image;
}

ImagePtr Image::stretchableImage(double leftCapWidth, double topCapHeight) const {
    Size s = size();
    double left = std::max(0.0, leftCapWidth);
    double top = std::max(0.0, topCapHeight);
    // With a width of 21 and a left cap of 10, the right cap is 21 - 10 - 1 = 10. A left cap
    // beyond the width gives a right cap of 0 and is itself clamped in resizableImage.
    double right = left > 0 ? std::max(0.0, s.width - left - 1) : 0;
    double bottom = top > 0 ? std::max(0.0, s.height - top - 1) : 0;
    return resizableImage(EdgeInsets{top, left, bottom, right});
}

std::vector<std::uint8_t> Image::pngData() const {
    std::vector<std::uint8_t> out;
    cairo_surface_flush(pixels());
    // Clearing a partial result means that callers get a whole file or an empty vector.
    if (cairo_surface_write_to_png_stream(surface_, writePNG, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    return out;
}

std::vector<std::uint8_t> Image::quickPNGData() const {
    cairo_surface_flush(pixels());
    auto out = detail::encodeQuickPNG(surface_);
    return out.empty() ? pngData() : out;
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
    // Clamping would let NaN through, so non-finite values are replaced first, by full quality.
    // The result is a whole number from 1 to 100: 0.8 gives 80 and 0 gives 1.
    double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    cairo_surface_flush(pixels());
    return detail::encodeJPEG(surface_, std::max(1, static_cast<int>(std::lround(q * 100))));
}

ImagePtr Image::rotatedByRadians(double radians, bool opaque, bool swapSides) const {
    Size s = size();
    Size canvasSize = swapSides ? Size{s.height, s.width} : s;
    ContextPtr canvas = Context::makeBitmap(canvasSize, scale_, opaque);
    if (!canvas) return nullptr;
    // Moving the origin to the centre before rotating makes the centre the pivot. A 100 x 50 image
    // with swapped sides gets a 50 x 100 canvas, its origin at (25, 50), and is drawn from (-50,
    // -25).
    canvas->translateCTM(canvasSize.width / 2, canvasSize.height / 2);
    canvas->rotateCTM(radians);
    canvas->drawImage(*this, Rect(-s.width / 2, -s.height / 2, s.width, s.height));
    return canvas->makeImage();
}

ImagePtr Image::resized(Size newSize, double scale, bool opaque) const {
    ContextPtr canvas = Context::makeBitmap(newSize, scale, opaque);
    if (!canvas) return nullptr;
    canvas->drawImage(*this, Rect(Point{}, newSize));
    return canvas->makeImage();
}

Color Image::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clearColor();
    cairo_surface_flush(pixels());
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    // RGB24 leaves the top byte undefined, so it is filled in before being read as alpha.
    if (isOpaque()) pixel |= 0xFF000000u;
    double a = (pixel >> 24) / 255.0;
    // Returning here also avoids dividing by zero below. The pixel 0x80400000 has alpha 128/255
    // and red 64/255, which gives a red of 0.5.
    if (a == 0) return Color::clearColor();
    return Color(((pixel >> 16) & 0xFF) / 255.0 / a, ((pixel >> 8) & 0xFF) / 255.0 / a, (pixel & 0xFF) / 255.0 / a, a);
}

std::string Image::description() const {
    char buffer[128];
    Size s = size();
    std::snprintf(buffer, sizeof buffer, "<Image: %p>, {%g, %g}", static_cast<const void*>(this), s.width, s.height);
    return buffer;
}

}  // namespace gfx
