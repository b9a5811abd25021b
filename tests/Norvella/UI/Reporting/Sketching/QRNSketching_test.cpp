// The screenshot editor's canvas and tools (the spray's stamps along a move, its greys, the
// pencil's line, the kept bitmap, a resize, a saved overlay), the sketching view's geometry and
// toolbar, and the editor itself (tool buttons, double taps, Done and Cancel into the composer).

#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/Sketching/QRNScreenshotDrawingView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotToolbarView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotViewController.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingTools.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qrn;

// A flat screenshot of that size in points at scale 2.
gfx::ImagePtr sketchTestScreenshot(gfx::Size size, const gfx::Color& colour = gfx::Color::rgb(0x203050)) {
    // The size is in points, so 320 by 568 becomes a bitmap of 640 by 1136 pixels. The image has
    // to be taken before the context is ended.
    gfx::beginImageContext(size, true, 2);
    auto context = gfx::currentContext();
    context->setFillColor(colour);
    context->fillRect({0, 0, size.width, size.height});
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

// A spray on its own bitmap, counting the random numbers it asks for (one per square).
struct SprayProbe {
    // The random source captures `this`, so a probe must stay where it was built and not be copied
    // or moved.
    SprayProbe() {
        // At scale 1 a point and a pixel coincide, so colorAt(100, 100) reads exactly the point
        // (100, 100).
        context = gfx::Context::makeBitmap({200, 200}, 1, false);
        spray.prepare(context.get());
        spray.setRandomSource([this] {
            ++squares;
            return value;
        });
    }
    // The squares of one stamp at the point.
    static int stampSquares(QRNPoint point) {
        // A fresh probe for each call keeps earlier squares out of the count, so the result
        // belongs to this one stamp.
        SprayProbe probe;
        probe.spray.pixelizeForPoint(point);
        return probe.squares;
    }
    gfx::ContextPtr context;
    QRNSketchingToolSpray spray;
    int squares = 0;
    // The answer to every request for a random number; a test changes it before stamping to choose
    // the grey.
    std::uint32_t value = 0;
};

class QRNSketching : public testsupport::TempHomeTest {
protected:
    host::HeadlessHost host{qrntest::headlessDevice(sys::UserInterfaceIdiom::Phone, false)};
    qrntest::EditionStrings strings;
    // The edition's theme and the image factory its tool images come from.
    struct SketchThemeScope {
        SketchThemeScope() {
            di::setDefaultInjector(di::createInjector(std::make_shared<QRNDefaultModule>()));
            QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
            base::FileManager::defaultManager()->createDirectoryAtPath(QRNImageFactory().imagesFolderPath());
        }
        // The theme is removed before the earlier injector returns. As the fixture's last field,
        // this scope ends before the strings and the host do.
        ~SketchThemeScope() {
            QRNThemeManager::setCurrentTheme(nullptr);
            di::setDefaultInjector(previous);
        }
        // A default initialiser runs before the constructor's body, so this holds the injector
        // that was in place before the body replaced it.
        std::shared_ptr<di::Injector> previous = di::defaultInjector();
    } theme;
};

// A stroke is judged by the number of squares it asks for: each case adds up fresh stamps at the
// listed points and compares the sum with what the move produced. The last point is checked too,
// since the next distance is measured from it.
TEST_F(QRNSketching, TheSprayStampsAlongAMoveAndNotWhereTheFingerGoesDownOrUp) {
    const QRNPoint a{50, 50};
    struct Case {
        const char* name;
        QRNPoint last;
        QRNPoint to;
        std::vector<QRNPoint> stamps;
        QRNPoint lastAfter;
    };
    // The move to (53, 52) covers sqrt(9 + 4), about 3.6 points, so it stamps nothing and the last
    // point stays at `a`; small moves thus add up until they pass 4 points. The 40-point move
    // stamps near x = 63.3 and 76.7, yet the last point becomes the finger's own position, 90, and
    // not that of the last stamp.
    const Case cases[] = {
        {"the first move of a stroke, however short", QRNSketchingToolSpray::NoPoint, {51, 50}, {{51, 50}}, {51, 50}},
        {"within 4 points of the last stamp: nothing", a, {53, 52}, {}, a},
        {"exactly 4 points: nothing", a, {54, 50}, {}, a},
        {"10 points: a stamp at the end", a, {60, 50}, {{60, 50}}, {60, 50}},
        {"16 points: still one stamp at the end", a, {66, 50}, {{66, 50}}, {66, 50}},
        {"40 points: at a third and two thirds, not at the end",
         a,
         {90, 50},
         {{50 + 40.0f / 3, 50}, {50 + 80.0f / 3, 50}},
         {90, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SprayProbe probe;
        // Puts the spray in the middle of a stroke without a touch going down; NoPoint stands for
        // a stroke that has not moved yet.
        probe.spray.setLastPoint(c.last);
        probe.spray.moveTouch(nullptr, c.to);
        int expected = 0;
        for (const auto& stamp : c.stamps) expected += SprayProbe::stampSquares(stamp);
        EXPECT_EQ(probe.squares, expected);
        EXPECT_EQ(probe.spray.lastPoint().x, c.lastAfter.x);
        EXPECT_EQ(probe.spray.lastPoint().y, c.lastAfter.y);
    }
    // A disc of radius 16 covers about 804 square points, or some 201 squares of 4 square points
    // each, so 150 leaves room for those lost at the rim.
    EXPECT_GT(SprayProbe::stampSquares({50, 50}), 150) << "a disc of 2-point squares, radius 16";

    // A tap: down and up without moving.
    SprayProbe tap;
    tap.spray.beginTouch(nullptr, a);
    tap.spray.endTouch(nullptr, a);
    EXPECT_EQ(tap.squares, 0);
    // Ending the stroke forgets the position, so the next stroke is not measured from (50, 50).
    EXPECT_EQ(tap.spray.lastPoint().x, -1) << "the stroke is over";
}

TEST_F(QRNSketching, TheSprayGreysLieBetween190And219FromTheSystemRandomSource) {
    // The grey is value % 30 + 190: 0 gives 190, 29 gives 219, the brightest, and 30 wraps round
    // to 190 again.
    for (const std::uint32_t value : {0u, 29u, 30u}) {
        SCOPED_TRACE(value);
        SprayProbe probe;
        probe.value = value;
        probe.spray.pixelizeForPoint({100, 100});
        auto image = probe.context->makeImage();
        const gfx::Color colour = image->colorAt(100, 100);
        EXPECT_NEAR(colour.alpha, 0.7, 0.01);
        // The red read back is the grey itself, not multiplied by the alpha: 190 / 255 is about
        // 0.745, where the product with 0.7 would be about 0.52.
        EXPECT_NEAR(colour.red, (value % 30 + 190) / 255.0, 0.01);
        EXPECT_EQ(colour.red, colour.blue);
    }
    // Without a replaced source the squares of one stamp differ.
    auto context = gfx::Context::makeBitmap({200, 200}, 1, false);
    // No random source is set here, so the tool draws from its own.
    QRNSketchingToolSpray spray;
    spray.prepare(context.get());
    spray.pixelizeForPoint({100, 100});
    auto image = context->makeImage();
    std::set<int> greys;
    // Steps of 2 points read one pixel from each of 14 neighbouring squares, from 14 points left
    // of the centre to 12 points right of it, all inside the radius of 16.
    for (int x = 86; x < 114; x += 2) greys.insert(static_cast<int>(image->colorAt(x, 100).red * 255 + 0.5));
    // Fourteen draws from thirty greys yield three or fewer different ones so rarely that this
    // check does not depend on luck.
    EXPECT_GT(greys.size(), 3u);
    for (int grey : greys) {
        // One step of slack on either side of 190 to 219 absorbs the rounding of a translucent
        // colour stored in 8 bits and read back.
        EXPECT_GE(grey, 189);
        EXPECT_LE(grey, 220);
    }
}

// The canvas over a screenshot in a window, touched through the host.
struct CanvasScene {
    // The canvas sits at the window's origin, so the coordinates given to the host's tap and drag
    // are also the canvas's own. The fixture's host must already exist, because the window takes
    // its bounds from the main screen.
    explicit CanvasScene(gfx::ImagePtr overlay = nullptr) {
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        canvas = QRNScreenshotDrawingView::make(std::move(overlay), sketchTestScreenshot({100, 100}));
        canvas->setFrame({0, 0, 100, 100});
        window->addSubview(canvas);
        window->makeKeyAndVisible();
    }
    ~CanvasScene() { window->setHidden(true); }
    // Takes points and converts them to pixels: at scale 2, (30, 30) reads the pixel (60, 60).
    // There must be a sketch image, so tests assert one before calling this.
    gfx::Color at(double x, double y) const {
        auto image = canvas->sketchImage();
        return image->colorAt(static_cast<int>(x * image->scale()), static_cast<int>(y * image->scale()));
    }
    ui::WindowPtr window;
    std::shared_ptr<QRNScreenshotDrawingView> canvas;
};

TEST_F(QRNSketching, ThePencilDrawsRedAndTheCanvasKeepsItsBitmapBetweenTouches) {
    CanvasScene scene;
    EXPECT_FALSE(scene.canvas->sketchImage());
    EXPECT_FALSE(scene.canvas->touchDrawingContext()) << "none until the first touch";
    ASSERT_TRUE(host.tap({30, 30}));
    ASSERT_TRUE(scene.canvas->sketchImage());
    EXPECT_EQ(scene.canvas->sketchImage()->scale(), 2) << "the screenshot's scale";
    EXPECT_TRUE(imagetest::near(scene.at(30, 30), norvella_brightRed(), 0.05)) << "a tap leaves a round dot";
    // The sketch image holds the drawing alone: where nothing was drawn it is transparent,
    // although the screenshot beneath is opaque.
    EXPECT_EQ(scene.at(60, 30).alpha, 0);
    // Held on to so that the next touch can be shown to use this very context and not an equal
    // copy.
    auto bitmap = scene.canvas->touchDrawingContext();

    ASSERT_TRUE(host.drag({10, 70}, {90, 70}));
    EXPECT_EQ(scene.canvas->touchDrawingContext(), bitmap) << "kept from one touch to the next";
    EXPECT_TRUE(imagetest::near(scene.at(50, 70), norvella_brightRed(), 0.05));
    EXPECT_TRUE(imagetest::near(scene.at(30, 30), norvella_brightRed(), 0.05)) << "the earlier dot stays";
    // The line runs along y = 70 and reaches 2.5 points to each side, to 72.5, so 75 is clear of
    // it even with a soft edge.
    EXPECT_EQ(scene.at(50, 75).alpha, 0) << "5 points wide";

    // Another tool value keeps the tool; the spray does not mark where it goes down.
    scene.canvas->switchToType(2);
    EXPECT_EQ(scene.canvas->currentTool(), scene.canvas->pencil());
    scene.canvas->switchToType(QRNSketchingToolTypeSpray);
    EXPECT_EQ(scene.canvas->currentTool(), scene.canvas->spray());
    // This spot was found empty after the pencil's dot, so a mark here could only come from the
    // spray.
    ASSERT_TRUE(host.tap({60, 30}));
    EXPECT_EQ(scene.at(60, 30).alpha, 0);

    // Clearing drops the bitmap together with the image, which puts the canvas back in its state
    // before the first touch.
    scene.canvas->clearSketches();
    EXPECT_FALSE(scene.canvas->sketchImage());
    EXPECT_FALSE(scene.canvas->touchDrawingContext());
}

TEST_F(QRNSketching, AResizedCanvasRebuildsItsBitmapAndASavedOverlayJoinsTheDrawing) {
    // The context is not opaque: the left half is green and the right half stays transparent, so
    // overlay and pencil can be checked apart from each other.
    gfx::beginImageContext({100, 100}, false, 2);
    gfx::currentContext()->setFillColor(gfx::Color::rgb(0x00FF00));
    gfx::currentContext()->fillRect({0, 0, 50, 100});
    auto overlay = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();

    CanvasScene scene(overlay);
    // Until a touch draws something, the canvas hands back the very image it was given, not a
    // redrawn copy.
    EXPECT_EQ(scene.canvas->sketchImage(), overlay) << "shown from the start";
    ASSERT_TRUE(host.tap({80, 80}));
    EXPECT_TRUE(imagetest::near(scene.at(20, 20), gfx::Color::rgb(0x00FF00), 0.02)) << "the overlay is in the drawing";
    EXPECT_TRUE(imagetest::near(scene.at(80, 80), norvella_brightRed(), 0.05));

    // The canvas becomes twice as wide and half as high, with a fractional width that has to be
    // rounded to 200.
    scene.canvas->setFrame({0, 0, 200.4, 50});
    EXPECT_TRUE(scene.canvas->viewWasRotated());
    // A touch comes before the new size is checked, and it lands at x = 190, beyond the old width
    // of 100.
    ASSERT_TRUE(host.tap({190, 10}));
    ASSERT_TRUE(scene.canvas->sketchImage());
    EXPECT_EQ(scene.canvas->sketchImage()->size(), gfx::Size(200, 50)) << "the rounded size";
    // Stretched to double width, the green half now reaches x = 100, so (40, 10) is inside it and
    // (150, 10) lies in the part that was transparent.
    EXPECT_TRUE(imagetest::near(scene.at(40, 10), gfx::Color::rgb(0x00FF00), 0.02)) << "the old sketch, scaled";
    EXPECT_EQ(scene.at(150, 10).alpha, 0);
}

TEST_F(QRNSketching, TheScreenshotFitsTheViewAndTheToolbarFollowsTheDevice) {
    struct Case {
        const char* name;
        gfx::Size screenshot;
        gfx::Rect container;
    };
    // The screenshot is scaled up or down to fit and then centred, with the origin cut to a whole
    // point. For 568 by 320 the height is 320 * 320 / 568 = 180.28 and the top (568 - 180.28) / 2
    // = 193.86, cut to 193; the square leaves (568 - 320) / 2 = 124 above it.
    const Case cases[] = {
        {"portrait screenshot", {320, 568}, {0, 0, 320, 568}},
        {"half-size portrait", {160, 284}, {0, 0, 320, 568}},
        {"landscape", {568, 320}, {0, 193, 320, 180.28169}},
        {"square", {100, 100}, {0, 124, 320, 320}},
        {"empty", {0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty screenshot has no aspect ratio to divide by; the frame must come out as zeros,
        // and a NaN would fail the comparisons below.
        auto image = c.screenshot.width > 0 ? sketchTestScreenshot(c.screenshot) : gfx::Image::make(0, 0);
        auto view = QRNSketchingScreenshotView::make({0, 0, 320, 568}, image, nullptr);
        view->layoutIfNeeded();
        const gfx::Rect frame = view->containerView()->frame();
        EXPECT_NEAR(frame.origin.x, c.container.origin.x, 1e-3);
        EXPECT_NEAR(frame.origin.y, c.container.origin.y, 1e-3);
        EXPECT_NEAR(frame.size.width, c.container.size.width, 1e-3);
        EXPECT_NEAR(frame.size.height, c.container.size.height, 1e-3);
        EXPECT_EQ(view->drawImageOverlayView()->frame().size, frame.size) << "the canvas lies over the screenshot";
        EXPECT_EQ(view->backgroundView()->frame(), view->bounds());
    }

    struct Device {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        bool landscape;
        double height;
        int style;
    };
    // Landscape alone does not choose the low bar: the pad keeps 45 points and style 1 when
    // turned, and only the phone in landscape gets 30 points and style 0 with the horizontal
    // images.
    for (const Device d : {Device{"phone portrait", sys::UserInterfaceIdiom::Phone, false, 45, 1},
                           Device{"phone landscape", sys::UserInterfaceIdiom::Phone, true, 30, 0},
                           Device{"pad landscape", sys::UserInterfaceIdiom::Pad, true, 45, 1}}) {
        SCOPED_TRACE(d.name);
        // The fixture's host is a portrait phone, so each device runs on a host of its own that
        // lasts for one pass of the loop. It has to come before the view, whose bounds are read
        // from the main screen.
        host::HeadlessHost device(qrntest::headlessDevice(d.idiom, d.landscape));
        device.application().setStatusBarOrientation(d.landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                                 : ui::InterfaceOrientation::Portrait);
        auto view = QRNSketchingScreenshotView::make(ui::Screen::mainScreen()->bounds(),
                                                     sketchTestScreenshot({320, 568}), nullptr);
        EXPECT_FALSE(view->isOverlayVisible()) << "hidden at start";
        EXPECT_EQ(view->sketchingToolbarView()->alpha(), 0);
        view->layoutIfNeeded();
        const gfx::Rect bounds = view->bounds();
        auto toolbar = view->sketchingToolbarView();
        EXPECT_EQ(toolbar->frame(), gfx::Rect(0, bounds.size.height - d.height, bounds.size.width, d.height));
        EXPECT_EQ(toolbar->style(), d.style);
        auto expected = d.style == 1 ? toolbar->pencilImage() : toolbar->horizontalPencilImage();
        EXPECT_EQ(view->pencilButton()->imageForState(ui::ControlStateNormal), expected);
        EXPECT_EQ(view->pencilButton()->imageForState(ui::ControlStateSelected),
                  d.style == 1 ? toolbar->selectedPencilImage() : toolbar->horizontalSelectedPencilImage());
        // The buttons are placed by the toolbar's own layout, so it is laid out as well before
        // their frames are read.
        toolbar->layoutIfNeeded();
        const double w = view->pencilButton()->frame().size.width;
        EXPECT_NEAR(view->sprayButton()->frame().size.width, w, 1e-9);
        EXPECT_NEAR(view->clearButton()->frame().size.width, w, 1e-9) << "three equal cells";
        // With equal widths, the last cell ending at the right edge shows that no strip is left
        // over there.
        EXPECT_NEAR(view->clearButton()->frame().maxX(), bounds.size.width, 1e-9);
    }
    auto toolbar = QRNSketchingScreenshotToolbarView::make();
    ASSERT_TRUE(toolbar->pencilImage());
    // The horizontal image is 0.7 times the width after its fraction is cut off: a width of 30.6
    // would give 30 * 0.7 = 21. The tolerance of one point allows for rounding to whole pixels.
    EXPECT_NEAR(toolbar->horizontalPencilImage()->size().width, std::trunc(toolbar->pencilImage()->size().width) * 0.7,
                1);
    // 5 is neither of the two styles used above; the button images go away while the text of the
    // clear button stays.
    toolbar->setStyle(5);
    EXPECT_FALSE(toolbar->sprayButton()->imageForState(ui::ControlStateNormal)) << "no images for another style";
    EXPECT_EQ(toolbar->clearButton()->titleForState(ui::ControlStateNormal), "CLEAR");
}

// The editor in a window over a composer holding one screenshot, in edit mode.
class SketchEditorScene : public QRNSketchingScreenshotViewControllerDelegate,
                          public std::enable_shared_from_this<SketchEditorScene> {
public:
    // Separate from construction because shared_from_this() needs a shared_ptr that already owns
    // the scene; call it once on a scene made with make_shared. The composer is filled first,
    // since the editor needs the id of the stored screenshot.
    void start(const std::string& folder, gfx::ImagePtr overlay = nullptr) {
        composer = std::make_shared<QRNIssueComposer>(folder, QRNIssueTypeProblem);
        composer->setMaxNumberOfScreenshots(5);
        composer->addScreenshot(
            QRNScreenshot::screenshotWithImage(sketchTestScreenshot({320, 568}), overlay, QRNRect{}));
        id = *composer->attachments()[0]->screenshotId();
        editor = std::make_shared<QRNSketchingScreenshotViewController>();
        // The editor is given its screenshot, overlay, composer, mode and delegate before it
        // becomes the root controller, so they are in place when its view loads.
        editor->screenshot = sketchTestScreenshot({320, 568});
        editor->screenshotAfterEdit = overlay;
        editor->issueComposer = composer;
        editor->isEditMode = true;
        editor->screenshotId = id;
        editor->delegate = shared_from_this();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(editor);
        window->makeKeyAndVisible();
    }
    // Both checks cover a scene that was never started. Waiting for the composer lets its file
    // work finish before the test's temporary home goes away.
    ~SketchEditorScene() override {
        if (window) window->setHidden(true);
        if (composer) composer->waitForFileOperations();
    }
    // Both delegate calls append to one list, so a test sees which came, how often and in what
    // order.
    void sketchingScreenShotViewControllerDidSave(QRNSketchingScreenshotViewController&) override {
        told.push_back("saved");
    }
    void sketchingScreenshotViewControllerDidCancel(QRNSketchingScreenshotViewController&) override {
        told.push_back("cancelled");
    }
    // Reads the first attachment back from the composer, so it shows what was stored and not what
    // the editor holds. The composer must have at least one attachment.
    std::shared_ptr<QRNScreenshot> stored() const {
        return composer->screenshotForAttachment(*composer->attachments()[0]);
    }

    std::shared_ptr<QRNIssueComposer> composer;
    std::shared_ptr<QRNSketchingScreenshotViewController> editor;
    ui::WindowPtr window;
    std::string id;
    std::vector<std::string> told;
};

TEST_F(QRNSketching, TheEditorsToolsDoubleTapsDoneAndCancel) {
    auto scene = std::make_shared<SketchEditorScene>();
    scene->start(home.path() + "/tmp/sketch");
    auto editor = scene->editor;
    auto view = editor->editScreenshotView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->pencilButton()->isSelected()) << "the pencil at start";
    // The bar and the toolbar start hidden and fade in, so time has to pass before they can be
    // seen.
    host.advance(0.7);
    EXPECT_TRUE(view->isOverlayVisible());
    EXPECT_EQ(view->backgroundView()->alpha(), 1);
    EXPECT_TRUE(host.application().viewWithAccessibilityLabel("Double Tap Info Toast"));
    host.advance(3);

    ASSERT_TRUE(host.tap(view->pencilButton()));
    // The pause keeps single taps apart; a double tap further down is two taps with no time
    // between them.
    host.advance(0.5);
    EXPECT_TRUE(view->pencilButton()->isSelected()) << "a second tap keeps it";
    EXPECT_EQ(view->drawImageOverlayView()->currentTool(), view->drawImageOverlayView()->pencil());
    ASSERT_TRUE(host.tap(view->sprayButton()));
    host.advance(0.5);
    EXPECT_FALSE(view->pencilButton()->isSelected());
    EXPECT_EQ(view->drawImageOverlayView()->currentTool(), view->drawImageOverlayView()->spray());

    // A double tap hides bar and toolbar together; another shows both.
    auto bar = editor->navigationBarContainerView()->navigationBar();
    // The spray is the current tool by now, and a tap with it leaves no mark, so these double taps
    // add nothing to the drawing.
    ASSERT_TRUE(host.tap({160, 300}));
    ASSERT_TRUE(host.tap({160, 300}));
    host.advance(0.5);
    EXPECT_FALSE(view->isOverlayVisible());
    EXPECT_EQ(bar->alpha(), 0);
    ASSERT_TRUE(host.tap({160, 300}));
    ASSERT_TRUE(host.tap({160, 300}));
    host.advance(0.5);
    EXPECT_TRUE(view->isOverlayVisible());
    EXPECT_EQ(bar->alpha(), 1);

    // Cancel after drawing leaves the composer alone.
    const auto thumbnailBefore = scene->composer->thumbnailForAttachment(*scene->composer->attachments()[0])->pngData();
    // A long drag is needed here, because the spray stamps only along a move.
    ASSERT_TRUE(host.drag({40, 200}, {280, 200}));
    ASSERT_TRUE(editor->overlayImage());
    EXPECT_EQ(editor->overlayImage()->size(), gfx::Size(320, 568)) << "the screenshot's size";
    EXPECT_EQ(editor->overlayFrame().size.width, 0);
    ASSERT_TRUE(host.tap(host.application().viewWithAccessibilityLabel("Cancel Sketch Button")));
    // The delegate hears nothing at the tap itself; the 0.3 seconds below let the fade end first.
    EXPECT_TRUE(scene->told.empty()) << "after the fade";
    host.advance(0.3);
    EXPECT_EQ(scene->told, std::vector<std::string>{"cancelled"});
    // Both the stored overlay and the bytes of the thumbnail are compared, so a sketch that
    // reached only one of them would still be noticed.
    EXPECT_FALSE(scene->stored()->overlayImage());
    EXPECT_EQ(scene->composer->thumbnailForAttachment(*scene->composer->attachments()[0])->pngData(), thumbnailBefore);
}

TEST_F(QRNSketching, DoneStoresTheSketchInPlaceOrTheScreenshotAloneAfterClear) {
    // The earlier sketch has half the screenshot's size, so storing it must enlarge it: 160 by 284
    // becomes 320 by 568, and the green band grows from 40 to 80 points in height.
    gfx::beginImageContext({160, 284}, false, 2);
    gfx::currentContext()->setFillColor(gfx::Color::rgb(0x00FF00));
    gfx::currentContext()->fillRect({0, 0, 160, 40});
    auto earlier = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    const std::string folder = home.path() + "/tmp/sketch";
    struct Case {
        const char* name;
        bool clear;
        bool editMode;
    };
    for (const Case c :
         {Case{"Done without drawing keeps the earlier sketch", false, true},
          Case{"Done after Clear stores no sketch", true, true}, Case{"a new screenshot is appended", false, false}}) {
        SCOPED_TRACE(c.name);
        auto scene = std::make_shared<SketchEditorScene>();
        scene->start(folder, earlier);
        // start() has already shown the editor in edit mode, so the change counts only because the
        // mode is looked at when Done is tapped.
        scene->editor->isEditMode = c.editMode;
        // Gives the toolbar and the bar time to fade in before their buttons are tapped.
        host.advance(1);
        if (c.clear) ASSERT_TRUE(host.tap(scene->editor->editScreenshotView()->clearButton()));
        ASSERT_TRUE(host.tap(host.application().viewWithAccessibilityLabel("Confirm Sketch Button")));
        host.advance(0.3);
        EXPECT_EQ(scene->told, std::vector<std::string>{"saved"});
        ASSERT_EQ(scene->composer->attachments().size(), c.editMode ? 1u : 2u);
        // The last attachment is the edited one when there is a single entry and the newly
        // appended one when there are two, so the checks below serve both modes.
        auto stored = scene->composer->screenshotForAttachment(*scene->composer->attachments().back());
        ASSERT_TRUE(stored);
        // An edit keeps the id of the stored screenshot, while an appended one must get a
        // different id.
        EXPECT_EQ(stored->screenshotId() == scene->id, c.editMode);
        EXPECT_EQ(scene->composer->attachments().back()->overlayFrame().size.width, 0);
        if (c.clear) {
            // Clear removes the sketch the editor was opened with as well, not only what was drawn
            // since.
            EXPECT_FALSE(stored->overlayImage());
            continue;
        }
        ASSERT_TRUE(stored->overlayImage());
        EXPECT_EQ(stored->overlayImage()->size(), gfx::Size(320, 568)) << "scaled to the screenshot";
        // colorAt counts pixels, and (20, 20) falls inside the enlarged green band.
        EXPECT_TRUE(imagetest::near(stored->overlayImage()->colorAt(20, 20), gfx::Color::rgb(0x00FF00), 0.02));
        scene->composer->discardIssue();
    }
}

}  // namespace
