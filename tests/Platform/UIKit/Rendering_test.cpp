/*
 * Builds small scenes of windows and views, draws them into images and checks single pixels. Three
 * ways of drawing are covered: the host's snapshot of the whole screen, a view's hierarchy drawn
 * into the current image context, and a layer rendered straight into a context. The sample points
 * lie close to either side of an edge or deep inside a shape, so moving a frame means working them
 * out again. Each image context that is begun must be ended, and its image taken before that.
 */
#include "Platform/UIKit/Rendering.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "tests/Platform/UIKit/UIKitTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using gfx::Color;
using uikit_testing::pixelIs;
using uikit_testing::UIKitTest;

const Color White = Color::whiteColor();
const Color Red = Color::redColor();
const Color Blue = Color::blueColor();
const Color Green = Color::greenColor();
const Color Black = Color::blackColor();

class UIRendering : public UIKitTest {
protected:
    gfx::ImagePtr shot(const ui::ScreenSnapshotOptions& options = {}) { return host.snapshot(options); }
};

TEST_F(UIRendering, SnapshotPixelsShowWindowsInOrderWithTheirViews) {
    auto app = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, White);
    auto box = makeView({10, 10, 100, 100}, Red);
    // Half red over white gives (1, 0, 0) / 2 + (1, 1, 1) / 2 = (1, 0.5, 0.5), the colour checked
    // at (60, 60).
    box->setAlpha(0.5);
    app->addSubview(box);
    auto turned = makeView({200, 200, 40, 40}, Green);
    turned->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 4));
    app->addSubview(turned);
    auto overlay = makeWindow({0, 400, 320, 168}, ui::WindowLevelAlert + 100, Blue);

    auto image = shot();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->pixelHeight(), 568);
    EXPECT_TRUE(pixelIs(image, 5, 5, White));
    EXPECT_TRUE(pixelIs(image, 60, 60, Color(1, 0.5, 0.5)));  // half red over white
    // The turned square reaches its corners out along the axes: (220, 220 − 28) is inside.
    EXPECT_TRUE(pixelIs(image, 220, 194, Green));
    // After the turn the corners lie about 28.3 points from the centre (220, 220) along the axes.
    // The point (202, 202) is 18 + 18 = 36 away when measured along them, so it falls outside,
    // though the unturned square would cover it.
    EXPECT_TRUE(pixelIs(image, 202, 202, White)) << "the unturned corner is empty";
    EXPECT_TRUE(pixelIs(image, 100, 450, Blue)) << "the overlay lies above";

    // The same screen without the overlay (the app's part of it).
    ui::ScreenSnapshotOptions options;
    // Windows are matched by address. One that is left out is not hidden, merely not drawn, so the
    // app's white shows in its place.
    options.include = [&](const ui::Window& w) { return &w != overlay.get(); };
    auto withoutOverlay = shot(options);
    EXPECT_TRUE(pixelIs(withoutOverlay, 100, 450, White));
    EXPECT_TRUE(pixelIs(withoutOverlay, 60, 60, Color(1, 0.5, 0.5)));
    // Hidden windows never show; the backdrop is black.
    app->setHidden(true);
    // The overlay is still visible but starts at y 400, so nothing covers (5, 5).
    EXPECT_TRUE(pixelIs(shot(), 5, 5, Black));
}

TEST_F(UIRendering, WindowsDrawnOneByOneCanLeaveOutAnOverlay) {
    auto app = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, White);
    app->makeKeyWindow();
    // A second window of the app, shrunk to half its size about its centre (160, 434).
    auto sheet = makeWindow({0, 300, 320, 268}, ui::WindowLevelNormal, Green);
    // Halving 320 x 268 about (160, 434) leaves x 80 to 240 and y 367 to 501. So (85, 370) is just
    // inside, and (20, 400) is outside although the unscaled window would cover it.
    sheet->setTransform(gfx::AffineTransform::makeScale(0.5, 0.5));
    auto overlay = makeWindow({0, 0, 320, 568}, ui::WindowLevelAlert + 100, Blue);

    // As a screenshot of the app draws it: each window but the overlay, lowest level first,
    // placed by its centre, transform and anchor point, drawing its own hierarchy.
    auto screen = ui::Screen::mainScreen();
    gfx::beginImageContext(screen->bounds().size, false, screen->scale());
    auto context = gfx::currentContext();
    for (const auto& window : host.application().windows()) {
        if (window == overlay) continue;
        // The matrix changes below add up, so without saving and restoring, each window would be
        // placed relative to the one before.
        context->saveGState();
        gfx::Point centre = window->center();
        gfx::Point anchor = window->layer()->anchorPoint();
        // A window's point passes through these three steps from last to first. With the anchor in
        // the middle, the sheet's corner (0, 0) goes to (-160, -134), is halved to (-80, -67) and
        // lands at (80, 367).
        context->translateCTM(centre.x, centre.y);
        context->concatCTM(window->transform());
        context->translateCTM(-window->bounds().size.width * anchor.x, -window->bounds().size.height * anchor.y);
        // The bounds are used because they leave the transform out; the context has already
        // applied it.
        EXPECT_TRUE(window->drawViewHierarchyInRect(window->bounds(), true));
        context->restoreGState();
    }
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();

    EXPECT_TRUE(pixelIs(image, 10, 10, White));
    EXPECT_TRUE(pixelIs(image, 160, 434, Green));
    EXPECT_TRUE(pixelIs(image, 85, 370, Green));
    EXPECT_TRUE(pixelIs(image, 20, 400, White)) << "outside the shrunk window";
    EXPECT_TRUE(pixelIs(shot(), 20, 400, Blue)) << "while the screen shows the overlay";
}

TEST_F(UIRendering, LayerCornersBordersClipsAndMasks) {
    auto window = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, White);
    auto rounded = makeView({0, 0, 100, 100}, Red);
    // The corner's arc is centred on (30, 30). The point (2, 2) is about 39.6 away from that, more
    // than the radius of 30, so it stays white.
    rounded->layer()->setCornerRadius(30);
    rounded->layer()->setBorderWidth(4);
    rounded->layer()->setBorderColor(Blue);
    window->addSubview(rounded);

    auto clipper = makeView({150, 0, 50, 50}, Green);
    clipper->setClipsToBounds(true);
    // In the window this covers (175, 25) to (275, 125), while the clip ends at (200, 50). So
    // (190, 40) is in both, and (190, 60) is in the subview but below the clip.
    auto spill = makeView({25, 25, 100, 100}, Red);
    clipper->addSubview(spill);
    window->addSubview(clipper);

    auto masked = makeView({0, 200, 100, 100}, Blue);
    auto mask = std::make_shared<ui::Layer>();
    mask->setFrame({0, 0, 50, 100});
    // A mask works by its opacity, not its colour: where it is opaque black the layer still shows
    // blue. It covers just the left half.
    mask->setBackgroundColor(Black);
    masked->layer()->setMask(mask);
    window->addSubview(masked);

    auto image = shot();
    EXPECT_TRUE(pixelIs(image, 2, 2, White)) << "outside the rounded corner";
    EXPECT_TRUE(pixelIs(image, 50, 50, Red));
    EXPECT_TRUE(pixelIs(image, 50, 2, Blue)) << "the border along the top";
    EXPECT_TRUE(pixelIs(image, 190, 40, Red)) << "the spilling subview inside the clip";
    EXPECT_TRUE(pixelIs(image, 190, 60, White)) << "and cut at the clip";
    EXPECT_TRUE(pixelIs(image, 25, 250, Blue)) << "under the mask";
    EXPECT_TRUE(pixelIs(image, 75, 250, White)) << "where the mask is clear";
}

TEST_F(UIRendering, ShadowsFallOutsideTheLayer) {
    auto window = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, White);
    for (bool withPath : {false, true}) {
        // The card is as white as the window, so a black pixel can come from nothing but the
        // shadow.
        auto card = makeView({50, 50, 100, 100}, White);
        card->layer()->setShadowOpacity(1);
        // With no blur the shadow is a hard-edged copy of the card, moved to cover 60 to 160 both
        // ways. So (155, 155) lies in it beyond the card, which ends at 150, and (45, 100) lies
        // left of both.
        card->layer()->setShadowRadius(0);
        card->layer()->setShadowOffset({10, 10});
        // The path is in the layer's own coordinates and equals the outline of the card, so both
        // rounds must look the same.
        if (withPath) card->layer()->setShadowPath(gfx::Path::rect(card->bounds()));
        window->addSubview(card);
        auto image = shot();
        EXPECT_TRUE(pixelIs(image, 155, 155, Black)) << withPath;
        EXPECT_TRUE(pixelIs(image, 100, 100, White)) << withPath;
        EXPECT_TRUE(pixelIs(image, 45, 100, White)) << withPath;
        // Without this, the first card's shadow would still be there to satisfy the second round's
        // check.
        card->removeFromSuperview();
    }
}

class Stripes : public ui::View {
public:
    using View::View;
    void drawRect(const gfx::Rect& rect) override {
        ++draws;
        auto context = gfx::currentContext();
        context->setFillColor(Blue);
        // This takes rect to be the view's whole bounds. At 40 x 40 it paints x 0 to 20 and leaves
        // the rest clear, so the window's white shows at x 30.
        context->fillRect({0, 0, rect.size.width / 2, rect.size.height});
        // Drawing beyond the bounds is cut off.
        context->fillRect({rect.size.width, 0, 50, 50});
    }
    int draws = 0;
};

TEST_F(UIRendering, DrawnContentLabelsAndImages) {
    auto window = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, White);
    auto stripes = std::make_shared<Stripes>(gfx::Rect(0, 0, 40, 40));
    window->addSubview(stripes);

    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 100, 320, 40});
    label->setText("WWWWWWWW");
    label->setFont(gfx::Font::boldSystemFont(30));
    label->setTextAlignment(gfx::TextAlignment::Center);
    window->addSubview(label);

    // A red 10 x 20 image, fitted into a 100 x 100 view: 50 x 100 in the middle.
    gfx::beginImageContext({10, 20}, true, 1);
    gfx::currentContext()->setFillColor(Red);
    gfx::currentContext()->fillRect({0, 0, 10, 20});
    // The image must be taken while its context is still the current one.
    auto red = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    auto picture = std::make_shared<ui::ImageView>(red);
    // A view made from an image starts out at the image's size, at the origin.
    EXPECT_EQ(picture->frame(), gfx::Rect(0, 0, 10, 20));
    picture->setFrame({0, 200, 100, 100});
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    window->addSubview(picture);

    auto image = shot();
    EXPECT_TRUE(pixelIs(image, 10, 20, Blue));
    EXPECT_TRUE(pixelIs(image, 30, 20, White));
    EXPECT_TRUE(pixelIs(image, 45, 20, White)) << "drawing outside the bounds is clipped";
    EXPECT_GE(stripes->draws, 1);
    // Row 120 runs through the middle of the label, which spans y 100 to 140. Counting dark pixels
    // avoids relying on where the strokes of each letter fall.
    int dark = 0;
    for (int x = 0; x < 320; ++x) {
        if (image->colorAt(x, 120).red < 0.5) ++dark;
    }
    EXPECT_GT(dark, 20) << "the label's text is drawn across its middle";
    EXPECT_TRUE(pixelIs(image, 160, 104, White)) << "centred vertically, leaving the top empty";
    EXPECT_TRUE(pixelIs(image, 50, 250, Red));
    // The fitted image covers x 25 to 75, so this point is in the view but beside the picture.
    EXPECT_TRUE(pixelIs(image, 10, 250, White));
}

TEST_F(UIRendering, ModelRenderingAndScreenDrawingDifferMidAnimation) {
    auto window = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, White);
    auto view = makeView({0, 0, 100, 100}, Red);
    window->addSubview(view);
    // The model takes the new colour as soon as the block runs; what the screen shows moves there
    // over the second.
    ui::View::animateWithDuration(1.0, [&] { view->setBackgroundColor(Blue); });
    advance(0.5);

    gfx::beginImageContext({100, 100}, false, 1);
    view->layer()->renderInContext(*gfx::currentContext());
    auto model = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    EXPECT_TRUE(pixelIs(model, 50, 50, Blue)) << "render in context draws the model";

    gfx::beginImageContext({50, 50}, false, 1);
    // The 100 x 100 view is drawn into a rectangle half its size, so (25, 25) is its middle.
    ASSERT_TRUE(view->drawViewHierarchyInRect({0, 0, 50, 50}, true));
    auto screen = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    Color mid = screen->colorAt(25, 25);
    // The mix half-way through depends on the timing curve, so the checks ask just for a fair
    // share of both colours.
    EXPECT_GT(mid.red, 0.2);
    EXPECT_GT(mid.blue, 0.2) << "the hierarchy drawing shows the screen, half-way";
    // Both contexts begun above have been ended, so there is nothing to draw into and the call
    // reports failure.
    EXPECT_FALSE(view->drawViewHierarchyInRect({0, 0, 1, 1}, false)) << "no current context";
}

TEST_F(UIRendering, WritesTheScreenAsPNG) {
    testsupport::TempHome home;
    auto window = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, Green);
    std::string path = home.path() + "/screen.png";
    base::ErrorPtr error;
    ASSERT_TRUE(host.writeSnapshot(path, &error)) << (error ? error->description() : "");
    auto contents = base::FileManager::defaultManager()->contentsAtPath(path);
    ASSERT_TRUE(contents);
    // Decoding the file shows that it holds a readable image, not merely that something was
    // written.
    auto image = gfx::Image::fromData(*contents);
    ASSERT_TRUE(image);
    EXPECT_TRUE(pixelIs(image, 160, 284, Green));
    // The folders in this path do not exist and are not created, so the write fails and fills in
    // the error.
    EXPECT_FALSE(host.writeSnapshot(home.path() + "/missing/folder/screen.png", &error));
    EXPECT_TRUE(error);
}

TEST(UIContentRect, PlacesContentByMode) {
    struct Case {
        ui::ContentMode mode;
        gfx::Rect expected;
    };
    const gfx::Rect bounds(0, 0, 100, 50);
    const gfx::Size content{20, 10};
    // The content has the same 2:1 shape as the bounds, so filling and fitting both give the whole
    // rectangle. The other modes keep its 20 x 10 size: centred, it starts at (100 - 20) / 2 = 40
    // and (50 - 10) / 2 = 20.
    const Case cases[] = {
        {ui::ContentMode::ScaleToFill, {0, 0, 100, 50}},  {ui::ContentMode::ScaleAspectFit, {0, 0, 100, 50}},
        {ui::ContentMode::Center, {40, 20, 20, 10}},      {ui::ContentMode::TopLeft, {0, 0, 20, 10}},
        {ui::ContentMode::BottomRight, {80, 40, 20, 10}}, {ui::ContentMode::Top, {40, 0, 20, 10}},
        {ui::ContentMode::Right, {80, 20, 20, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::contentRect(c.mode, content, bounds), c.expected) << static_cast<int>(c.mode);
    // Square content tells the two aspect modes apart. Filling takes the larger scale, 100 / 10 =
    // 10, giving 100 x 100 with y at (50 - 100) / 2 = -25. Fitting takes the smaller, 50 / 10 = 5,
    // giving 50 x 50 with x at 25.
    EXPECT_EQ(ui::contentRect(ui::ContentMode::ScaleAspectFill, {10, 10}, bounds), gfx::Rect(0, -25, 100, 100));
    EXPECT_EQ(ui::contentRect(ui::ContentMode::ScaleAspectFit, {10, 10}, bounds), gfx::Rect(25, 0, 50, 50));
}

}  // namespace
