// The tutorial played in the desktop window's kept frame, as after a login and from the report
// chooser's info button (on a pad it slides up in a small window of its own): from its coming
// through every page to its close, each frame shown equals a fresh snapshot of the same moment.

#include "Norvella/UI/Reporting/ReportContainer/QRNReportControllerContainer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"
#include "tests/Norvella/UI/Reporting/Tutorial/TutorialTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using namespace qrn;
using namespace tutorialtest;

// Opens the tutorial over the host app in one of two ways, then drives it with swipes and a close
// while the scene's frame recorder plays and checks each stretch of time. A Road holds the way of
// opening, an index into GalleryDevices and the orientation. Both ways end in the same tutorial
// controller, so the paging and closing steps are shared. The steps depend on their order: a swipe
// or the close acts on the screen that the step before it left, which is why a failed stretch ends
// the test at once.
struct Road {
    bool fromChooser;
    std::size_t device;
    bool landscape;
};

class QRNTutorialFrames : public testsupport::TempHomeTest, public testing::WithParamInterface<Road> {};

// Returns null as soon as a stretch fails to play or a controller is not of the expected kind; the
// test's ASSERT_TRUE(tutorial) turns that into a failure.
std::shared_ptr<QRNTutorialViewController> openFromTheChooser(TutorialScene& scene) {
    auto container = scene.injector->getObject<QRNReportControllerContainer>();
    container->screenShotImage = gfx::Image::make(20, 30);
    scene.windows->showControllerWithFlashAnimation(container);
    if (!scene.frames->play(scene.host, 0.8, "the chooser's coming")) return nullptr;
    auto chooser = std::dynamic_pointer_cast<QRNReportTypeChooserViewController>(container->currentViewController());
    if (!chooser) return nullptr;
    container->reportingViewControllerDidTapInfoButton(*chooser);
    if (!scene.frames->play(scene.host, 1.0, "the tutorial's coming")) return nullptr;
    // In a small window the tutorial sits one level deeper, as the content of a wrapper that is
    // the chooser's last child. Without such a wrapper it is the controller the chooser presents.
    if (!chooser->childViewControllers().empty()) {
        auto wrapper = std::dynamic_pointer_cast<QRNSmallWindowViewController>(chooser->childViewControllers().back());
        if (wrapper) return std::dynamic_pointer_cast<QRNTutorialViewController>(wrapper->contentViewController());
    }
    return std::dynamic_pointer_cast<QRNTutorialViewController>(chooser->presentedViewController());
}

TEST_P(QRNTutorialFrames, TheKeptFrameEqualsAFreshSnapshotThroughTheWholeTutorial) {
    const Road road = GetParam();
    TutorialScene scene(qrntest::GalleryDevices[road.device].idiom, road.landscape, true, true);
    ASSERT_TRUE(scene.frames->opened()) << scene.frames->failure();
    ASSERT_TRUE(scene.frames->matches("the host app"));
    scene.setMessage("https://127.0.0.1:9/welcome");
    std::shared_ptr<QRNTutorialViewController> tutorial;
    if (road.fromChooser) {
        tutorial = openFromTheChooser(scene);
    } else {
        scene.handler->showTutorialIfNecessary();
        ASSERT_TRUE(scene.frames->play(scene.host, 1.0, "the tutorial's coming"));
        tutorial = scene.tutorial();
    }
    ASSERT_TRUE(tutorial);
    // Across most of the tutorial's own view (on a pad, the small window).
    gfx::Rect shown = tutorial->view()->convertRectToView(tutorial->view()->bounds(), nullptr);
    // Taken from the shown rectangle and not from the screen, so that on a pad the swipe stays
    // within the small window. A view 320 wide at x 0 is swiped between 272 and 48.
    const gfx::Point right{shown.minX() + shown.size.width * 0.85, shown.midY()};
    const gfx::Point left{shown.minX() + shown.size.width * 0.15, shown.midY()};
    // The tutorial opens on page 1, so four swipes reach page 5; the swipe back afterwards covers
    // the other direction.
    for (int page = 2; page <= 5; ++page) {
        scene.host.swipe(right, left);
        ASSERT_TRUE(scene.frames->play(scene.host, 1.0, "the swipe to page " + std::to_string(page)));
    }
    scene.host.swipe(left, right);
    ASSERT_TRUE(scene.frames->play(scene.host, 1.0, "the swipe back"));
    tutorial->closeButtonPressed(*tutorial->closeButton);
    ASSERT_TRUE(scene.frames->play(scene.host, 1.0, "the close"));
}

INSTANTIATE_TEST_SUITE_P(Roads, QRNTutorialFrames,
                         testing::Values(Road{false, 0, false}, Road{false, 1, false}, Road{false, 1, true},
                                         Road{true, 0, true}, Road{true, 1, false}, Road{true, 1, true}),
                         [](const testing::TestParamInfo<Road>& info) {
                             // Test names must be unique within the suite, so the name carries the
                             // three fields of the Road: {true, 1, false} becomes
                             // FromTheChooserPadUpright.
                             return std::string(info.param.fromChooser ? "FromTheChooser" : "AfterALogin") +
                                    (info.param.device ? "Pad" : "Phone") +
                                    (info.param.landscape ? "Sideways" : "Upright");
                         });

}  // namespace
