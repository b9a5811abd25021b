#include "Platform/Graphics/Image.h"

#include "Platform/Graphics/Context.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using gfx::Color;
using gfx::ImagePtr;
using gfx::Rect;
using gfx::Size;
using graphics_testing::pixelIs;

const Color ImageRed = Color::redColor();
const Color ImageBlue = Color::blueColor();

// A test picture: left half red, right half blue, a half-transparent green band at the bottom.
ImagePtr picture(Size size, double scale) {
    auto ctx = gfx::Context::makeBitmap(size, scale, false);
    ctx->setFillColor(ImageRed);
    ctx->fillRect(Rect(0, 0, size.width / 2, size.height));
    ctx->setFillColor(ImageBlue);
    ctx->fillRect(Rect(size.width / 2, 0, size.width / 2, size.height));
    ctx->clearRect(Rect(0, size.height * 0.75, size.width, size.height * 0.25));
    ctx->setFillColor(Color(0, 1, 0, 0.5));
    ctx->fillRect(Rect(0, size.height * 0.75, size.width, size.height * 0.25));
    return ctx->makeImage();
}

TEST(GfxImage, PNGRoundTripKeepsPixelsAndTakesTheScaleGiven) {
    ImagePtr original = picture(Size{20, 8}, 2);
    std::vector<std::uint8_t> png = original->pngData();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    ImagePtr decoded = gfx::Image::fromData(png, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (Size{20, 8}));
    EXPECT_EQ(decoded->pixelWidth(), 40);
    EXPECT_EQ(decoded->scale(), 2.0);
    EXPECT_TRUE(pixelIs(decoded, 5, 5, ImageRed, 0.005));
    EXPECT_TRUE(pixelIs(decoded, 35, 5, ImageBlue, 0.005));
    EXPECT_TRUE(pixelIs(decoded, 20, 15, Color(0, 1, 0, 0.5), 0.01));

    ImagePtr atOne = gfx::Image::fromData(png);
    EXPECT_EQ(atOne->size(), (Size{40, 16}));
}

// The quick writer's pixels are the usual writer's, alpha of every level among them, and opaque
// pictures stay RGB.
TEST(GfxImage, QuickPNGHoldsThePixelsOfTheUsualPNG) {
    auto ramp = gfx::Context::makeBitmap(Size{256, 4}, 1, false);
    for (int level = 0; level < 256; ++level) {
        ramp->setFillColor(Color(0.9, 0.4, 0.1, level / 255.0));
        ramp->fillRect(Rect(level, 0, 1, 2));
        ramp->setFillColor(Color(0.2, 0.7, 1.0, level / 255.0));
        ramp->fillRect(Rect(level, 2, 1, 2));
    }
    auto opaque = gfx::Context::makeBitmap(Size{12, 6}, 2, true);
    opaque->setFillColor(ImageBlue);
    opaque->fillRect(Rect(0, 0, 6, 6));
    // A screen's size is written in bands of rows side by side: rows unlike their neighbours
    // show a band that starts from the wrong row or a checksum joined wrong.
    auto screen = [](bool opaque) {
        auto ctx = gfx::Context::makeBitmap(Size{320, 568}, 2, opaque);
        for (int y = 0; y < 568; ++y) {
            ctx->setFillColor(Color((y % 7) / 6.0, (y % 13) / 12.0, (y % 29) / 28.0, 0.2 + (y % 5) / 5.0));
            ctx->fillRect(Rect(0, y, 160 + (y * 37) % 160, 1));
        }
        return ctx->makeImage();
    };
    struct Case {
        const char* name;
        ImagePtr image;
        std::uint8_t colorType;  // the header's: 6 RGBA, 2 RGB
    } cases[] = {
        {"alpha at every level", ramp->makeImage(), 6},
        {"the test picture", picture(Size{20, 8}, 2), 6},
        {"opaque", opaque->makeImage(), 2},
        {"a screen, opaque", screen(true), 2},
        {"a screen with alpha", screen(false), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> usual = c.image->pngData();
        const std::vector<std::uint8_t> quick = c.image->quickPNGData();
        ASSERT_GT(quick.size(), 26u);
        EXPECT_EQ(quick[25], c.colorType);
        EXPECT_EQ(usual[25], c.colorType);
        EXPECT_NE(quick, usual) << "the quick writer fell back to the usual one";
        ImagePtr fromUsual = gfx::Image::fromData(usual);
        ImagePtr fromQuick = gfx::Image::fromData(quick);
        ASSERT_TRUE(fromUsual);
        ASSERT_TRUE(fromQuick);
        EXPECT_EQ(fromQuick->pngData(), fromUsual->pngData());
    }
}

TEST(GfxImage, JPEGRoundTripIsCloseAndQualityTradesSize) {
    ImagePtr original = picture(Size{64, 32}, 1);
    std::vector<std::uint8_t> best = original->jpegData(1.0);
    std::vector<std::uint8_t> worst = original->jpegData(0.0);
    ASSERT_GT(best.size(), 3u);
    EXPECT_EQ(best[0], 0xFF);
    EXPECT_EQ(best[1], 0xD8);
    EXPECT_LT(worst.size(), best.size());

    ImagePtr decoded = gfx::Image::fromData(best, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 64);
    EXPECT_EQ(decoded->pixelHeight(), 32);
    EXPECT_EQ(decoded->size(), (Size{32, 16}));
    EXPECT_TRUE(pixelIs(decoded, 10, 10, ImageRed, 0.06));
    EXPECT_TRUE(pixelIs(decoded, 50, 10, ImageBlue, 0.06));
    // JPEG has no alpha: the half-transparent green comes out as half green on black, opaque.
    EXPECT_TRUE(pixelIs(decoded, 32, 29, Color(0, 0.5, 0, 1), 0.06));
}

TEST(GfxImage, UndecodableDataAnswersNone) {
    ImagePtr original = picture(Size{16, 16}, 1);
    std::vector<std::uint8_t> png = original->pngData();
    std::vector<std::uint8_t> jpeg = original->jpegData(0.8);

    std::vector<std::uint8_t> truncatedPNG(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<std::uint8_t> truncatedJPEG(jpeg.begin(), jpeg.begin() + 20);
    // A JPEG whose header claims 65535 x 65535 pixels is refused before anything is allocated.
    std::vector<std::uint8_t> huge = jpeg;
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC2)) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    }
    const std::vector<std::uint8_t> cases[] = {{}, {'h', 'e', 'l', 'l', 'o'}, truncatedPNG, truncatedJPEG, huge};
    for (const auto& data : cases) EXPECT_FALSE(gfx::Image::fromData(data)) << data.size() << " bytes";
    EXPECT_FALSE(gfx::Image::fromFile("/nonexistent/picture.png"));
    EXPECT_FALSE(gfx::Image::make(0, 10));
    EXPECT_FALSE(gfx::Image::make(100000, 100000));
}

// An 8-bit RGB or RGBA PNG written by libpng with the chunks a picture tool may leave in, its
// pixels running through every alpha level and many colours.
struct PNGRecipe {
    int width, height;
    bool alpha, interlaced = false, clearColour = false, gamma = false;
};

std::vector<std::uint8_t> craftedPNG(const PNGRecipe& recipe) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, png_size_t length) {
            auto* to = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            to->insert(to->end(), bytes, bytes + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height), 8,
                 recipe.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_16 clear{0, 10, 20, 30, 0};
    if (recipe.clearColour) png_set_tRNS(png, info, nullptr, 0, &clear);
    if (recipe.gamma) png_set_gAMA(png, info, 0.8);
    const int channels = recipe.alpha ? 4 : 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(recipe.width * recipe.height * channels));
    for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * recipe.width + x) * channels)];
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 5 + x / 3);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            if (recipe.alpha) p[3] = static_cast<std::uint8_t>(x + y * 3);
            if (recipe.clearColour && (x + y) % 5 == 0) p[0] = 10, p[1] = 20, p[2] = 30;
        }
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(recipe.height));
    for (int y = 0; y < recipe.height; ++y)
        rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y * recipe.width * channels)];
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every pixel the same, premultiplied values included (colorAt divides them by an alpha above 0).
::testing::AssertionResult samePixels(const ImagePtr& actual, const ImagePtr& expected) {
    for (int y = 0; y < expected->pixelHeight(); ++y) {
        for (int x = 0; x < expected->pixelWidth(); ++x) {
            Color a = actual->colorAt(x, y), e = expected->colorAt(x, y);
            if (a.red != e.red || a.green != e.green || a.blue != e.blue || a.alpha != e.alpha)
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << ") " << a.description() << ", expected " << e.description();
        }
    }
    return ::testing::AssertionSuccess();
}

// Bundle pictures decoded on first use look exactly like those decoded at once; a damaged one
// keeps its header's size and draws clear, where reading it at once finds nothing.
TEST(GfxImage, PicturesDecodedOnUseMatchThoseDecodedAtOnce) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("image-on-use-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    auto opaque = gfx::Context::makeBitmap(Size{12, 6}, 1, true);
    opaque->setFillColor(ImageBlue);
    opaque->fillRect(Rect(0, 0, 6, 6));
    const std::vector<std::uint8_t> rgba = picture(Size{20, 8}, 2)->pngData();
    const std::vector<std::uint8_t> rgb = opaque->makeImage()->pngData();
    const std::vector<std::uint8_t> jpeg = picture(Size{16, 16}, 1)->jpegData(0.9);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        double scale;
        // None: as the picture decoded at once says.
        std::optional<bool> opaque;
    } cases[] = {
        {"with alpha", rgba, 2, false},
        {"opaque", rgb, 1, true},
        {"a JPEG", jpeg, 1, std::nullopt},
        {"every alpha level", craftedPNG({256, 40, true}), 1, false},
        {"interlaced", craftedPNG({61, 37, true, true}), 1, false},
        {"opaque, interlaced", craftedPNG({61, 37, false, true}), 1, true},
        {"a clear colour", craftedPNG({40, 30, false, false, true}), 1, false},
        {"a gamma", craftedPNG({40, 30, true, false, false, true}), 1, false},
        // Large enough for pixels mapped on their own.
        {"large, with alpha", craftedPNG({900, 700, true}), 2, false},
        {"large, opaque", craftedPNG({1024, 1024, false}), 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write(c.name, c.bytes);
        ImagePtr now = gfx::Image::fromFile(path, c.scale);
        ImagePtr later = gfx::Image::fromFileDecodedOnUse(path, c.scale);
        ASSERT_TRUE(now);
        ASSERT_TRUE(later);
        EXPECT_EQ(later->pixelWidth(), now->pixelWidth());
        EXPECT_EQ(later->pixelHeight(), now->pixelHeight());
        EXPECT_EQ(later->scale(), c.scale);
        EXPECT_EQ(later->isOpaque(), now->isOpaque());
        if (c.opaque) {
            EXPECT_EQ(later->isOpaque(), *c.opaque);
        }
        EXPECT_TRUE(samePixels(later, now));
    }

    // Decoded ahead on a worker while this thread uses it at once: the same pixels either way.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ahead: ") + c.name);
        std::string path = write(c.name, c.bytes);
        ImagePtr ahead = gfx::Image::fromFileDecodedOnUse(path, c.scale);
        gfx::Image::decodeAhead(ahead);
        EXPECT_TRUE(samePixels(ahead, gfx::Image::fromFile(path, c.scale)));
    }

    std::vector<std::uint8_t> damaged(rgba.begin(), rgba.begin() + static_cast<long>(rgba.size() / 2));
    std::string path = write("damaged", damaged);
    EXPECT_FALSE(gfx::Image::fromFile(path));
    ImagePtr later = gfx::Image::fromFileDecodedOnUse(path, 2);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->size(), (Size{20, 8}));
    EXPECT_TRUE(pixelIs(later, 5, 5, Color::clearColor()));
    EXPECT_FALSE(gfx::Image::fromFileDecodedOnUse((folder / "missing.png").string()));
    fs::remove_all(folder);
}

// The bits of a deflate stream: values least significant bit first, Huffman codes most
// significant bit first.
struct BitWriter {
    std::vector<std::uint8_t> bytes;
    int used = 8;
    void put(std::uint32_t value, int count) {
        for (int n = 0; n < count; ++n) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() = static_cast<std::uint8_t>(bytes.back() | (((value >> n) & 1) << used++));
        }
    }
    void code(std::uint32_t code, int length) {
        for (int n = length - 1; n >= 0; --n) put(code >> n, 1);
    }
};

// A zlib stream of that many zero bytes: one block of the fixed codes, a literal 0 and then
// copies of 258 bytes from one back.
std::vector<std::uint8_t> zeros(std::uint32_t count) {
    BitWriter out;
    out.put(1, 1);      // the last block
    out.put(1, 2);      // of the fixed codes
    out.code(0x30, 8);  // literal 0
    std::uint32_t left = count - 1;
    for (; left >= 258; left -= 258) {
        out.code(0xC5, 8);  // length 258
        out.code(0, 5);     // distance 1
    }
    for (; left > 0; --left) out.code(0x30, 8);
    out.code(0, 7);  // end of block
    std::vector<std::uint8_t> stream = {0x78, 0x01};
    stream.insert(stream.end(), out.bytes.begin(), out.bytes.end());
    // Adler-32 of zeros: its low sum stays 1, its high sum is the count.
    std::uint32_t adler = ((count % 65521) << 16) | 1;
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
    return stream;
}

void appendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    appendWord(png, static_cast<std::uint32_t>(data.size()));
    std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = start; i < png.size(); ++i) {
        crc ^= png[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    appendWord(png, ~crc);
}

// A decompression bomb: a PNG of about 100 KB whose 11,585 x 11,585 one-bit grey pixels, all
// black, decode to a surface of over 500 MB.
std::vector<std::uint8_t> bombPNG() {
    constexpr std::uint32_t Side = 11585;
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    appendWord(header, Side);
    appendWord(header, Side);
    header.insert(header.end(), {1, 0, 0, 0, 0});  // one bit, grey, standard compression and filters, not interlaced
    appendChunk(png, "IHDR", header);
    // Each row: its filter byte (none) and its bits.
    appendChunk(png, "IDAT", zeros(Side * (1 + (Side + 7) / 8)));
    appendChunk(png, "IEND", {});
    return png;
}

// The JPEG with its start of frame claiming another size.
std::vector<std::uint8_t> withFrameSize(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(GfxImage, PicturesOverThePixelBudgetAreRefusedFromTheirHeader) {
    std::vector<std::uint8_t> png = bombPNG();
    std::vector<std::uint8_t> jpeg = withFrameSize(picture(Size{16, 16}, 1)->jpegData(0.8), 11585, 11585);
    long before = peakResidentKilobytes();
    EXPECT_FALSE(gfx::Image::fromData(png));
    EXPECT_FALSE(gfx::Image::fromData(jpeg));
    EXPECT_LT(peakResidentKilobytes() - before, 100 * 1024) << "no surface was allocated for them";
}

TEST(GfxImage, ThePixelBudgetIsASettingAndPicturesWithinItDecode) {
    struct Restore {
        ~Restore() { gfx::Image::setMaximumDecodedPixels(0); }
    } restore;
    EXPECT_EQ(gfx::Image::maximumDecodedPixels(), gfx::Image::DefaultMaximumDecodedPixels);
    struct Case {
        Size size;
        long budget;
        bool decodes;
    };
    for (const Case& c : {Case{{10, 10}, 100, true}, Case{{10, 11}, 100, false}, Case{{11, 10}, 100, false},
                          Case{{640, 480}, 0, true}}) {
        gfx::Image::setMaximumDecodedPixels(c.budget);
        ImagePtr original = picture(c.size, 1);
        for (const auto& data : {original->pngData(), original->jpegData(0.8)}) {
            ImagePtr decoded = gfx::Image::fromData(data);
            EXPECT_EQ(static_cast<bool>(decoded), c.decodes) << c.size.width << " x " << c.size.height << " within "
                                                             << c.budget << ", " << (data[0] == 0xFF ? "JPEG" : "PNG");
            if (decoded) {
                EXPECT_EQ(decoded->size(), c.size);
            }
        }
    }
    EXPECT_EQ(gfx::Image::maximumDecodedPixels(), gfx::Image::DefaultMaximumDecodedPixels)
        << "0 goes back to the default";
}

// A progressive grey JPEG of that size: a DC scan and then `acScans` scans of the same AC band,
// none with any data (the decoder reads them as zeros). Each byte-sized scan costs the decoder a
// pass over the whole picture.
std::vector<std::uint8_t> progressiveJPEG(std::uint16_t width, std::uint16_t height, int acScans) {
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8};
    auto segment = [&jpeg](std::uint8_t marker, const std::vector<std::uint8_t>& body) {
        auto length = static_cast<std::uint16_t>(body.size() + 2);
        jpeg.insert(jpeg.end(),
                    {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        jpeg.insert(jpeg.end(), body.begin(), body.end());
    };
    std::vector<std::uint8_t> quantisation(65, 1);
    quantisation[0] = 0;
    segment(0xDB, quantisation);
    segment(0xC2, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                   static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
    // One code of one bit in each Huffman table.
    for (std::uint8_t table : {0x00, 0x10}) {
        std::vector<std::uint8_t> huffman = {table, 1};
        huffman.resize(18, 0);
        segment(0xC4, huffman);
    }
    segment(0xDA, {1, 1, 0x00, 0, 0, 0});
    for (int n = 0; n < acScans; ++n) segment(0xDA, {1, 1, 0x00, 1, 63, 0});
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// A few kilobytes of empty scans would keep the main thread decoding for seconds at the pixel
// budget; encoders write about ten scans, so a picture of many more is refused.
TEST(GfxImage, AProgressivePictureOfTooManyScansIsRefused) {
    struct Case {
        int acScans;
        bool decodes;
    };
    for (const Case& c : {Case{0, true}, Case{20, true}, Case{1500, false}}) {
        ImagePtr decoded = gfx::Image::fromData(progressiveJPEG(64, 32, c.acScans));
        EXPECT_EQ(static_cast<bool>(decoded), c.decodes) << c.acScans << " scans";
        if (decoded) {
            EXPECT_EQ(decoded->size(), Size(64, 32));
        }
    }
}

TEST(GfxImage, RotationByAQuarterTurnOnASwappedCanvas) {
    // 20 x 10: red on the left, blue on the right (and the green band along the bottom).
    ImagePtr original = picture(Size{20, 10}, 1);
    ImagePtr clockwise = original->rotatedByRadians(std::numbers::pi / 2, true, true);
    ASSERT_TRUE(clockwise);
    EXPECT_EQ(clockwise->size(), (Size{10, 20}));
    // Turning clockwise brings the left edge to the top and the bottom band to the left.
    EXPECT_TRUE(pixelIs(clockwise, 6, 3, ImageRed, 0.02));
    EXPECT_TRUE(pixelIs(clockwise, 6, 16, ImageBlue, 0.02));
    EXPECT_TRUE(pixelIs(clockwise, 0, 5, Color(0, 0.5, 0, 1), 0.05));  // opaque canvas: green on black

    ImagePtr counter = original->rotatedByRadians(-std::numbers::pi / 2, false, true);
    EXPECT_TRUE(pixelIs(counter, 3, 3, ImageBlue, 0.02));
    EXPECT_TRUE(pixelIs(counter, 3, 16, ImageRed, 0.02));

    // Without swapping the canvas keeps the image's size; the turned image overhangs it.
    ImagePtr unswapped = original->rotatedByRadians(std::numbers::pi / 2, false, false);
    EXPECT_EQ(unswapped->size(), (Size{20, 10}));
    EXPECT_TRUE(pixelIs(unswapped, 0, 5, Color::clearColor()));
}

TEST(GfxImage, MergeDrawsEveryImageOverTheFirstOnAnOpaqueCanvas) {
    ImagePtr base = picture(Size{20, 10}, 2);
    // A sketch at another scale and size: a green mark in the top right quarter, the rest clear.
    auto sketchContext = gfx::Context::makeBitmap(Size{10, 5}, 1, false);
    sketchContext->setFillColor(Color::greenColor());
    sketchContext->fillRect(Rect(5, 0, 5, 2));
    ImagePtr merged = gfx::Image::merged({base, sketchContext->makeImage()});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->size(), (Size{20, 10}));
    EXPECT_EQ(merged->scale(), 2.0);
    EXPECT_TRUE(pixelIs(merged, 5, 5, ImageRed));
    EXPECT_TRUE(pixelIs(merged, 35, 2, Color::greenColor()));  // the sketch stretched over the base
    EXPECT_TRUE(pixelIs(merged, 35, 12, ImageBlue));
    EXPECT_EQ(merged->colorAt(20, 18).alpha, 1.0);  // opaque even under the base's translucent band
    EXPECT_FALSE(gfx::Image::merged({}));
}

TEST(GfxImage, ResizedScaledAndStretchable) {
    ImagePtr original = picture(Size{20, 10}, 1);
    ImagePtr half = original->resized(Size{10, 5}, 2);
    EXPECT_EQ(half->size(), (Size{10, 5}));
    EXPECT_EQ(half->pixelWidth(), 20);
    EXPECT_TRUE(pixelIs(half, 4, 4, ImageRed));
    EXPECT_TRUE(pixelIs(half, 16, 4, ImageBlue));

    ImagePtr doubled = original->withScale(2);
    EXPECT_EQ(doubled->size(), (Size{10, 5}));
    EXPECT_EQ(doubled->surface(), original->surface());

    // Caps are kept within the image.
    ImagePtr capped = original->resizableImage(gfx::EdgeInsets{3, 50, 3, 4});
    EXPECT_EQ(capped->capInsets(), (gfx::EdgeInsets{3, 20, 3, 4}));
    EXPECT_EQ(original->stretchableImage(0, 4)->capInsets(), (gfx::EdgeInsets{4, 0, 5, 0}));
    EXPECT_TRUE(pixelIs(original, -1, 0, Color::clearColor()));
    EXPECT_TRUE(pixelIs(original, 20, 0, Color::clearColor()));
}

}  // namespace
