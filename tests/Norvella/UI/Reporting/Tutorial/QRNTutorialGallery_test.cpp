// Every page of the tutorial rendered on a phone and a pad, upright and sideways, in the SDK's
// overlay window over the host app (on a pad in the small window), for a person to look at
// (build/gallery/sdk/tutorial-*.png).

#include "Norvella/UI/Presentation/QRNToastView.h"
#include "tests/Norvella/UI/Reporting/Tutorial/TutorialTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using namespace qrn;
using namespace tutorialtest;

const char* const TutorialGalleryPageNames[] = {"1-welcome", "2-shake", "3-chooser", "4-bug", "5-feedback"};

class QRNTutorialGallery : public testsupport::TempHomeTest {};

TEST_F(QRNTutorialGallery, EveryPageOnPhoneAndPad) {
    for (const auto& device : qrntest::GalleryDevices) {
        for (bool landscape : {false, true}) {
            std::string prefix = std::string("tutorial-") + device.name + (landscape ? "-landscape-" : "-portrait-");
            SCOPED_TRACE(prefix);
            TutorialScene scene(device.idiom, landscape, true);
            scene.setMessage("https://127.0.0.1:9/welcome");
            auto tutorial = scene.open();
            ASSERT_TRUE(tutorial);
            auto welcome = std::dynamic_pointer_cast<QRNWelcomeMessageViewController>(scene.page(0));
            ASSERT_TRUE(welcome);
            welcome->messageView()->richMessageView()->loadHTMLString(
                "<h1>Welcome to the beta</h1><p>Thank you for testing this build. Shake the device whenever "
                "something looks wrong, or when you have an idea to share.</p><p>The next pages show how.</p>",
                "https://127.0.0.1:9/welcome");
            for (std::size_t index = 0; index < 5; ++index) {
                tutorial->setViewControllers({scene.page(index)}, ui::PageViewControllerNavigationDirection::Forward,
                                             false);
                tutorial->updatePageControl();
                if (index > 0) tutorial->closeButton->setColor(gfx::Color::blackColor());
                scene.host.advance(1.0);
                qrntest::saveScreenSnapshot(prefix + TutorialGalleryPageNames[index]);
            }
            // Half-way through the swipe from the shake page to the chooser, where the phone
            // turns into the chooser's frame.
            tutorial->setViewControllers({scene.page(1)}, ui::PageViewControllerNavigationDirection::Forward, false);
            tutorial->updatePageControl();
            scene.host.advance(1.0);
            gfx::Rect shown = tutorial->view()->convertRectToView(tutorial->view()->bounds(), nullptr);
            double y = shown.midY(), from = shown.minX() + shown.size.width * 0.9;
            scene.host.touchDown({{from, y}});
            for (int step = 1; step <= 10; ++step) {
                scene.host.touchMove({{from - shown.size.width * 0.045 * step, y}});
                scene.host.advance(0.02);
            }
            qrntest::saveScreenSnapshot(prefix + "2-3-swipe");
            scene.host.touchUp();
            scene.host.advance(1.0);
        }
    }
}

}  // namespace
