#include "Platform/UIKit/FrameRenderer.h"

#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/ScrollView.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using gfx::Color;

// The first pixel at which two images differ, as "x,y"; empty when they are the same.
std::string firstDifference(const gfx::ImagePtr& a, const gfx::ImagePtr& b) {
    if (!a || !b) return "missing image";
    if (a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) return "sizes differ";
    cairo_surface_t* sa = a->surface();
    cairo_surface_t* sb = b->surface();
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    for (int y = 0; y < a->pixelHeight(); ++y) {
        auto* ra = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(sa) +
                                                          y * cairo_image_surface_get_stride(sa));
        auto* rb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(sb) +
                                                          y * cairo_image_surface_get_stride(sb));
        for (int x = 0; x < a->pixelWidth(); ++x) {
            // An opaque image's unused byte carries nothing.
            if ((ra[x] ^ rb[x]) & 0xFFFFFF) return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

double areaOf(const std::vector<gfx::Rect>& areas) {
    double sum = 0;
    for (const auto& a : areas) sum += a.width() * a.height();
    return sum;
}

std::string describe(const std::vector<gfx::Rect>& areas) {
    std::string text;
    for (const auto& a : areas) text += " " + a.description();
    return text;
}

// A screen with a bit of everything a frame can get wrong: text, a shadowed card whose child
// reaches out of it, a half-transparent group, a turned square with a child, a view that clips
// its child, a screen-wide view of a class of its own that draws nothing, and a second window.
class UIFrameRenderer : public uikit_testing::UIKitTest {
protected:
    UIFrameRenderer() : UIKitTest(options()) {}
    static host::HostOptions options() {
        host::HostOptions o = uikit_testing::screenAtScaleOne();
        o.profile.screenScale = 2;
        return o;
    }
    void SetUp() override {
        window = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, Color::whiteColor());
        // A view of a class of its own under all of them that draws nothing.
        auto backdrop = ui::ScrollView::make();
        backdrop->setFrame(window->bounds());
        window->addSubview(backdrop);
        label = std::make_shared<ui::Label>(gfx::Rect{20, 20, 200, 30});
        label->setText("12:00");
        window->addSubview(label);
        card = makeView({40, 100, 120, 80}, Color::rgb(0x2060C0));
        card->layer()->setShadowOpacity(0.6);
        card->layer()->setShadowRadius(6);
        card->layer()->setShadowOffset({4, 5});
        card->layer()->setShadowColor(Color::blackColor());
        window->addSubview(card);
        badge = makeView({100, 60, 40, 40}, Color::redColor());
        card->addSubview(badge);
        faded = makeView({180, 260, 100, 100}, Color::greenColor());
        faded->setAlpha(0.5);
        fadedChild = makeView({60, 60, 60, 60}, Color::rgb(0x804000));
        faded->addSubview(fadedChild);
        window->addSubview(faded);
        turned = makeView({60, 400, 60, 60}, Color::rgb(0x8000C0));
        turned->setTransform(gfx::AffineTransform::makeRotation(0.5));
        window->addSubview(turned);
        turnedChild = makeView({40, 40, 30, 10}, Color::rgb(0xC0C000));
        turned->addSubview(turnedChild);
        clipper = makeView({200, 440, 100, 60}, Color::rgb(0xE0E0E0));
        clipper->setClipsToBounds(true);
        clipped = makeView({10, 10, 30, 30}, Color::rgb(0x00A0A0));
        clipper->addSubview(clipped);
        window->addSubview(clipper);
    }

    ui::WindowPtr window;
    std::shared_ptr<ui::Label> label;
    ui::ViewPtr card, badge, faded, fadedChild, turned, turnedChild, clipper, clipped;
    ui::FrameRenderer renderer;
};

TEST_F(UIFrameRenderer, RedrawsOnlyWhatChangedAndMatchesAFullSnapshot) {
    auto first = renderer.update();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(areaOf(first), 640.0 * 1136.0) << "the first frame draws everything";
    EXPECT_EQ(firstDifference(renderer.frame(), ui::snapshotScreen()), "");
    EXPECT_TRUE(renderer.update().empty()) << "nothing changed, nothing drawn";
    EXPECT_EQ(renderer.framesDrawn(), 1);

    struct Change {
        const char* what;
        std::function<void()> apply;
        // Whether the change touches only part of the screen.
        bool partial = true;
    };
    std::shared_ptr<ui::Window> overlay;
    const Change changes[] = {
        {"a label's text", [&] { label->setText("12:01"); }},
        {"the same text again", [&] { label->setText("12:01"); }},
        {"a child reaching out of a shadowed card", [&] { badge->setBackgroundColor(Color::yellowColor()); }},
        {"a moved child of a shadowed card",
         [&] {
             badge->setFrame({110, 50, 40, 40});
         }},
        {"a card's shadow", [&] { card->layer()->setShadowRadius(10); }},
        {"a moved card",
         [&] {
             card->setCenter({150, 180});
         }},
        // The card's shadow is cast by the badge too: where the badge no longer reaches, the
        // shadow it cast goes.
        {"a child reaching out of a shadowed card, gone", [&] { badge->removeFromSuperview(); }},
        {"a child reaching out of a shadowed card, back", [&] { card->addSubview(badge); }},
        {"a child of a shadowed card moved inside it",
         [&] {
             badge->setFrame({20, 20, 40, 40});
         }},
        {"a child of a shadowed card moved out of it again",
         [&] {
             badge->setFrame({100, 60, 40, 40});
         }},
        {"a child of a shadowed card hidden", [&] { badge->setHidden(true); }},
        {"a child of a shadowed card shown", [&] { badge->setHidden(false); }},
        {"a child in a faded group", [&] { fadedChild->setBackgroundColor(Color::blueColor()); }},
        {"a group's opacity", [&] { faded->setAlpha(0.8); }},
        {"a turned square", [&] { turned->setTransform(gfx::AffineTransform::makeRotation(1.0)); }},
        {"a moved child of a turned square",
         [&] {
             turnedChild->setFrame({-20, 50, 30, 10});
         }},
        // Only what shows within the view that clips is drawn again.
        {"a clipped child grown far beyond its clip",
         [&] {
             clipped->setFrame({-400, -500, 1200, 1400});
         }},
        {"a clipped child back",
         [&] {
             clipped->setFrame({10, 10, 30, 30});
         }},
        {"a hidden view", [&] { card->setHidden(true); }},
        {"a shown view", [&] { card->setHidden(false); }},
        {"a removed view", [&] { faded->removeFromSuperview(); }},
        {"an added view", [&] { window->addSubview(faded); }},
        {"a view asking to be drawn again", [&] { label->setNeedsDisplay(); }},
        {"a window over the others",
         [&] {
             overlay = makeWindow({0, 300, 320, 100}, ui::WindowLevelAlert, Color::rgb(0x303030));
         },
         false},
        {"a window's end",
         [&] {
             overlay->setHidden(true);
             windows.pop_back();
             overlay.reset();
         },
         false},
    };
    for (const Change& change : changes) {
        change.apply();
        auto areas = renderer.update();
        EXPECT_FALSE(areas.empty()) << change.what;
        if (change.partial) EXPECT_LT(areaOf(areas), 640.0 * 1136.0 / 2) << change.what << describe(areas);
        EXPECT_EQ(firstDifference(renderer.frame(), ui::snapshotScreen()), "") << change.what << describe(areas);
        EXPECT_TRUE(renderer.update().empty()) << "after " << change.what;
    }
}

TEST_F(UIFrameRenderer, DrawsEachFrameOfAnAnimationAndTheEnd) {
    renderer.update();
    ui::View::animateWithDuration(0.3, [&] { turned->setCenter({200, 450}); });
    for (int step = 0; step < 3; ++step) {
        advance(0.1);
        EXPECT_FALSE(renderer.update().empty()) << "step " << step;
        EXPECT_EQ(firstDifference(renderer.frame(), ui::snapshotScreen()), "") << "step " << step;
    }
    advance(0.1);
    EXPECT_TRUE(renderer.update().empty()) << "once it has ended";
}

// As a page slides up into a panel with a shadow (a small window): the panel does not clip it, so
// the part below the panel casts the panel's shadow too, and leaves none where it was.
TEST_F(UIFrameRenderer, APageSlidingIntoAShadowedPanelLeavesNoShadowBehind) {
    auto panel = makeView({30, 150, 260, 200}, Color::whiteColor());
    panel->layer()->setShadowColor(Color::blackColor());
    panel->layer()->setShadowOpacity(0.5);
    panel->layer()->setShadowRadius(3);
    panel->layer()->setShadowOffset({3, 3});
    window->addSubview(panel);
    auto page = makeView({10, 190, 240, 180}, Color::rgb(0x3080F0));
    panel->addSubview(page);
    renderer.update();
    ASSERT_EQ(firstDifference(renderer.frame(), ui::snapshotScreen()), "");
    struct Slide {
        const char* what;
        gfx::Point to;
    };
    const Slide slides[] = {{"up into the panel", {130, 110}}, {"down out of it", {130, 300}}};
    for (const Slide& slide : slides) {
        ui::View::animateWithDuration(0.4, [&] { page->setCenter(slide.to); });
        for (int frame = 1; frame <= 25; ++frame) {
            advance(1.0 / 60);
            renderer.update();
            EXPECT_EQ(firstDifference(renderer.frame(), ui::snapshotScreen()), "") << slide.what << " frame " << frame;
        }
    }
}

// A drawing the rasteriser takes as a shape (a stroke, text) comes out a little
// different where a clip cuts through it: a small square moved over and around each of them, a
// step at a time, leaves every frame as a full snapshot draws it.
class StrokeView : public ui::View {
public:
    using ui::View::View;
    void drawRect(const gfx::Rect&) override {
        auto context = gfx::currentContext();
        context->setStrokeColor(Color::blackColor());
        context->setLineWidth(5);
        context->beginPath();
        context->moveTo(10, 10);
        context->addLineTo(37, 31);
        context->addLineTo(10, 55);
        context->strokePath();
    }
};

TEST_F(UIFrameRenderer, ASmallChangeBesideAShapeLeavesItsEdgesAsAFullSnapshotDrawsThem) {
    window->addSubview(std::make_shared<StrokeView>(gfx::Rect{10, 500, 60, 60}));
    auto text = std::make_shared<ui::Label>(gfx::Rect{20, 200, 280, 40});
    text->setText("Quick brown fox jumps");
    window->addSubview(text);
    auto probe = makeView({0, 0, 7, 9}, Color::redColor());
    window->addSubview(probe);
    renderer.update();
    struct Sweep {
        const char* what;
        gfx::Rect over;
    };
    const Sweep sweeps[] = {{"a stroke", {4, 494, 70, 70}}, {"text", {14, 193, 120, 50}}};
    for (const Sweep& sweep : sweeps) {
        int wrong = 0;
        std::string first;
        for (double y = sweep.over.minY(); y < sweep.over.maxY(); y += 3.3) {
            for (double x = sweep.over.minX(); x < sweep.over.maxX(); x += 7.9) {
                probe->setFrame({x, y, 7, 9});
                renderer.update();
                if (firstDifference(renderer.frame(), ui::snapshotScreen()).empty()) continue;
                if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
                renderer.invalidate();
                renderer.update();
            }
        }
        EXPECT_EQ(wrong, 0) << sweep.what << ", first with the square at " << first;
    }
}

// A view that takes a while to draw, as a frame does on a slow machine: time moves on meanwhile.
class SlowView : public ui::View {
public:
    using ui::View::View;
    void drawRect(const gfx::Rect&) override {
        if (host) host->advance(0.03);
    }
    host::HeadlessHost* host = nullptr;
};

TEST_F(UIFrameRenderer, AFrameShowsOneMomentHoweverLongItTakesToDraw) {
    auto slow = std::make_shared<SlowView>(gfx::Rect{200, 20, 40, 40});
    slow->setBackgroundColor(Color::whiteColor());
    // Drawn before the card, which then shows a later moment unless the frame holds one.
    window->insertSubview(slow, 0);
    renderer.update();
    slow->host = &host;
    // The shadowed card slides up over the whole screen while the slow view draws in every frame.
    card->setCenter({100, 700});
    ui::View::animateWithDuration(0.5, [&] { card->setCenter({100, 120}); });
    for (int frame = 0; frame < 30; ++frame) {
        // The moment the frame begins, drawn without moving the clock on.
        slow->host = nullptr;
        auto moment = ui::snapshotScreen();
        slow->host = &host;
        slow->setNeedsDisplay();
        renderer.update();
        EXPECT_EQ(firstDifference(renderer.frame(), moment), "") << "frame " << frame;
        advance(0.02);
    }
}

}  // namespace
