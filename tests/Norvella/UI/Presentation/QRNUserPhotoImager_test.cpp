/*
 * Takes a photo through the imager's whole path: bytes are decoded to an image, the image is cut
 * to a circle, and the result is encoded as PNG and decoded again. A second test feeds each step
 * unusable input and expects an empty result.
 */
#include "Norvella/UI/Presentation/QRNUserPhotoImager.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

using qrn::QRNUserPhotoImager;

namespace {

// The PNG bytes of a square photo in one opaque colour, as a service would send it.
std::string squarePhotoPNG(double side) {
    auto context = gfx::Context::makeBitmap(gfx::Size{side, side}, 1, true);
    context->setFillColor(gfx::Color::redColor());
    context->fillRect(gfx::Rect(0, 0, side, side));
    std::vector<std::uint8_t> png = context->makeImage()->pngData();
    return std::string(png.begin(), png.end());
}

}  // namespace

TEST(QRNUserPhotoImager, APhotoBecomesARoundPNGForTheCache) {
    QRNUserPhotoImager imager;
    auto photo = imager.imageWithData(squarePhotoPNG(40));
    ASSERT_TRUE(photo);
    auto rounded = std::dynamic_pointer_cast<gfx::Image>(imager.roundedImage(photo));
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->size(), (gfx::Size{40, 40}));
    const double scale = rounded->scale();
    // Takes points and reads pixels: at scale 2 the point (20, 20) is pixel (40, 40).
    auto at = [&](double x, double y) { return rounded->colorAt(int(x * scale), int(y * scale)); };
    // The circle has radius 20 around (20, 20), and (1, 1) lies about 26.9 away.
    EXPECT_LT(at(1, 1).alpha, 0.1) << "corners fall outside the circle";
    EXPECT_GT(at(20, 20).alpha, 0.9);
    EXPECT_GT(at(20, 20).red, 0.9);

    auto png = imager.pngData(rounded);
    ASSERT_TRUE(png);
    auto reread = std::dynamic_pointer_cast<gfx::Image>(imager.imageWithData(*png));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->pixelWidth(), rounded->pixelWidth());
}

TEST(QRNUserPhotoImager, BytesThatAreNoImageGiveNothing) {
    QRNUserPhotoImager imager;
    EXPECT_FALSE(imager.imageWithData("<html>not found</html>"));
    EXPECT_FALSE(imager.imageWithData(""));
    // Null is accepted, so a failed decode can be passed along unchecked.
    EXPECT_FALSE(imager.roundedImage(nullptr));
    EXPECT_FALSE(imager.pngData(nullptr));
}
