/*
 * Checks the image helpers by reading sizes, scales and single pixels of what they return. Each
 * test first holds a DeviceScope, which fixes the main screen's scale until the test ends, since
 * several helpers draw at that scale. Source images get a scale of their own that differs from the
 * screen's, so a result shows which of the two was used.
 */
#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace qrn;
using imagetest::DeviceScope;
using imagetest::near;

namespace {

const gfx::Color red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0}, clear{0, 0, 0, 0};

TEST(QRNImageAdditions, ScalingCutsTheSizeToWholePointsFirst) {
    DeviceScope device = DeviceScope::atScale(2);
    auto image = imagetest::solid(107, 52, red, 10);  // 10.7 x 5.2 points
    // 10.7 x 5.2 is cut to 10 x 5 and then doubled to 20 x 10; doubling first would give 21.4 x
    // 10.4. At screen scale 2 the result has 40 x 20 pixels, so (39, 19) is its last one.
    auto scaled = qrn_imageWithScale(*image, 2);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), (gfx::Size{20, 10}));
    EXPECT_EQ(scaled->scale(), 2);  // the main screen's, not the image's
    EXPECT_FALSE(scaled->isOpaque());
    EXPECT_TRUE(near(scaled->colorAt(39, 19), red));

    auto sized = qrn_imageWithSize(*image, {3, 4});
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->pixelWidth(), 6);
    EXPECT_EQ(sized->pixelHeight(), 8);
}

TEST(QRNImageAdditions, ColouringKeepsEachPixelsAlpha) {
    DeviceScope device = DeviceScope::atScale(2);
    // Opaque red, half-transparent blue and transparent columns, at the image's own scale 3.
    auto image = imagetest::drawn(3, 1, 3, [](int x, int) {
        return x == 0 ? red : x == 1 ? gfx::Color(0, 0, 1, 0.5) : clear;
    });
    auto coloured = qrn_createColouredImage(*image, green);
    ASSERT_TRUE(coloured);
    // 3 is the source's scale; the screen's is 2 here.
    EXPECT_EQ(coloured->scale(), 3);
    EXPECT_EQ(coloured->pixelWidth(), 3);
    EXPECT_TRUE(near(coloured->colorAt(0, 0), green));
    // Only the colour is replaced: the half-transparent blue turns into green with the same alpha
    // of 0.5.
    EXPECT_TRUE(near(coloured->colorAt(1, 0), gfx::Color(0, 1, 0, 0.5)));
    EXPECT_EQ(coloured->colorAt(2, 0).alpha, 0);
}

TEST(QRNImageAdditions, GradientRunsAlongTheLongerSideTopToBottomWhenSquare) {
    DeviceScope device = DeviceScope::atScale(1);
    struct Case {
        gfx::Size size;
        bool topToBottom;
    } cases[] = {
        {{10, 10}, true},
        {{1, 40}, true},
        {{40, 1}, false},
    };
    for (const auto& c : cases) {
        auto image = qrn_imageGradientWithStartColor(red, blue, c.size);
        ASSERT_TRUE(image);
        // Indexes of the last column and row. For 1 x 40 the width index is 0, so the sample
        // across is the start pixel itself, and the square case is the one that compares two
        // different pixels.
        int w = image->pixelWidth() - 1, h = image->pixelHeight() - 1;
        gfx::Color start = image->colorAt(0, 0);
        gfx::Color along = c.topToBottom ? image->colorAt(0, h) : image->colorAt(w, 0);
        gfx::Color across = c.topToBottom ? image->colorAt(w, 0) : image->colorAt(0, h);
        // A bound instead of equality, because an end pixel need not have the pure end colour.
        EXPECT_GT(start.red, 0.9) << c.size.width << "x" << c.size.height;
        EXPECT_GT(along.blue, 0.9) << c.size.width << "x" << c.size.height;
        EXPECT_TRUE(near(across, start)) << c.size.width << "x" << c.size.height;
    }
}

TEST(QRNImageAdditions, OneColourAndRoundedImagesAtTheMainScreensScale) {
    DeviceScope device = DeviceScope::atScale(2);
    auto plain = qrn_imageWithColor(blue, {1, 40});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pixelWidth(), 2);
    EXPECT_EQ(plain->pixelHeight(), 80);
    EXPECT_TRUE(near(plain->colorAt(1, 79), blue));
    // An empty size gives a null image, not an image without pixels.
    EXPECT_FALSE(qrn_imageWithColor(blue, {0, 0}));

    // The source is 20 points wide at scale 1 and comes out 40 pixels wide at the screen's scale
    // 2. The radius of 8 points then covers 16 pixels at each end of an edge, so column 20 of the
    // top row lies between the corners.
    auto rounded = qrn_roundWithRadius(*imagetest::solid(20, 20, red), 8);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->scale(), 2);
    EXPECT_EQ(rounded->pixelWidth(), 40);
    EXPECT_EQ(rounded->colorAt(0, 0).alpha, 0);  // the corner is cut away
    EXPECT_EQ(rounded->colorAt(39, 39).alpha, 0);
    EXPECT_TRUE(near(rounded->colorAt(20, 20), red));
    EXPECT_TRUE(near(rounded->colorAt(20, 0), red));  // edges stay between the corners
}

}  // namespace
