// The "Report a Problem" screen played in the desktop window's kept frame, on a phone and a pad:
// its coming with a fresh screenshot's sketch, the sketch's Done and the screenshot flying into
// the strip, typing into the description, a thumbnail's removal and the screen's going; every
// frame shown equals a fresh snapshot of the same moment.

#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/PreProduction/Report/QLYReportIssueViewController.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/Shared/Model/QLYScreenshot.h"
#include "tests/Quillory/PreProduction/Report/QLYReportScreensTestSupport.h"
#include "tests/support/DesktopFrames.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace qly;

// Plays one long visit to the report screen and compares the kept frame with a fresh snapshot at
// each stage. The host and the frame checker are built from the same device options, and the
// composer carries the screenshots from the setup through the sketch to the strip. The stages
// depend on each other: the sketch must be finished before the strip has its third thumbnail, and
// the keyboard must be gone before a thumbnail is removed.
host::HostOptions device(std::size_t index) {
    host::HostOptions options = qlyreporttest::headlessDevice(qlyreporttest::GalleryDevices[index].idiom, false);
    // A pad at a pixel a point keeps comparing whole frames quick.
    if (index == 1) options.profile.screenScale = 1;
    return options;
}

class QLYReportFrames : public testing::TestWithParam<std::size_t> {
protected:
    // The options are made twice from the same parameter, so host and checker agree on screen size
    // and scale; with different profiles the frames could not match.
    QLYReportFrames() : host(device(GetParam())), frames(device(GetParam()).profile) {}

    testsupport::TempHome home;
    host::HeadlessHost host;
    testsupport::DesktopFrames frames;
    qlyreporttest::ThemeScope theme;
    // Initialised after the home, whose path it takes; the member order has to stay that way.
    std::shared_ptr<QLYIssueComposer> composer = std::make_shared<QLYIssueComposer>(home.pathFor("tmp/shots"));
};

TEST_P(QLYReportFrames, TheKeptFrameEqualsAFreshSnapshotThroughTheReport) {
    ASSERT_TRUE(frames.opened()) << frames.failure();
    auto app = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    app->setBackgroundColor(gfx::Color(0.2, 0.4, 0.6, 1));
    app->makeKeyAndVisible();
    // A first comparison with only the host window, so that a later mismatch can be put down to
    // the SDK's screen.
    ASSERT_TRUE(frames.matches("the host app"));
    const gfx::Size size = ui::Screen::mainScreen()->bounds().size;
    for (int i = 0; i < 2; ++i)
        composer->addScreenshot(QLYScreenshot::screenshotWithImage(qlyreporttest::sampleScreenshot(size), nullptr, {}));

    auto report = QLYReportIssueViewController::reportIssueViewControllerWithIssueComposer(composer);
    // Set before the report is shown, so the sketch is part of the screen's coming and is covered
    // by the frames played next.
    report->setSketchController(std::make_shared<QLYSketchingScreenshotViewController>(
        qlyreporttest::sampleScreenshot(size), nullptr, composer));
    QLYWindowManager::showControllerWithFlashAnimation(report);
    ASSERT_TRUE(frames.play(host, 1.5, "the report's coming with the sketch"));
    auto sketch = report->sketchController();
    ASSERT_TRUE(sketch);
    ASSERT_TRUE(host.drag({40, 200}, {280, 220}));
    ASSERT_TRUE(frames.matches("a stroke on the sketch"));
    sketch->navigationBarContainerView()->navigationBar()->topItem()->rightBarButtonItem()->press();
    const std::string folder = std::string(QLY_GALLERY_DIR) + "/frames";
    // From here on this string hides the function of the same name.
    const std::string device = qlyreporttest::GalleryDevices[GetParam()].name;
    // The flight is played in two parts, 0.2 and then 1.3 seconds, so that a picture can be saved
    // while the screenshot is still on its way.
    ASSERT_TRUE(frames.play(host, 0.2, "the screenshot flying into the strip"));
    frames.saveFrame(folder, "report-flight-" + device);
    ASSERT_TRUE(frames.play(host, 1.3, "the screenshot flying into the strip"));
    frames.saveFrame(folder, "report-strip-" + device);
    auto list = report->contentView()->screenshotList();
    // Two screenshots were added at the start and the finished sketch makes the third.
    ASSERT_EQ(list->screenshotViews().size(), 3u);

    ASSERT_TRUE(host.tap(report->contentView()->issueDescription()->inputView()));
    ASSERT_TRUE(host.typeText("The list stays empty"));
    ASSERT_TRUE(frames.play(host, 1, "typing the description"));
    report->hideKeyboard();
    ASSERT_TRUE(frames.play(host, 1, "the keyboard's going"));

    list->screenshotViews()[0]->removeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Split like the flight: the picture at 0.15 seconds shows the removal under way, and the
    // remaining 0.85 seconds complete it.
    ASSERT_TRUE(frames.play(host, 0.15, "a thumbnail's removal"));
    frames.saveFrame(folder, "report-removal-" + device);
    ASSERT_TRUE(frames.play(host, 0.85, "a thumbnail's removal"));
    frames.saveFrame(folder, "report-removed-" + device);
    ASSERT_EQ(list->screenshotViews().size(), 2u);

    QLYWindowManager::dismissWindow();
    ASSERT_TRUE(frames.play(host, 1, "the screen's going"));
    app->setHidden(true);
}

// The parameters are indexes into the gallery's device table. The second one is the pad, which is
// given the lower scale above.
INSTANTIATE_TEST_SUITE_P(Devices, QLYReportFrames, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             // The device's name becomes the end of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             return std::string(qlyreporttest::GalleryDevices[info.param].name);
                         });

}  // namespace
