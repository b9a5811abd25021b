// The sketching screen: where the screenshot, the buttons and the hint go, the buttons' and the
// hint's showing and hiding, the tool switch, and Done and Cancel into the composer, the window
// and the delegate (fresh and re-edited screenshots).

#include "Platform/UIKit/NavigationBar.h"
#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/PreProduction/Sketching/QLYScreenshotDrawingView.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotView.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotViewController.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingTools.h"
#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBar.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Quillory/Shared/Model/QLYScreenshot.h"
#include "tests/Quillory/PreProduction/QLYHostTestSupport.h"
#include "tests/Quillory/PreProduction/Report/QLYReportScreensTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qly;

// Checks the sketching screen from its view up to the whole flow. The view tests build the view
// alone and compare frames and fade times; the screen tests run the controller in the SDK window
// with a real composer in a temporary folder, press its buttons and then look at the composer's
// attachments, the window and the order of the delegate calls kept by the recorder. The gallery
// tests draw on the screen and leave the saving of pictures to the shared support code.
struct QLYSketchRecorder : QLYSketchingScreenshotViewControllerDelegate {
    void didSaveScreenshot() override { calls.push_back("save"); }
    void didCancelScreenshot() override { calls.push_back("cancel"); }
    void didDismissSketchController() override { calls.push_back("dismiss"); }
    std::vector<std::string> calls;
};

TEST(QLYSketchingView, TheScreenshotFitsTheViewWithTheButtonsInTheBottomCorners) {
    host::HeadlessHost host;
    qlyreporttest::ThemeScope theme;
    struct Case {
        const char* name;
        gfx::Size screenshot;
        gfx::Rect view;
        gfx::Rect container;
    };
    // The picture is scaled to fit, its size rounded to the nearest point and its origin cut down.
    // At 480 x 640 in 320 x 568 the height is 320 x 640 / 480 = 426.67, so 427, and the top is
    // (568 - 426.67) / 2 = 70.67, so 70. The 548-point screenshot is the exception to centring:
    // its 20 spare points all go above it.
    const Case cases[] = {
        {"portrait", {320, 568}, {0, 0, 320, 568}, {0, 0, 320, 568}},
        {"half-size portrait", {160, 284}, {0, 0, 320, 568}, {0, 0, 320, 568}},
        {"the kit's own screenshot, below the status bar: flush with the bottom",
         {320, 548},
         {0, 0, 320, 568},
         {0, 20, 320, 548}},
        {"landscape fills the width", {568, 320}, {0, 0, 320, 568}, {0, 193, 320, 180}},
        {"square (the ratio in single precision)", {100, 100}, {0, 0, 320, 568}, {0, 123, 320, 320}},
        {"portrait in a wide view: bars left and right", {320, 568}, {0, 0, 1024, 768}, {295, 0, 433, 768}},
        // Pictures of another shape (from the camera roll) are shown whole, never cropped.
        {"a 3:4 picture on a phone: bars above and below", {480, 640}, {0, 0, 320, 568}, {0, 70, 320, 427}},
        {"a landscape picture taller than a wide view's shape: bars left and right",
         {800, 700},
         {0, 0, 1024, 768},
         {73, 0, 878, 768}},
        {"no picture (its base file was missing): an empty box in the middle",
         {0, 0},
         {0, 0, 320, 568},
         {160, 284, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case has no size to draw, so the view gets a null image and has to cope with
        // it.
        auto picture = c.screenshot.width > 0 ? qlyreporttest::flatImage(c.screenshot) : nullptr;
        auto view = QLYSketchingScreenshotView::make(c.view, picture, nullptr);
        view->layoutIfNeeded();
        EXPECT_EQ(view->containerView()->frame(), c.container);
        // Subview frames are in the container's coordinates, so picture and canvas start at 0, 0
        // wherever the container lies.
        const gfx::Rect inner{0, 0, c.container.size.width, c.container.size.height};
        EXPECT_EQ(view->screenShotImageView()->frame(), inner);
        EXPECT_EQ(view->drawImageOverlayView()->frame(), inner) << "the sketch lies exactly over the picture";
        const gfx::Rect clear = view->clearButton()->frame(), toggle = view->drawTypeButton()->frame();
        // An unlaid button of zero size would make the edge checks below say little.
        EXPECT_GT(clear.size.width, 0);
        EXPECT_EQ(clear.maxX(), c.view.size.width - 20);
        EXPECT_EQ(clear.maxY(), c.view.size.height - 20);
        // The tool button shares the clear button's top edge and keeps the same 20-point margin on
        // its own side.
        EXPECT_EQ(toggle.origin, gfx::Point(20, clear.origin.y));
        EXPECT_EQ(view->hintLabel()->center(), gfx::Point(c.view.size.width / 2, c.view.size.height / 2));
    }
}

TEST(QLYSketchingView, TheButtonsFadeInAndTheHintShowsOnceAtATime) {
    host::HeadlessHost host;
    qlyreporttest::ThemeScope theme;
    auto view = QLYSketchingScreenshotView::make({0, 0, 320, 568}, qlyreporttest::flatImage({320, 568}), nullptr);
    EXPECT_FALSE(view->isOverlayVisible());
    EXPECT_EQ(view->clearButton()->alpha(), 0);
    EXPECT_EQ(view->drawTypeButton()->alpha(), 0);
    EXPECT_TRUE(view->hintLabel()->isHidden());
    EXPECT_EQ(view->hintLabel()->text(), "Double tap to show/hide menu");

    // The times below count from here: the hint fades in until 0.2 s, stays until 2.2 s and is
    // gone at 2.4 s.
    view->showInterface();
    EXPECT_TRUE(view->isOverlayVisible());
    EXPECT_FALSE(view->hintLabel()->isHidden());
    host.advance(0.25);
    EXPECT_EQ(view->clearButton()->alpha(), 1);
    host.advance(1.0);
    // Hides the buttons at once, without a fade, at 1.25 s, so that the next request has something
    // to show while the hint is still up.
    view->setOverlayVisible(false, false);
    view->showInterface();
    // Read without any time passing: the alpha has its final value as soon as the request is made.
    EXPECT_EQ(view->drawTypeButton()->alpha(), 1) << "the buttons answer a second request";
    // Now at 2.35 s, inside the hint's fade-out, where it is not yet hidden.
    host.advance(1.1);
    EXPECT_FALSE(view->hintLabel()->isHidden()) << "the hint was not restarted: it fades out now";
    host.advance(0.3);
    // At 2.65 s the first run is over. Had the second request at 1.25 s restarted the hint, it
    // would stay until 3.65 s.
    EXPECT_TRUE(view->hintLabel()->isHidden()) << "0.2 + 2.0 + 0.2 s after the first request";
}

class QLYSketchingScreenTest : public qlytest::QLYHostedScreenTest {
protected:
    // A sketching screen for a 320 x 568 screenshot in the SDK window (fresh) or presented from a
    // screen there (re-edit, with the id).
    std::shared_ptr<QLYSketchingScreenshotViewController> show(bool editMode, gfx::ImagePtr overlay = nullptr) {
        // Kept in the fixture so that a test can compare the sketch's size with it.
        screenshot = qlyreporttest::flatImage({320, 568});
        auto sketch = std::make_shared<QLYSketchingScreenshotViewController>(screenshot, overlay, composer);
        sketch->setDelegate(recorder);
        if (editMode) {
            // Mode and id are set before the screen is presented, so they are in place when it
            // appears.
            sketch->setIsEditMode(true);
            sketch->setScreenshotId(std::string("0123456789abcdef0123456789abcdef"));
            presenter = std::make_shared<ui::ViewController>();
            // A re-edit needs a screen underneath to return to; the presenter fills the SDK window
            // and the editor is presented from it.
            QLYWindowManager::showControllerWithFlashAnimation(presenter);
            host.advance(1);
            presenter->presentViewController(sketch, false, nullptr);
        } else {
            QLYWindowManager::showControllerWithFlashAnimation(sketch);
        }
        // One second is more than the 0.6 s after which the buttons are shown, so tests find the
        // interface ready for touches.
        host.advance(1);
        return sketch;
    }

    // The base class's temporary home already exists when this member is set up, since bases are
    // built before members.
    std::shared_ptr<QLYIssueComposer> composer = std::make_shared<QLYIssueComposer>(home.pathFor("tmp/shots"));
    std::shared_ptr<QLYSketchRecorder> recorder = std::make_shared<QLYSketchRecorder>();
    std::shared_ptr<ui::ViewController> presenter;
    gfx::ImagePtr screenshot;
};

TEST_F(QLYSketchingScreenTest, DoneAddsTheScreenshotWithItsSketchAtTheScreenshotsSize) {
    struct Case {
        const char* name;
        int touch;  // 0 none, 1 a tap, 2 a stroke
        bool overlay;
    };
    const Case cases[] = {{"untouched: no sketch, no overlay file", 0, false},
                          {"a single tap already makes a (transparent) sketch", 1, true},
                          {"a stroke", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's recorder and composer last for the whole test, so calls and attachments of
        // the previous case would upset the exact counts below.
        recorder->calls.clear();
        composer->discardIssue();
        auto sketch = show(false);
        auto view = sketch->editScreenshotView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->clearButton()->alpha(), 1) << "shown 0.6 s after the screen came into view";
        // The point lies on the canvas, away from the two buttons in the bottom corners.
        if (c.touch == 1) ASSERT_TRUE(host.tap({100, 100}));
        if (c.touch == 2) ASSERT_TRUE(host.drag({40, 200}, {280, 200}));
        // Read before Done, so the sketch is checked on the screen first and then again as the
        // attachment's overlay.
        auto overlay = sketch->overlayImage();
        EXPECT_EQ(static_cast<bool>(overlay), c.overlay);
        if (overlay) EXPECT_EQ(overlay->size(), screenshot->size()) << "scaled to line up with the base image";
        EXPECT_EQ(sketch->overlayFrame(), gfx::Rect());

        // Pressed through the bar's right-hand item, which also covers the wiring from the button
        // to the controller.
        sketch->navigationBarContainerView()->navigationBar()->topItem()->rightBarButtonItem()->press();
        // The order matters: the delegate hears of the saving before it hears that the screen is
        // gone.
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"save", "dismiss"}));
        // Stops the test unless there is exactly one attachment, since front() on an empty list
        // would be undefined.
        ASSERT_EQ(composer->attachments().size(), 1u);
        const auto& attachment = *composer->attachments().front();
        EXPECT_EQ(static_cast<bool>(attachment.overlay()), c.overlay);
        EXPECT_EQ(attachment.screenshotSize(), gfx::Size(320, 568));
        EXPECT_EQ(attachment.screenshotId()->size(), 32u) << "a fresh id";
        // Clears the SDK window, so that the next case puts its screen into a fresh one.
        QLYWindowManager::reset();
    }
}

TEST_F(QLYSketchingScreenTest, ClearAndDoneInEditModeReplaceTheScreenshotUnderItsId) {
    // The stored screenshot has the same id that show(true) gives to the editor; this match is
    // what lets Done replace it instead of adding a second.
    composer->addScreenshot(QLYScreenshot::screenshotWithImage(qlyreporttest::flatImage({320, 568}), nullptr, {},
                                                               std::string("0123456789abcdef0123456789abcdef")));
    auto sketch = show(true, qlyreporttest::flatImage({320, 568}, gfx::Color::redColor()));
    EXPECT_TRUE(sketch->overlayImage()) << "the stored sketch to start from";
    // Clearing drops the overlay handed in at the start as well as strokes made on the screen, so
    // the saved attachment ends up without one.
    sketch->clearButtonPressed();
    EXPECT_FALSE(sketch->overlayImage());
    sketch->reportButtonPressed();
    ASSERT_EQ(composer->attachments().size(), 1u) << "replaced, not added";
    EXPECT_FALSE(composer->attachments().front()->overlay());
    EXPECT_EQ(composer->attachments().front()->screenshotId(), "0123456789abcdef0123456789abcdef");
    // Done takes the editor off the presenter straight away, with no host time passed.
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(QLYSketchingScreenTest, CancelClosesTheWindowForAFreshScreenshotAndOnlyTheScreenForARe_edit) {
    auto fresh = show(false);
    fresh->cancelButtonPressed();
    // Checked before the clock moves: a cancelled fresh screenshot reports the cancel alone, while
    // the re-edit below reports a dismissal too.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(composer->attachments().empty()) << "the screenshot is not added";
    // Gives the window time to close before it is asked for.
    host.advance(1);
    EXPECT_FALSE(QLYWindowManager::isWindowDisplayed());

    recorder->calls.clear();
    // The SDK window was closed above, so this opens it again with a presenter and the editor on
    // top.
    auto edit = show(true);
    edit->cancelButtonPressed();
    host.advance(1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"cancel", "dismiss"}));
    EXPECT_FALSE(presenter->presentedViewController());
    // The window stays because the presenter is still in it.
    EXPECT_TRUE(QLYWindowManager::isWindowDisplayed());
}

TEST_F(QLYSketchingScreenTest, TheSwitchButtonAndTheToolStayInStepAndADoubleTapHidesTheInterface) {
    auto sketch = show(false);
    auto view = sketch->editScreenshotView();
    auto canvas = view->drawImageOverlayView();
    EXPECT_EQ(view->viewWithAccessibilityLabel("Eraser"), view->clearButton());
    // The tool starts as the pencil and changes at each press: spray, pencil, spray. The odd
    // number of presses leaves the spray selected for the stroke after the loop.
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        // Presses far enough apart not to make a double tap, which would hide the buttons.
        host.advance(0.5);
        // Found by its label, which names the tool it draws with, as a screen reader reads it.
        auto toolSwitch = view->viewWithAccessibilityLabel(press % 2 == 1 ? "Pencil" : "Spray");
        // Also shows that the label has followed the press before: the second round finds the
        // button as "Spray".
        ASSERT_EQ(toolSwitch, view->drawTypeButton());
        ASSERT_TRUE(host.tap(toolSwitch));
        const bool spray = press % 2 == 1;
        EXPECT_EQ(view->drawTypeButton()->isSelected(), spray) << "the spray image exactly while spraying";
        EXPECT_EQ(view->drawTypeButton()->accessibilityLabel(), spray ? "Spray" : "Pencil");
        // Compares the objects themselves: the current tool must be the canvas's own spray or
        // pencil. The casts give both branches one pointer type.
        EXPECT_EQ(canvas->currentTool(), spray ? std::static_pointer_cast<QLYSketchingToolProtocol>(canvas->spray())
                                               : std::static_pointer_cast<QLYSketchingToolProtocol>(canvas->pencil()));
    }
    // The presses went to the button, so this stroke is the first thing drawn on the canvas.
    ASSERT_TRUE(host.drag({40, 300}, {280, 300}));
    EXPECT_TRUE(canvas->sketchImage()) << "sprayed";

    auto bar = sketch->navigationBarContainerView()->navigationBar();
    // The toggle is called directly here. It covers the navigation bar as well as the buttons, and
    // a second call brings both back.
    sketch->toggleOverlayVisibility();
    // Half a second lets the fades end before the alphas are read.
    host.advance(0.5);
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(view->clearButton()->alpha(), 0);
    sketch->toggleOverlayVisibility();
    host.advance(0.5);
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_EQ(view->clearButton()->alpha(), 1);
}

// The editor after a pencil line and a spray stroke, on both devices in both orientations.
TEST(QLYSketchingGallery, PencilAndSprayOnPhoneAndPad) {
    // The callback runs four times, for two devices in two orientations. An assertion that fails
    // in it leaves just the callback; renderGallery then sees the fatal failure and stops.
    qlyreporttest::renderGallery("sketching", [](host::HeadlessHost& host, gfx::Size size, const std::string& folder) {
        auto composer = std::make_shared<QLYIssueComposer>(folder);
        auto sketch = std::make_shared<QLYSketchingScreenshotViewController>(qlyreporttest::sampleScreenshot(size),
                                                                             nullptr, composer);
        QLYWindowManager::showControllerWithFlashAnimation(sketch);
        host.advance(1);
        // Points are fractions of the screen's size, so the strokes fit every run: on the 320 x
        // 568 phone this one goes from (64, 170.4) to (256, 198.8).
        ASSERT_TRUE(host.drag({size.width * 0.2, size.height * 0.3}, {size.width * 0.8, size.height * 0.35}));
        // Changes from the pencil to the spray, so that the picture shows one stroke of each.
        ASSERT_TRUE(host.tap(sketch->editScreenshotView()->drawTypeButton()));
        ASSERT_TRUE(host.drag({size.width * 0.2, size.height * 0.6}, {size.width * 0.7, size.height * 0.6}));
        host.advance(0.2);
    });
}

// A camera-roll picture of another shape (3:4) shown whole, on both devices in both orientations.
TEST(QLYSketchingGallery, APictureOfAnotherShapeOnPhoneAndPad) {
    // The screen's size is left unnamed because the picture stays 480 x 640 in each run. An
    // upright pad of 768 x 1024 has the same 3:4 shape; the upright phone is narrower, and
    // sideways both are wider.
    qlyreporttest::renderGallery("sketching-photo", [](host::HeadlessHost& host, gfx::Size, const std::string& folder) {
        auto composer = std::make_shared<QLYIssueComposer>(folder);
        auto sketch = std::make_shared<QLYSketchingScreenshotViewController>(
            qlyreporttest::sampleScreenshot({480, 640}), nullptr, composer);
        QLYWindowManager::showControllerWithFlashAnimation(sketch);
        host.advance(1);
    });
}

}  // namespace
