// The crash composer's screenshot files: base, sketch, merged and thumbnail, and the attachment
// that names them.

#include "Norvella/UI/Reporting/QRNCrashIssueComposer.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using namespace qrn;

// Each test gets a fresh fixture, and with it a composer of its own in a temporary home, so no
// files or attachments carry over. The tests add screenshots, then look at both results: the
// attachment in the issue and the files on disk.
class QRNCrashIssueComposerTest : public testsupport::TempHomeTest {
protected:
    // Reads a file back by its name in the composer's folder and decodes it. A file that does not
    // exist gives null, so a caller must check before using the pixels.
    gfx::ImagePtr read(const std::string& name) const {
        auto bytes = base::FileManager::defaultManager()->contentsAtPath(composer->temporaryFolder() + "/" + name);
        return bytes ? gfx::Image::fromData(std::string_view(*bytes)) : nullptr;
    }
    std::shared_ptr<QRNCrashIssueComposer> composer = std::make_shared<QRNCrashIssueComposer>();
};

TEST_F(QRNCrashIssueComposerTest, ASketchedScreenshotGetsFourFilesAndItsMergeIsUploaded) {
    // Red all over, so that any blue found later can only have come from the sketch.
    auto base = imagetest::solid(60, 40, {1, 0, 0});
    // Blue over the left half only.
    auto sketch = imagetest::drawn(60, 40, 1.0, [](int x, int) {
        return x < 30 ? gfx::Color{0, 0, 1} : gfx::Color{0, 0, 0, 0};
    });
    // The id "shot" is also the stem of the file names. The rectangle is the sketch's extent, 30
    // wide, although the sketch image itself is 60 wide.
    composer->addScreenshot(QRNScreenshot::screenshotWithImage(base, sketch, QRNRect{{0, 0}, {30, 40}}, "shot"));

    auto issue = composer->issue();
    ASSERT_EQ(issue->attachments().size(), 1u);
    auto attachment = std::dynamic_pointer_cast<QRNScreenshotAttachment>(issue->attachments()[0]);
    ASSERT_TRUE(attachment);
    // The vectors are compared element by element, so the order of the names counts as well.
    EXPECT_EQ(attachment->files(), (std::vector<std::string>{"shot", "shot_thumbnail", "shot_merged", "shot_overlay"}));
    // The rectangle's width as given, not the sketch image's 60.
    EXPECT_EQ(attachment->overlayFrame().size.width, 30);
    EXPECT_EQ(attachment->screenshotSize().width, 60);

    auto merged = read("shot_merged");
    ASSERT_TRUE(merged);
    // x 10 lies in the sketched left half and x 50 in the untouched right half, so the pair shows
    // the sketch laid over the base without hiding the rest.
    EXPECT_TRUE(imagetest::near(merged->colorAt(10, 20), {0, 0, 1}, 0.1));
    EXPECT_TRUE(imagetest::near(merged->colorAt(50, 20), {1, 0, 0}, 0.1));
    auto baseFile = read("shot");
    ASSERT_TRUE(baseFile);
    EXPECT_TRUE(imagetest::near(baseFile->colorAt(10, 20), {1, 0, 0}, 0.1)) << "the base stays without the sketch";
    auto overlay = read("shot_overlay");
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(imagetest::near(overlay->colorAt(50, 20), {0, 0, 0, 0})) << "the sketch keeps its transparency";
    auto thumbnail = read("shot_thumbnail");
    ASSERT_TRUE(thumbnail);
    // Half of the original 60 pixels. The point (5, 10) therefore corresponds to (10, 20) in the
    // full picture, and its blue shows that the thumbnail is made from the merged image, not from
    // the base.
    EXPECT_EQ(thumbnail->pixelWidth(), 30);
    EXPECT_TRUE(imagetest::near(thumbnail->colorAt(5, 10), {0, 0, 1}, 0.1));
}

TEST_F(QRNCrashIssueComposerTest, TheSameIdReplacesItsAttachmentAndKeepsTheFirstBase) {
    composer->addScreenshot(
        QRNScreenshot::screenshotWithImage(imagetest::solid(20, 20, {1, 0, 0}), nullptr, QRNRect{}, "same"));
    composer->addScreenshot(
        QRNScreenshot::screenshotWithImage(imagetest::solid(20, 20, {0, 1, 0}), nullptr, QRNRect{}, "other"));
    // The same id again, now with a blue base and a blue sketch. The different base colour reveals
    // whether the file already on disk was overwritten.
    composer->addScreenshot(QRNScreenshot::screenshotWithImage(imagetest::solid(20, 20, {0, 0, 1}),
                                                               imagetest::solid(20, 20, {0, 0, 1}), QRNRect{}, "same"));
    auto attachments = composer->issue()->attachments();
    // Three screenshots but two ids, so two attachments. The repeated id keeps its place at index
    // 0, ahead of "other".
    ASSERT_EQ(attachments.size(), 2u);
    auto first = std::dynamic_pointer_cast<QRNScreenshotAttachment>(attachments[0]);
    EXPECT_EQ(first->screenshotId(), "same") << "replaced in place";
    EXPECT_EQ(first->overlay(), "same_overlay");
    EXPECT_TRUE(imagetest::near(read("same")->colorAt(10, 10), {1, 0, 0}, 0.1)) << "an existing base file is kept";
    // The sketch covers the whole picture, so the merged file turns blue even though the stored
    // base stays red. The merge is written anew while the base is not.
    EXPECT_TRUE(imagetest::near(read("same_merged")->colorAt(10, 10), {0, 0, 1}, 0.1));
}

}  // namespace
