// The open-source text, the first-run intro overlay.
#include "Platform/Foundation/FileManager.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Views/Settings/AboutViewControllers.h"
#include "Shared/Views/Settings/IntroView.h"
#include "tests/Shared/Application/AppTesting.h"

#include <gtest/gtest.h>

namespace {

using app_testing::AppTest;

class CountingIntroDelegate : public intro::IntroDelegate {
public:
    void introDidFinish(intro::IntroView&) override { ++finished; }
    int finished = 0;
};

TEST_F(AppTest, TheOpenSourceScreenJoinsTheFolderNameByNameAndKeepsItsTextWithoutFiles) {
    launch();
    auto files = base::FileManager::defaultManager();
    std::string bundle = home.pathFor("Bundle");
    ASSERT_TRUE(files->createDirectoryAtPath(bundle + "/OpenSourceLicenses", true));
    auto screen = std::make_shared<vko::OpenSourceViewController>();
    base::Bundle::setMainBundlePath(bundle);
    screen->view();
    EXPECT_EQ(screen->licenseText->text(), "No licence texts are bundled with this build.") << "no files: unchanged";

    ASSERT_TRUE(files->createFileAtPath(bundle + "/OpenSourceLicenses/alpha.txt", "Alpha terms"));
    ASSERT_TRUE(files->createFileAtPath(bundle + "/OpenSourceLicenses/beta.text", "Beta terms"));
    auto filled = std::make_shared<vko::OpenSourceViewController>();
    filled->view();
    base::Bundle::setMainBundlePath(MYVKO_BUNDLE);
    EXPECT_EQ(filled->licenseText->text(), "alpha\nAlpha terms\n\n\nbeta.\nBeta terms\n\n\n");
    EXPECT_EQ(filled->title(), "Open Source Licenses");
}

TEST_F(AppTest, TheIntroPagesTheSixPicturesInOrderAndFinishesOnce) {
    launch();
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 568});
    delegate->window()->addSubview(view);
    auto counter = std::make_shared<CountingIntroDelegate>();
    auto overlay = vko::IntroView::showIntroViewInView(view, counter);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), view->bounds());
    ASSERT_EQ(overlay->pages().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        auto expected = vko::bundleImageNamed(vko::IntroPageImages[i]);
        ASSERT_TRUE(expected);
        EXPECT_EQ(overlay->pages()[i]->bgImage->pngData(), expected->pngData()) << vko::IntroPageImages[i];
    }
    EXPECT_EQ(overlay->skipButton()->titleColorForState(ui::ControlStateNormal), vko::selectedBlue());
    // Swiping past the last page ends it; a tap on skip afterwards does nothing more.
    host->advance(0.5);
    for (int i = 0; i < 6; ++i) {
        host->swipe(gfx::Point{280, 300}, gfx::Point{20, 300});
        host->advance(0.5);
    }
    EXPECT_EQ(counter->finished, 1);
    EXPECT_FALSE(overlay->superview());
    overlay->finish();
    host->advance(0.5);
    EXPECT_EQ(counter->finished, 1);
}

// A square page fills the screen, so a phone shows only its middle 576 of 1,024 points across and
// a pad lying down only the middle 768 down: the words below the picture stay inside the square
// every screen shows, where no shape cuts them.
TEST_F(AppTest, TheIntroPicturesKeepTheirWordsInThePartEveryScreenShows) {
    constexpr int Side = 1024, Safe = 576, Edge = (Side - Safe) / 2;
    for (const char* name : vko::IntroPageImages) {
        SCOPED_TRACE(name);
        auto page = vko::bundleImageNamed(name);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->pixelWidth(), Side);
        int cut = 0;
        // The words' rows (the title, then up to two lines below it); white or light blue on navy.
        for (int y = Edge + 350; y < Side - Edge; ++y) {
            for (int x = 0; x < Side; ++x) {
                if (x == Edge) x = Edge + Safe;
                if (page->colorAt(x, y).red > 0.35) ++cut;
            }
        }
        EXPECT_EQ(cut, 0) << "pixels of the words outside the middle square";
    }
}

}  // namespace
