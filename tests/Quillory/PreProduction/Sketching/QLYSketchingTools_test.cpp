// The older edition's sketching tools (where the spray's blocks go along a move, their squares and
// greys, the pencil's line) and the drawing layer that hands touches to them (its bitmap, its
// tools, clearing, a starting sketch and a resize).

#include "Quillory/PreProduction/Sketching/QLYScreenshotDrawingView.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace qly;

// Compares channel by channel, limits included. The default 0.02 is about 5 steps of 255, enough
// for rounding in an 8-bit bitmap. Alpha counts too, so an unpainted pixel cannot pass for an
// opaque colour.
bool sketchToolColourNear(const gfx::Color& a, const gfx::Color& b, double tolerance = 0.02) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// A spray on its own 200 x 200 bitmap at scale 1, counting the random numbers it asks for (one per
// square, 25 per block).
struct QLYSprayProbe {
    // The random source captures this, so a probe must stay where it was built; a copy or move
    // would leave the spray counting into the old object. The spray gets a raw context pointer,
    // and context is declared before spray so that it is destroyed after it.
    QLYSprayProbe() {
        context = gfx::Context::makeBitmap({200, 200}, 1, false);
        spray.prepare(context.get());
        spray.setRandomSource([this] {
            ++squares;
            return value;
        });
    }
    // Takes a new image on each call, so it shows what has been drawn up to now. At scale 1 a
    // point and a pixel are the same.
    gfx::Color at(int x, int y) const { return context->makeImage()->colorAt(x, y); }
    gfx::ContextPtr context;
    QLYSketchingToolSpray spray;
    int squares = 0;
    // Handed out for each square, which gives a whole block one grey and makes its pixels
    // predictable.
    std::uint32_t value = 0;
};

TEST(QLYSketchingTools, TheSprayPutsBlocksAlongAMoveAndNowhereElse) {
    // The value lastPoint() holds between strokes. A move that starts from it gets its block at
    // once, without the 4-point test.
    const gfx::Point none = QLYSketchingToolSpray::NoPoint();
    struct Case {
        const char* name;
        gfx::Point last, to;
        std::vector<gfx::Point> blocks;
        gfx::Point lastAfter;
    };
    // Beyond 12.5 points the move is cut into the fewest equal steps of at most 12.5, with blocks
    // only at the inner joints: 25 points make two steps and one block, 30 points make three steps
    // of 10 and two blocks. The end point stays bare but still becomes the last point.
    const Case cases[] = {
        {"the first move of a stroke, however short", none, {51, 50}, {{51, 50}}, {51, 50}},
        {"within 4 points of the last block: nothing, the last point stays", {50, 50}, {53, 50}, {}, {50, 50}},
        {"just over 4 points: one block at the new point", {50, 50}, {54.5, 50}, {{54.5, 50}}, {54.5, 50}},
        {"exactly 12.5 points: still one block at the new point", {50, 50}, {62.5, 50}, {{62.5, 50}}, {62.5, 50}},
        {"25 points: one block half-way, none at the new point", {50, 50}, {75, 50}, {{62.5, 50}}, {75, 50}},
        {"30 points: two blocks a third apart", {50, 50}, {50, 80}, {{50, 60}, {50, 70}}, {50, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLYSprayProbe probe;
        // Puts the spray in mid-stroke without a beginTouch. This has to follow prepare(), which
        // the probe's constructor has already called, because prepare() forgets the last point.
        probe.spray.setLastPoint(c.last);
        probe.spray.moveTouch(nullptr, c.to);
        // Catches blocks in the wrong place as well: the pixel checks below only show that the
        // expected ones are there, while a surplus block would add 25 to the count.
        EXPECT_EQ(probe.squares, 25 * static_cast<int>(c.blocks.size()));
        // A move that is too short leaves the last point alone, so small moves add up: from 50, a
        // move to 53 does nothing, but a following one to 55 is 5 points away and sprays.
        EXPECT_EQ(probe.spray.lastPoint(), c.lastAfter);
        for (const auto& block : c.blocks)
            EXPECT_EQ(probe.at(static_cast<int>(block.x), static_cast<int>(block.y)).alpha, 1)
                << block.x << "," << block.y;
    }

    // Neither the point where the finger goes down nor where it lifts is sprayed; the lift ends
    // the stroke.
    QLYSprayProbe tap;
    tap.spray.beginTouch(nullptr, {50, 50});
    tap.spray.endTouch(nullptr, {50, 50});
    EXPECT_EQ(tap.squares, 0);
    // The first move of a stroke sets the last point, which gives the lift something to clear.
    tap.spray.moveTouch(nullptr, {100, 100});
    tap.spray.endTouch(nullptr, {100, 100});
    EXPECT_EQ(tap.spray.lastPoint(), none);
    tap.spray.prepare(tap.context.get());
    EXPECT_EQ(tap.spray.lastPoint(), none) << "a new bitmap forgets the last point too";
}

TEST(QLYSketchingTools, ABlockIsTwentyFiveOpaqueGreySquaresAboutItsCentre) {
    struct Case {
        std::uint32_t random;
        double grey;
    };
    // The greys follow 0.60 + (random mod 40) / 100: 39 gives 0.99, 40 wraps round to 0.60, 1000
    // is 25 times 40 and gives 0.60 again, and 1019 leaves 19, so 0.79.
    for (const Case c : {Case{0, 0.60}, Case{39, 0.99}, Case{40, 0.60}, Case{1000, 0.60}, Case{1019, 0.79}}) {
        SCOPED_TRACE(c.random);
        QLYSprayProbe probe;
        probe.value = c.random;
        probe.spray.drawBlockAtPoint({100, 100});
        EXPECT_TRUE(sketchToolColourNear(probe.at(100, 100), gfx::Color::withWhite(c.grey), 0.01));
    }
    QLYSprayProbe probe;
    probe.spray.drawBlockAtPoint({100, 100});
    // The block covers 87.5 to 112.5 on both axes. Pixels 88 and 111 lie wholly inside, 86 and 113
    // wholly outside; 87 and 112 are half covered and are left out because their alpha depends on
    // edge smoothing.
    EXPECT_EQ(probe.at(88, 88).alpha, 1) << "the block reaches 12.5 points out";
    EXPECT_EQ(probe.at(111, 111).alpha, 1);
    EXPECT_EQ(probe.at(86, 100).alpha, 0);
    EXPECT_EQ(probe.at(100, 113).alpha, 0);

    // Each square draws its own grey from the system's random source.
    QLYSketchingToolSpray spray;
    auto context = gfx::Context::makeBitmap({200, 200}, 1, false);
    spray.prepare(context.get());
    spray.drawBlockAtPoint({100, 100});
    auto image = context->makeImage();
    // A square is 25 / 5 = 5 points wide, so the centres are at 87.5 + 2.5 = 90, then 95, 100, 105
    // and 110.
    std::vector<double> greys;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) greys.push_back(image->colorAt(90 + 5 * i, 90 + 5 * j).red);
    // One square unlike the first is enough. With 40 greys to choose from, 25 equal draws are too
    // unlikely to matter.
    int distinct = 0;
    for (std::size_t i = 1; i < greys.size(); ++i) distinct += greys[i] != greys[0];
    EXPECT_GT(distinct, 0);
    for (double grey : greys) {
        // Slightly under the lowest grey, 0.60, to leave room for rounding to 8 bits.
        EXPECT_GE(grey, 0.59);
        EXPECT_LE(grey, 1.0);
    }
}

TEST(QLYSketchingTools, ThePencilStrokesEachMoveInRedAndTheLiftAddsNothing) {
    auto context = gfx::Context::makeBitmap({100, 100}, 1, false);
    QLYSketchingToolPencil pencil;
    pencil.prepare(context.get());
    EXPECT_EQ(pencil.currentContext(), context.get());
    // The move should paint x 10 to 50 and the lift would add 50 to 90 if it drew, so the checks
    // look at the middle of both stretches, x 30 and x 70. A 5-point line about y 50 covers 47.5
    // to 52.5: row 51 is inside, row 54 is clear.
    pencil.beginTouch(nullptr, {10, 50});
    pencil.moveTouch(nullptr, {50, 50});
    pencil.endTouch(nullptr, {90, 50});
    auto image = context->makeImage();
    EXPECT_TRUE(sketchToolColourNear(image->colorAt(30, 50), gfx::Color::redColor()));
    EXPECT_TRUE(sketchToolColourNear(image->colorAt(30, 51), gfx::Color::redColor())) << "5 points wide";
    EXPECT_EQ(image->colorAt(30, 54).alpha, 0);
    EXPECT_EQ(image->colorAt(70, 50).alpha, 0) << "the lift draws no last segment";
}

// The drawing layer over a 100 x 100 screenshot at scale 2 in a window, touched through the host.
class QLYDrawingViewTest : public testsupport::TempHomeTest {
protected:
    // A null overlay means no starting sketch. The screenshot has to be taken before
    // endImageContext(), which closes the context it is read from. The canvas sits at the window's
    // origin, so the points given to the host are also canvas points.
    void makeCanvas(gfx::ImagePtr overlay = nullptr) {
        gfx::beginImageContext({100, 100}, true, 2);
        gfx::currentContext()->setFillColor(gfx::Color::rgb(0x203050));
        gfx::currentContext()->fillRect({0, 0, 100, 100});
        auto screenshot = gfx::imageFromCurrentImageContext();
        gfx::endImageContext();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        canvas = QLYScreenshotDrawingView::make(std::move(overlay), screenshot);
        canvas->setFrame({0, 0, 100, 100});
        window->addSubview(canvas);
        window->makeKeyAndVisible();
    }
    // The window is null if a test stops before makeCanvas(). Hiding it here happens while the
    // host member is still alive.
    void TearDown() override {
        if (window) window->setHidden(true);
    }
    // Takes points and converts them to pixels: (50, 70) at scale 2 reads pixel (100, 140). The
    // image is used unchecked, so a sketch must exist; after clearSketches() there is none until
    // the next touch.
    gfx::Color at(double x, double y) const {
        auto image = canvas->sketchImage();
        return image->colorAt(static_cast<int>(x * image->scale()), static_cast<int>(y * image->scale()));
    }

    // Declared first and so destroyed last, after the canvas and the window.
    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<QLYScreenshotDrawingView> canvas;
};

TEST_F(QLYDrawingViewTest, TouchesDrawWithTheCurrentToolIntoAKeptBitmap) {
    makeCanvas();
    EXPECT_FALSE(canvas->isOpaque());
    EXPECT_EQ(canvas->currentTool(), canvas->pencil());
    EXPECT_FALSE(canvas->sketchImage());
    EXPECT_FALSE(canvas->touchDrawingContext()) << "none until the first touch";

    ASSERT_TRUE(host.tap({30, 30}));
    ASSERT_TRUE(canvas->sketchImage()) << "a single touch makes a transparent sketch";
    EXPECT_EQ(canvas->sketchImage()->scale(), 2) << "the screenshot's scale";
    EXPECT_EQ(at(30, 30).alpha, 0) << "only moves mark";
    auto bitmap = canvas->touchDrawingContext();

    ASSERT_TRUE(host.drag({10, 70}, {90, 70}));
    EXPECT_EQ(canvas->touchDrawingContext(), bitmap) << "kept from one touch to the next";
    EXPECT_TRUE(sketchToolColourNear(at(50, 70), gfx::Color::redColor(), 0.05));

    canvas->switchType();
    EXPECT_EQ(canvas->currentTool(), canvas->spray());
    ASSERT_TRUE(host.drag({20, 20}, {80, 20}));
    EXPECT_EQ(at(50, 20).alpha, 1) << "grey blocks along the way";
    // Tells the spray from the pencil: pencil red has a red channel of 1, while the lightest grey
    // is 0.99.
    EXPECT_LT(at(50, 20).red, 1);
    canvas->switchType();
    EXPECT_EQ(canvas->currentTool(), canvas->pencil());

    canvas->clearSketches();
    EXPECT_FALSE(canvas->sketchImage());
    EXPECT_FALSE(canvas->touchDrawingContext());
    // A new stroke is needed before at() has an image to read. It runs at y 40, away from the old
    // line at y 70, so that a returning line would show.
    ASSERT_TRUE(host.drag({10, 40}, {90, 40}));
    EXPECT_EQ(at(50, 70).alpha, 0) << "the cleared line does not come back";
    EXPECT_TRUE(sketchToolColourNear(at(50, 40), gfx::Color::redColor(), 0.05));
}

TEST_F(QLYDrawingViewTest, AStartingSketchIsKeptAndScaledWhenTheViewChangesSize) {
    gfx::beginImageContext({100, 100}, false, 2);
    gfx::currentContext()->setFillColor(gfx::Color::rgb(0x00FF00));
    // Only the left half is painted; the right half stays transparent and shows later how far the
    // sketch was stretched.
    gfx::currentContext()->fillRect({0, 0, 50, 100});
    auto overlay = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();

    makeCanvas(overlay);
    EXPECT_EQ(canvas->sketchImage(), overlay) << "shown from the start";
    ASSERT_TRUE(host.drag({60, 80}, {90, 80}));
    EXPECT_TRUE(sketchToolColourNear(at(20, 20), gfx::Color::rgb(0x00FF00)));
    EXPECT_TRUE(sketchToolColourNear(at(75, 80), gfx::Color::redColor(), 0.05));
    auto bitmap = canvas->touchDrawingContext();

    canvas->setFrame({0, 0, 200, 50});
    // A tap leaves no mark, so whatever the new bitmap holds came from the old sketch.
    ASSERT_TRUE(host.tap({190, 10}));
    EXPECT_NE(canvas->touchDrawingContext(), bitmap) << "a new bitmap for the new size";
    ASSERT_TRUE(canvas->sketchImage());
    EXPECT_EQ(canvas->sketchImage()->size(), gfx::Size(200, 50));
    // Doubling the width moves the green edge from x 50 to x 100. Point 80 is green only if the
    // sketch was stretched, and 120 comes from the old 60, which was clear. The red line, once at
    // y 80, is now near y 40, out of the way of both checks at y 10.
    EXPECT_TRUE(sketchToolColourNear(at(80, 10), gfx::Color::rgb(0x00FF00))) << "the old sketch, stretched";
    EXPECT_EQ(at(120, 10).alpha, 0);
}

}  // namespace
