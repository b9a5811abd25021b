/*
 * Draws small shapes, gradients, text and images into bitmap contexts and checks single pixels of
 * the images taken from them. Most tests work on one 40 x 40 canvas that is pushed on the thread's
 * context stack before the test and popped after it. Others build bitmaps or stacks of their own
 * to cover scale and nesting. State set on a context carries over between the steps of one test,
 * so the order of the calls decides what later pixels show.
 */
#include "Platform/Graphics/Context.h"

#include "Platform/Graphics/ImageContext.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <numbers>
#include <thread>

namespace {

using gfx::BlendMode;
using gfx::Color;
using gfx::ContextPtr;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using graphics_testing::pixelIs;

const Color Red = Color::redColor();
const Color Blue = Color::blueColor();
const Color Clear = Color::clearColor();

// A 40 x 40 point image context at scale 1, the current context while the test runs.
class GfxCanvas : public ::testing::Test {
protected:
    // GoogleTest skips the test body when an ASSERT fails here but still calls TearDown, so the
    // begin below keeps its matching end.
    void SetUp() override {
        gfx::beginImageContext(Size{40, 40}, false, 1.0);
        ctx = gfx::currentContext();
        ASSERT_TRUE(ctx);
    }
    void TearDown() override { gfx::endImageContext(); }
    // Reads the top of the stack, not ctx. The two agree as long as a test leaves no other context
    // pushed when it calls this.
    gfx::ImagePtr image() const { return gfx::imageFromCurrentImageContext(); }

    ContextPtr ctx;
};

TEST_F(GfxCanvas, FillsStrokesAndRestoresItsState) {
    ctx->setFillColor(Red);
    ctx->fillRect(Rect(10, 10, 20, 20));
    ctx->saveGState();
    ctx->setStrokeColor(Blue);
    ctx->setLineWidth(4);
    // A 4-point line centred on the edge x = 10 covers 8 to 12, so pixels 8 and 10 turn blue,
    // pixel 5 stays empty and the middle keeps the red fill.
    ctx->strokeRect(Rect(10, 10, 20, 20));
    ctx->setFillColor(Color::greenColor());
    ctx->restoreGState();
    EXPECT_EQ(ctx->fillColor(), Red);
    EXPECT_EQ(ctx->lineWidth(), 1.0);

    auto img = image();
    EXPECT_TRUE(pixelIs(img, 20, 20, Red));
    EXPECT_TRUE(pixelIs(img, 10, 20, Blue));  // the stroke straddles the edge
    EXPECT_TRUE(pixelIs(img, 8, 20, Blue));
    EXPECT_TRUE(pixelIs(img, 5, 20, Clear));
    EXPECT_TRUE(pixelIs(img, 35, 35, Clear));

    // Extra restores are ignored; the state stays usable.
    ctx->restoreGState();
    ctx->restoreGState();
    ctx->fillRect(Rect(0, 0, 2, 2));
    EXPECT_TRUE(pixelIs(image(), 1, 1, Red));
}

TEST_F(GfxCanvas, EvenOddClipLeavesTheHoleUnpainted) {
    struct Case {
        gfx::FillRule rule;
        Color centre;
    };
    ctx->setFillColor(Red);
    for (const Case& c : {Case{gfx::FillRule::EvenOdd, Clear}, Case{gfx::FillRule::NonZero, Red}}) {
        ctx->clearRect(Rect(0, 0, 40, 40));
        // Clips add up by intersection, so without this save the second pass would still be held
        // to the ring left by the first.
        ctx->saveGState();
        ctx->addRect(Rect(0, 0, 40, 40));
        ctx->addEllipseInRect(Rect(10, 10, 20, 20));
        // The point (20, 20) lies in both the rectangle and the ellipse. Even-odd counts two
        // crossings and leaves it out of the clip; non-zero keeps it, as the windings do not
        // cancel. The point (2, 2) is in the rectangle alone.
        ctx->clip(c.rule);
        ctx->fillRect(Rect(0, 0, 40, 40));
        ctx->restoreGState();
        auto img = image();
        EXPECT_TRUE(pixelIs(img, 20, 20, c.centre));
        EXPECT_TRUE(pixelIs(img, 2, 2, Red));
    }
    // The clip ends with the restore.
    ctx->fillRect(Rect(0, 0, 40, 40));
    EXPECT_TRUE(pixelIs(image(), 20, 20, Red));
}

TEST_F(GfxCanvas, LinearGradientRunsBetweenItsEndsAndExtendsOnlyWhenAsked) {
    gfx::Gradient blackToWhite{{Color::blackColor(), Color::whiteColor()}, {}};
    ctx->drawLinearGradient(blackToWhite, Point{0, 10}, Point{0, 30});
    auto img = image();
    // Pixels are sampled at their centres: row 10 is at 10.5, so 0.5 / 20 = 0.025 of the way. Row
    // 20 gives 10.5 / 20 = 0.525, inside the 0.04 tolerance around 0.5, and row 29 gives 19.5 / 20
    // = 0.975.
    EXPECT_TRUE(pixelIs(img, 5, 10, Color::withWhite(0.025), 0.03));
    EXPECT_TRUE(pixelIs(img, 5, 20, Color::withWhite(0.5), 0.04));
    EXPECT_TRUE(pixelIs(img, 5, 29, Color::withWhite(0.975), 0.03));
    EXPECT_TRUE(pixelIs(img, 5, 5, Clear));
    EXPECT_TRUE(pixelIs(img, 5, 35, Clear));

    ctx->drawLinearGradient(blackToWhite, Point{0, 10}, Point{0, 30},
                            gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    img = image();
    EXPECT_TRUE(pixelIs(img, 5, 2, Color::blackColor()));
    EXPECT_TRUE(pixelIs(img, 5, 38, Color::whiteColor()));

    ctx->clearRect(Rect(0, 0, 40, 40));
    ctx->drawLinearGradient(blackToWhite, Point{0, 10}, Point{0, 30}, gfx::GradientDrawsAfterEndLocation);
    img = image();
    EXPECT_TRUE(pixelIs(img, 5, 5, Clear));
    EXPECT_TRUE(pixelIs(img, 5, 38, Color::whiteColor()));
}

TEST_F(GfxCanvas, RadialGradientAndEvenlySpacedStops) {
    // No positions are given for the three colours, so they spread evenly to 0, 0.5 and 1. On a
    // radius of 20, green is expected 10 points from the centre, near pixel (30, 20).
    gfx::Gradient stops{{Red, Color::greenColor(), Blue}, {}};
    ctx->drawRadialGradient(stops, Point{20, 20}, 0, Point{20, 20}, 20);
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 20, 20, Red, 0.1));
    EXPECT_TRUE(pixelIs(img, 30, 20, Color::greenColor(), 0.1));
    EXPECT_TRUE(pixelIs(img, 0, 0, Clear));  // beyond the end circle without extension
}

TEST_F(GfxCanvas, BlendModesMultiplyAndTintThroughSourceIn) {
    ctx->setFillColor(Color(1, 0.5, 0.5));
    ctx->fillRect(Rect(0, 0, 40, 40));
    ctx->setBlendMode(BlendMode::Multiply);
    ctx->setFillColor(Color(0.5, 1, 0.5));
    ctx->fillRect(Rect(0, 0, 20, 40));
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 10, 10, Color(0.5, 0.5, 0.25)));
    EXPECT_TRUE(pixelIs(img, 30, 10, Color(1, 0.5, 0.5)));

    // Drawing an image and filling over it in source-in colours its opaque part only.
    ctx->setBlendMode(BlendMode::Normal);
    ctx->clearRect(Rect(0, 0, 40, 40));
    ctx->setFillColor(Color(0, 0, 0, 0.5));
    ctx->fillRect(Rect(0, 0, 20, 40));
    // Source-in keeps the new colour scaled by the alpha already in the pixel: opaque blue over
    // 0.5 gives blue at 0.5, and over the empty right half gives nothing.
    ctx->setBlendMode(BlendMode::SourceIn);
    ctx->setFillColor(Blue);
    ctx->fillRect(Rect(0, 0, 40, 40));
    img = image();
    EXPECT_TRUE(pixelIs(img, 10, 10, Color(0, 0, 1, 0.5)));
    EXPECT_TRUE(pixelIs(img, 30, 10, Clear));

    // A source-in fill of part of the canvas leaves the rest alone, as the platform's does.
    ctx->setBlendMode(BlendMode::Normal);
    ctx->setFillColor(Red);
    ctx->fillRect(Rect(0, 0, 40, 40));
    ctx->setBlendMode(BlendMode::SourceIn);
    ctx->setFillColor(Blue);
    // Cairo's own IN operator is unbounded: used plainly it would also clear what lies outside the
    // filled square, and pixel (30, 30) would lose its red.
    ctx->fillRect(Rect(0, 0, 20, 20));
    img = image();
    EXPECT_TRUE(pixelIs(img, 10, 10, Blue));
    EXPECT_TRUE(pixelIs(img, 30, 30, Red));
}

TEST_F(GfxCanvas, AlphaScalesEverythingDrawn) {
    ctx->setAlpha(0.5);
    ctx->setFillColor(Red);
    ctx->fillRect(Rect(0, 0, 20, 20));
    ctx->setFillColor(Blue.withAlpha(0.5));
    ctx->fillRect(Rect(20, 0, 20, 20));
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 10, 10, Red.withAlpha(0.5)));
    EXPECT_TRUE(pixelIs(img, 30, 10, Blue.withAlpha(0.25)));
}

TEST_F(GfxCanvas, ShadowIsAnOffsetBlurredCopy) {
    ctx->setShadow(Size{5, 5}, 0, Color::blackColor());
    ctx->setFillColor(Red);
    // The square spans 5 to 25 and its shadow 10 to 30 on both axes. Pixel (27, 27) is in the
    // shadow alone; (27, 7) is right of the square and above the shadow.
    ctx->fillRect(Rect(5, 5, 20, 20));
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 15, 15, Red));
    EXPECT_TRUE(pixelIs(img, 27, 27, Color::blackColor()));  // shadow beyond the shape
    EXPECT_TRUE(pixelIs(img, 2, 2, Clear));
    EXPECT_TRUE(pixelIs(img, 27, 7, Clear));  // the offset moves it down and right only

    ctx->clearRect(Rect(0, 0, 40, 40));
    ctx->setShadow(Size{0, 0}, 6, Color::blackColor());
    ctx->fillRect(Rect(10, 10, 20, 20));
    img = image();
    double edge = img->colorAt(31, 20).alpha;
    EXPECT_GT(edge, 0.1);
    EXPECT_LT(edge, 0.7);
    EXPECT_GT(edge, img->colorAt(35, 20).alpha);  // fading outwards

    // No colour turns the shadow off.
    ctx->clearRect(Rect(0, 0, 40, 40));
    ctx->setShadow(Size{5, 5}, 3, std::nullopt);
    ctx->fillRect(Rect(5, 5, 20, 20));
    EXPECT_TRUE(pixelIs(image(), 28, 28, Clear));
}

TEST(GfxShadow, OffsetIsInPointsAndAShapeOutsideTheClipStillCastsIntoIt) {
    auto ctx = gfx::Context::makeBitmap(Size{20, 20}, 2, false);
    ctx->clipToRect(Rect(10, 0, 10, 20));
    ctx->setShadow(Size{4, 0}, 0, Color::blackColor());
    ctx->setFillColor(Red);
    // The shape ends at 8, wholly left of the clip, but its shadow runs from 4 to 12 and shows
    // between 10 and 12. An offset taken as pixels would be 2 points at this scale, and the shadow
    // would stop at 10, short of the clip.
    ctx->fillRect(Rect(0, 0, 8, 20));
    auto img = ctx->makeImage();
    EXPECT_TRUE(pixelIs(img, 22, 10, Color::blackColor()));  // 11 points: inside the shadow and the clip
    EXPECT_TRUE(pixelIs(img, 26, 10, Clear));                // 13 points: beyond the shadow
    EXPECT_TRUE(pixelIs(img, 10, 10, Clear));                // the shape itself is clipped away
}

TEST_F(GfxCanvas, TransformsMoveDrawingAndASingularOneDrawsNothing) {
    ctx->setFillColor(Red);
    ctx->saveGState();
    ctx->translateCTM(20, 20);
    ctx->rotateCTM(std::numbers::pi / 2);  // x now points down the screen
    // A point (x, y) lands at (20 - y, 20 + x), so the rectangle covers 15 to 20 across and 20 to
    // 30 down. Pixel (25, 22) would be red if the rotation were left out.
    ctx->fillRect(Rect(0, 0, 10, 5));
    ctx->restoreGState();
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 17, 25, Red));
    EXPECT_TRUE(pixelIs(img, 25, 22, Clear));
    EXPECT_TRUE(ctx->ctm().isIdentity());

    ctx->saveGState();
    // Cairo puts a context that receives a non-invertible matrix into a lasting error state, which
    // a restore does not clear. The zero scale, and the translation on top of it, must therefore
    // not reach cairo as they are.
    ctx->scaleCTM(0, 0);
    ctx->fillRect(Rect(0, 0, 40, 40));
    ctx->translateCTM(5, 5);
    ctx->restoreGState();
    EXPECT_TRUE(pixelIs(image(), 2, 2, Clear));
    // The context is still healthy afterwards.
    ctx->fillRect(Rect(0, 0, 4, 4));
    EXPECT_TRUE(pixelIs(image(), 2, 2, Red));
}

TEST_F(GfxCanvas, TransparencyLayerCompositesAsOneWithTheAlpha) {
    ctx->setAlpha(0.5);
    ctx->setFillColor(Red);
    // The layer takes over the alpha of 0.5 for its result and starts with 1.0 inside, so its
    // contents are not faded twice.
    ctx->beginTransparencyLayer();
    EXPECT_EQ(ctx->alpha(), 1.0);
    ctx->fillRect(Rect(0, 0, 30, 20));
    ctx->fillRect(Rect(10, 0, 30, 20));  // overlapping: no darker inside the layer
    ctx->saveGState();                   // left open: the end closes it
    ctx->endTransparencyLayer();
    EXPECT_EQ(ctx->alpha(), 0.5);
    // Without a layer the overlap builds up.
    ctx->fillRect(Rect(0, 20, 30, 20));
    // Here the fills are faded one by one: where the two overlap, 0.5 + 0.5 x (1 - 0.5) = 0.75,
    // while the layer above stays at 0.5.
    ctx->fillRect(Rect(10, 20, 30, 20));
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 5, 10, Red.withAlpha(0.5)));
    EXPECT_TRUE(pixelIs(img, 20, 10, Red.withAlpha(0.5)));
    EXPECT_TRUE(pixelIs(img, 20, 30, Red.withAlpha(0.75)));
}

TEST_F(GfxCanvas, StrokeSettingsRoundCapsAndDashes) {
    // A zero-length segment with round caps leaves a dot (a pencil tap).
    ctx->setLineCap(gfx::LineCap::Round);
    ctx->setLineWidth(6);
    ctx->setStrokeColor(Red);
    ctx->moveTo(10, 10);
    ctx->addLineTo(10, 10);
    ctx->strokePath();
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 10, 10, Red));
    EXPECT_TRUE(pixelIs(img, 20, 10, Clear));

    ctx->setLineCap(gfx::LineCap::Butt);
    ctx->setLineWidth(2);
    // From x = 0 the pattern is on to 4, off to 8 and on to 12, so pixels 2 and 10 are painted and
    // 6 is a gap.
    ctx->setLineDash(0, {4, 4});
    ctx->strokeLineSegments({Point{0, 30}, Point{40, 30}});
    img = image();
    EXPECT_TRUE(pixelIs(img, 2, 30, Red));
    EXPECT_TRUE(pixelIs(img, 6, 30, Clear));
    EXPECT_TRUE(pixelIs(img, 10, 30, Red));

    // An arc continues the current sub-path with a line to its start.
    ctx->setLineDash(0, {});
    ctx->moveTo(2, 5);
    // The arc starts at angle π, at (25, 5), so the joining line runs there from (2, 5) and pixel
    // (12, 5) lies on it. An arc begun as a new sub-path would leave that pixel empty.
    ctx->addArc(30, 5, 5, std::numbers::pi, 2 * std::numbers::pi, true);
    ctx->strokePath();
    img = image();
    EXPECT_TRUE(pixelIs(img, 12, 5, Red));
    EXPECT_TRUE(pixelIs(img, 30, 0, Red));  // the top of the arc (y grows downwards: clockwise from π goes up)

    // A path object strokes with its own settings.
    gfx::Path line;
    line.moveTo({0, 20});
    line.lineTo({40, 20});
    line.setLineWidth(4);
    ctx->setStrokeColor(Blue);
    ctx->stroke(line);
    img = image();
    // A width of 4 covers rows 18 to 21; the context's own width of 2 would stop after row 20.
    EXPECT_TRUE(pixelIs(img, 6, 21, Blue));
}

TEST_F(GfxCanvas, ImagesStretchAndResizableImagesKeepTheirCaps) {
    // Three columns: red, green, blue; one pixel each.
    auto strip = gfx::Context::makeBitmapPixels(3, 1, 1, false);
    strip->setFillColor(Red);
    strip->fillRect(Rect(0, 0, 1, 1));
    strip->setFillColor(Color::greenColor());
    strip->fillRect(Rect(1, 0, 1, 1));
    strip->setFillColor(Blue);
    strip->fillRect(Rect(2, 0, 1, 1));
    auto tile = strip->makeImage();

    // A left cap of 1 is followed by one column that stretches, and the rest is the right cap: 3 -
    // 1 - 1 = 1. A top cap of 0 means no fixed rows.
    auto stretchable = tile->stretchableImage(1, 0);
    EXPECT_EQ(stretchable->capInsets(), (gfx::EdgeInsets{0, 1, 0, 1}));
    ctx->drawImage(*stretchable, Rect(0, 0, 40, 10));
    ctx->drawImage(*tile, Rect(0, 20, 30, 10));
    auto img = image();
    EXPECT_TRUE(pixelIs(img, 0, 5, Red));
    EXPECT_TRUE(pixelIs(img, 20, 5, Color::greenColor()));
    EXPECT_TRUE(pixelIs(img, 39, 5, Blue));
    EXPECT_TRUE(pixelIs(img, 2, 5, Color::greenColor(), 0.1));  // the cap stays one point wide
    // Stretched plainly, each column takes a third.
    EXPECT_TRUE(pixelIs(img, 4, 25, Red));
    EXPECT_TRUE(pixelIs(img, 15, 25, Color::greenColor(), 0.06));
    EXPECT_TRUE(pixelIs(img, 26, 25, Blue));

    ctx->clearRect(Rect(0, 0, 40, 40));
    ctx->drawImage(*tile, Rect(0, 0, 30, 10), BlendMode::Normal, 0.5);
    EXPECT_TRUE(pixelIs(image(), 15, 5, Color::greenColor().withAlpha(0.5), 0.06));
}

TEST_F(GfxCanvas, PatternColoursTileTheirImage) {
    // A 4 x 1 tile with one grey dot, as a dotted separator uses.
    auto tileContext = gfx::Context::makeBitmap(Size{4, 1}, 1, false);
    tileContext->setStrokeColor(Color::grayColor());
    // A one-point line centred on y = 0.5 fills the single row, and from 2 to 3 it paints one
    // pixel. Repeated every 4 points, the dot shows at 2, 6 and 10.
    tileContext->strokeLineSegments({Point{2, 0.5}, Point{3, 0.5}});
    ctx->setFillColor(Color::patternImage(tileContext->makeImage()));
    ctx->fillRect(Rect(0, 0, 12, 1));
    auto img = image();
    for (int x : {2, 6, 10}) EXPECT_TRUE(pixelIs(img, x, 0, Color::grayColor()));
    for (int x : {0, 4, 8, 11}) EXPECT_TRUE(pixelIs(img, x, 0, Clear));
}

TEST_F(GfxCanvas, ClearRectMakesPixelsTransparentOrBlackWhenOpaque) {
    ctx->setFillColor(Red);
    ctx->fillRect(Rect(0, 0, 40, 40));
    ctx->clearRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(pixelIs(image(), 5, 5, Clear));
    EXPECT_TRUE(pixelIs(image(), 15, 15, Red));

    auto opaque = gfx::Context::makeBitmap(Size{10, 10}, 1, true);
    EXPECT_TRUE(pixelIs(opaque->makeImage(), 5, 5, Color::blackColor()));
    opaque->setFillColor(Red.withAlpha(0.5));
    opaque->fillRect(Rect(0, 0, 10, 10));
    opaque->clearRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(pixelIs(opaque->makeImage(), 2, 2, Color::blackColor()));
    EXPECT_TRUE(pixelIs(opaque->makeImage(), 7, 7, Color(0.5, 0, 0)));
}

TEST_F(GfxCanvas, TextIsDrawnInsideItsRectangleAndAligned) {
    gfx::TextStyle style;
    style.font = gfx::Font::named("HelveticaNeue-Bold", 14);
    style.color = Blue;
    ASSERT_TRUE(style.font);

    // Finds the first and last pixel column holding a pixel with alpha above 0.5. Both stay -1
    // when there is none, so an upper bound on last proves something only together with first >=
    // 0.
    auto darkColumns = [](const gfx::ImagePtr& img, int& first, int& last) {
        first = -1;
        last = -1;
        for (int x = 0; x < img->pixelWidth(); ++x) {
            for (int y = 0; y < img->pixelHeight(); ++y) {
                if (img->colorAt(x, y).alpha > 0.5) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        }
    };

    Size drawn = ctx->drawText("Hi", Rect(0, 5, 40, 30), style);
    EXPECT_GT(drawn.width, 5);
    int first, last;
    darkColumns(image(), first, last);
    ASSERT_GE(first, 0);
    EXPECT_LT(first, 4);

    ctx->clearRect(Rect(0, 0, 40, 40));
    style.alignment = gfx::TextAlignment::Right;
    ctx->drawText("Hi", Rect(0, 5, 40, 30), style);
    darkColumns(image(), first, last);
    EXPECT_GT(last, 34);
    EXPECT_GT(first, 20);

    // Text too long for one line is cut at the rectangle.
    ctx->clearRect(Rect(0, 0, 40, 40));
    style.alignment = gfx::TextAlignment::Left;
    style.numberOfLines = 1;
    style.lineBreakMode = gfx::LineBreakMode::Clip;
    ctx->drawText("Wide text that goes on", Rect(0, 0, 20, 30), style);
    darkColumns(image(), first, last);
    ASSERT_GE(first, 0) << "the visible part of cut text must still be drawn";
    EXPECT_LE(last, 20);

    // Lines beyond the rectangle's height are cut; the ones that fit are drawn.
    ctx->clearRect(Rect(0, 0, 40, 40));
    style.numberOfLines = 0;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    ctx->drawText("a b c d e f g h", Rect(0, 0, 40, 20), style);
    darkColumns(image(), first, last);
    EXPECT_GE(first, 0);
}

TEST(GfxImageContext, StackNestsPerThreadAndStaysBalanced) {
    EXPECT_FALSE(gfx::currentContext());
    gfx::beginImageContext(Size{10, 20}, false, 2.0);
    auto outer = gfx::currentContext();
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->scale(), 2.0);
    gfx::beginImageContext(Size{3, 3});
    EXPECT_NE(gfx::currentContext(), outer);
    EXPECT_EQ(gfx::imageFromCurrentImageContext()->size(), (Size{3, 3}));
    gfx::endImageContext();
    EXPECT_EQ(gfx::currentContext(), outer);
    auto image = gfx::imageFromCurrentImageContext();
    EXPECT_EQ(image->size(), (Size{10, 20}));
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->scale(), 2.0);

    // Another thread has a stack of its own.
    bool otherSawNone = false;
    std::thread([&] { otherSawNone = gfx::currentContext() == nullptr; }).join();
    EXPECT_TRUE(otherSawNone);

    // A pushed drawing context is not an image context: no image, and end leaves it.
    auto plain = gfx::Context::makeBitmap(Size{5, 5}, 1, false);
    gfx::pushContext(plain);
    EXPECT_FALSE(gfx::imageFromCurrentImageContext());
    // The plain context is on top, so this end must not remove it or the image context under it;
    // popContext takes it off.
    gfx::endImageContext();
    EXPECT_EQ(gfx::currentContext(), plain);
    gfx::popContext();
    EXPECT_EQ(gfx::currentContext(), outer);

    // An empty size gives no context but keeps begin and end balanced.
    gfx::beginImageContext(Size{0, 10}, false, 1.0);
    EXPECT_FALSE(gfx::currentContext());
    EXPECT_FALSE(gfx::imageFromCurrentImageContext());
    // The begin with no area still took a place on the stack. Without it this end would remove
    // outer instead.
    gfx::endImageContext();
    EXPECT_EQ(gfx::currentContext(), outer);
    gfx::endImageContext();
    EXPECT_FALSE(gfx::currentContext());
}

TEST_F(GfxCanvas, AnImageTakenKeepsItsPixelsWhileTheContextDrawsOn) {
    // The sketch canvas takes the image after every touch and keeps drawing into the same context.
    ctx->setFillColor(Red);
    ctx->fillRect(Rect(0, 0, 10, 10));
    auto first = image();
    // Compares pointers: with no drawing in between, the same image object is handed out again.
    EXPECT_EQ(image(), first);  // nothing drawn in between
    ctx->setFillColor(Blue);
    ctx->fillRect(Rect(0, 0, 40, 40));
    auto second = image();
    EXPECT_TRUE(pixelIs(first, 5, 5, Red));
    EXPECT_TRUE(pixelIs(first, 20, 20, Clear));
    EXPECT_TRUE(pixelIs(second, 5, 5, Blue));
    ctx->clearRect(Rect(0, 0, 40, 40));
    EXPECT_TRUE(pixelIs(second, 20, 20, Blue));
    // Drawing straight through cairo detaches the image too.
    auto third = image();
    // Calls on the raw cairo_t go past the context unseen, so handing it out is the last point
    // where the pixels of third can be separated from the canvas.
    cairo_t* cr = ctx->cairo();
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    EXPECT_TRUE(pixelIs(third, 20, 20, Clear));
    EXPECT_TRUE(pixelIs(image(), 20, 20, Red));
}

TEST(GfxImageContext, ScaleZeroMeansTheMainScreensScale) {
    gfx::setMainScreenScale(3.0);
    gfx::beginImageContext(Size{10, 10}, false, 0);
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    // The setting outlasts this test. It is put back before the assertions, because a failing
    // ASSERT returns from the test and would leave 3.0 for the ones that follow.
    gfx::setMainScreenScale(1.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 3.0);
    EXPECT_EQ(image->pixelWidth(), 30);
}

TEST(GfxImageContext, ScaleTwoDrawsInPointsAtTwiceThePixels) {
    gfx::beginImageContext(Size{10, 10}, false, 2.0);
    auto ctx = gfx::currentContext();
    ctx->setFillColor(Red);
    // Points 5 to 10 become pixels 10 to 20, so pixel 10 is the first red one and 9 the last empty
    // one; pixelIs counts in pixels.
    ctx->fillRect(Rect(5, 5, 5, 5));
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    EXPECT_TRUE(pixelIs(image, 19, 19, Red));
    EXPECT_TRUE(pixelIs(image, 10, 10, Red));
    EXPECT_TRUE(pixelIs(image, 9, 9, Clear));
}

}  // namespace
