// The older edition's issue composer: each screenshot's files and record, replacement by id, the
// defaults after a report or discard, the issue on the log road, and the readers that wait for the
// queued writes without ever blocking for good.

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Context.h"
#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/OperationQueueGate.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace qly;
namespace fs = std::filesystem;

// One colour over the whole picture, so a different colour found in a merged image can only come
// from the sketch.
gfx::ImagePtr composerSolid(int width, int height, const gfx::Color& colour) {
    auto context = gfx::Context::makeBitmapPixels(width, height, 1.0, false);
    context->setFillColor(colour);
    context->fillRect(gfx::Rect(0, 0, width, height));
    return context->makeImage();
}

// A sketch: a blue left half over a clear right half.
gfx::ImagePtr composerSketch(int width, int height) {
    auto context = gfx::Context::makeBitmapPixels(width, height, 1.0, false);
    context->setFillColor({0, 0, 1});
    context->fillRect(gfx::Rect(0, 0, width / 2.0, height));
    return context->makeImage();
}

// The id is chosen by the caller, which makes the file names predictable. The overlay frame is
// passed even without a sketch; it is the null overlay image that leads to a record and a folder
// without an overlay.
std::shared_ptr<QLYScreenshot> composerShot(const std::string& id, const gfx::Color& colour, bool sketched) {
    return QLYScreenshot::screenshotWithImage(composerSolid(40, 30, colour),
                                              sketched ? composerSketch(40, 30) : nullptr, gfx::Rect(0, 0, 20, 30), id);
}

// Sorted because directory_iterator gives no fixed order, and the tests compare whole lists.
std::vector<std::string> composerFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The base class is built before these members, so home can be used in their initializers. The
// folder has to stay declared ahead of composer, whose initializer reads it.
class QLYIssueComposerTest : public testsupport::TempHomeTest {
protected:
    std::string folder = home.pathFor("tmp/Quillory/screens");
    std::shared_ptr<QLYIssueComposer> composer = std::make_shared<QLYIssueComposer>(folder);

    // Reads the file directly, past the composer, and so does not wait for pending writes. Call
    // waitForQueuedWrites first.
    gfx::ImagePtr read(const std::string& name) const { return gfx::Image::fromFile(folder + "/" + name); }
};

TEST_F(QLYIssueComposerTest, StartsAtTheDefaultsInAFolderItCreates) {
    EXPECT_TRUE(fs::is_directory(folder)) << "missing parents are made too";
    EXPECT_EQ(composer->message(), "");
    EXPECT_EQ(composer->debugInfo(), nullptr);
    EXPECT_EQ(composer->issueType(), QLYIssueTypeProblem);
    EXPECT_EQ(composer->maxNumberOfScreenshots(), 5);
    EXPECT_TRUE(composer->attachments().empty());
    // One operation at a time means that two adds of the same id cannot write the same merged file
    // at the same moment.
    EXPECT_EQ(composer->screenshotsSaveQueue()->maxConcurrentOperationCount(), 1);
}

TEST_F(QLYIssueComposerTest, EachScreenshotGetsItsPNGFilesAndOneRecord) {
    composer->addScreenshot(composerShot("plain", {1, 0, 0}, false));
    composer->addScreenshot(composerShot("sketched", {0, 1, 0}, true));
    // Checked before the wait on purpose. The thumbnail does not depend on the queue, while the
    // base file does, as ReadersReturnOnlyAfterTheQueuedWrites shows with a closed gate.
    EXPECT_TRUE(fs::exists(folder + "/plain_thumbnail")) << "the thumbnail is on disk when the add returns";
    composer->waitForQueuedWrites();
    // Three files for a plain screenshot and four for a sketched one. The base file carries the
    // bare id, and no name has an extension.
    EXPECT_EQ(composerFilesIn(folder),
              (std::vector<std::string>{"plain", "plain_merged", "plain_thumbnail", "sketched", "sketched_merged",
                                        "sketched_overlay", "sketched_thumbnail"}));
    auto bytes = base::FileManager::defaultManager()->contentsAtPath(folder + "/sketched");
    ASSERT_TRUE(bytes);
    // With no extension to go by, the format is read from the content: a PNG signature has these
    // letters at offsets 1 to 3, after one leading byte.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
    // Private as the rest of the store.
    for (const auto& name : composerFilesIn(folder))
        EXPECT_EQ(fs::status(folder + "/" + name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;

    const auto& attachments = composer->attachments();
    ASSERT_EQ(attachments.size(), 2u);
    const QLYScreenshotAttachment& plain = *attachments[0];
    EXPECT_EQ(plain.baseDirectory(), folder);
    EXPECT_EQ(plain.base(), "plain");
    EXPECT_EQ(plain.overlay(), std::nullopt);
    EXPECT_EQ(plain.thumbnail(), "plain_thumbnail");
    EXPECT_EQ(plain.merged(), "plain_merged");
    EXPECT_EQ(plain.screenshotId(), "plain");
    EXPECT_EQ(plain.screenshotSize(), (gfx::Size{40, 30}));
    EXPECT_EQ(attachments[1]->overlay(), "sketched_overlay");
    EXPECT_EQ(attachments[1]->overlayFrame(), gfx::Rect(0, 0, 20, 30));

    auto merged = read("sketched_merged");
    ASSERT_TRUE(merged);
    // The point at x 5 is blue in the sketch. The one at x 35 lies in the sketch's clear half and
    // past the overlay frame's right edge at 20, so the green base shows there.
    EXPECT_EQ(merged->colorAt(5, 5).blue, 1.0) << "the sketch is drawn over the base";
    EXPECT_EQ(merged->colorAt(35, 5).green, 1.0);
    auto thumbnail = composer->thumbnailForAttachment(plain);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), (gfx::Size{20, 15})) << "half size, at scale 1";
}

TEST_F(QLYIssueComposerTest, ReAddingAnIdReplacesItsRecordInPlaceAndKeepsTheFirstBase) {
    composer->addScreenshot(composerShot("first", {1, 0, 0}, true));
    composer->addScreenshot(composerShot("second", {0, 1, 0}, false));
    // Without this wait the first base might not be on disk before the re-edit, and the check that
    // it is kept would prove nothing.
    composer->waitForQueuedWrites();
    // The re-edit has a new base colour (which must not reach the disk) and no sketch any more.
    composer->addScreenshot(composerShot("first", {0, 0, 1}, false));
    composer->waitForQueuedWrites();

    const auto& attachments = composer->attachments();
    ASSERT_EQ(attachments.size(), 2u);
    // The replaced record stays at index 0, ahead of second; moving it to the end would change the
    // order of the issue's screenshots.
    EXPECT_EQ(attachments[0]->screenshotId(), "first");
    EXPECT_EQ(attachments[0]->overlay(), std::nullopt) << "the cleared sketch is no longer named";
    EXPECT_EQ(attachments[1]->screenshotId(), "second");
    EXPECT_TRUE(fs::exists(folder + "/first_overlay")) << "the earlier overlay stays on disk, unreferenced";
    // The first add passed a red base and the re-edit a blue one. The file stays red because the
    // base is written once for an id, unlike the merged picture.
    EXPECT_EQ(read("first")->colorAt(30, 5).red, 1.0) << "the base file keeps its first content";
    auto merged = read("first_merged");
    EXPECT_EQ(merged->colorAt(5, 5).blue, 1.0) << "merged is rewritten: the new base alone";
    EXPECT_EQ(merged->colorAt(5, 5).red, 0.0);
}

TEST_F(QLYIssueComposerTest, TheMaximumIsOnlyTheCallersCheck) {
    // The question is answered with yes for 0 to 4 records and with no at 5, the default maximum.
    // The add itself does not refuse, so a caller that must keep the limit has to ask first.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(composer->canAddScreenshot());
        composer->addScreenshot(composerShot("shot" + std::to_string(i), {1, 0, 0}, false));
    }
    EXPECT_FALSE(composer->canAddScreenshot());
    composer->addScreenshot(composerShot("sixth", {1, 0, 0}, false));
    EXPECT_EQ(composer->attachments().size(), 6u) << "a new id still appends";

    composer->removeAttachment(composer->attachments()[0]);
    composer->waitForQueuedWrites();
    EXPECT_EQ(composer->attachments().size(), 5u);
    // The records after the removed one close up, so shot1 moves from index 1 to 0.
    EXPECT_EQ(composer->attachments()[0]->screenshotId(), "shot1");
    EXPECT_TRUE(fs::exists(folder + "/shot0")) << "a removed record's files stay";
    composer->setMaxNumberOfScreenshots(7);
    // Five records are below the new maximum of 7, so there is room again without removing one.
    EXPECT_TRUE(composer->canAddScreenshot());
}

TEST_F(QLYIssueComposerTest, FreshScreenshotsHaveDistinctIdsOfThirtyTwoHexDigits) {
    // No id is passed in the loop, so each screenshot has to make its own. That works with null
    // images too.
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        // Each one freed before the next is made, so their addresses may repeat within one tick.
        ids.push_back(QLYScreenshot::screenshotWithImage(nullptr, nullptr, {})->screenshotId());
    }
    for (const auto& id : ids) {
        EXPECT_EQ(id.size(), 32u);
        // A result of npos means that no character lies outside the set, so capital letters and
        // dashes would fail as well.
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    std::sort(ids.begin(), ids.end());
    // std::unique finds only equal neighbours, hence the sort before it. Getting the end back
    // means that it dropped nothing.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

// Collects the object of each QLYLogDataObjectNotification. An object of another type would be
// stored as a null pointer, which is why the tests assert logged[0] before they use it.
class QLYIssueComposerLogRoadTest : public QLYIssueComposerTest {
protected:
    void SetUp() override {
        base::NotificationCenter::defaultCenter().addObserver(
            owner,
            [this](const base::Notification& n) { logged.push_back(std::dynamic_pointer_cast<QLYIssue>(n.object())); },
            QLYLogDataObjectNotification);
    }
    // The block captures this, so it is taken off while logged still exists.
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(owner.get()); }

    std::shared_ptr<base::Object> owner = std::make_shared<base::Object>();
    std::vector<std::shared_ptr<QLYIssue>> logged;
};

TEST_F(QLYIssueComposerLogRoadTest, ReportIssueLogsOneIssueWhenIdleAndGoesBackToTheDefaults) {
    auto cycle = QLYTestCycle::testCycleWithName("Cycle 7", base::Value(7));
    composer->setSelectedTestCycle(cycle);
    composer->setMaxNumberOfScreenshots(3);
    composer->setMessage("The button is gone");
    composer->setIssueType(QLYIssueTypeCrash);
    composer->setDebugInfo(QLYDebugInfo::debugInfoWithStackTraceText("frame"));
    composer->addScreenshot(composerShot("one", {1, 0, 0}, true));

    // The composer is reset before the issue is posted. From here until the run loop turns, the
    // composer shows its defaults and the old values live only in the pending issue.
    composer->reportIssue();
    EXPECT_TRUE(logged.empty()) << "posted when the run loop next waits";
    EXPECT_EQ(composer->message(), "");
    EXPECT_EQ(composer->debugInfo(), nullptr);
    EXPECT_EQ(composer->issueType(), QLYIssueTypeProblem);
    EXPECT_TRUE(composer->attachments().empty());
    // The maximum and the selected test cycle belong to the composer and not to a single issue, so
    // they outlast the report.
    EXPECT_EQ(composer->maxNumberOfScreenshots(), 3);
    EXPECT_EQ(composer->selectedTestCycle(), cycle);

    // Nothing is posted until the main loop gets to wait, so the test has to turn it here.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !logged.empty(); }));
    ASSERT_EQ(logged.size(), 1u);
    ASSERT_TRUE(logged[0]);
    EXPECT_EQ(logged[0]->issueMessage(), "The button is gone");
    EXPECT_EQ(logged[0]->issueType(), QLYIssueTypeCrash);
    ASSERT_TRUE(logged[0]->assertData());
    ASSERT_EQ(logged[0]->attachments().size(), 1u) << "the issue's own copy survives the discard";
    EXPECT_EQ(logged[0]->attachments()[0]->files(),
              (std::vector<std::string>{"one", "one_thumbnail", "one_merged", "one_overlay"}));
    // The reset must leave the files alone, because the logged issue still names them.
    for (const auto& name : logged[0]->attachments()[0]->files()) EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
}

TEST_F(QLYIssueComposerLogRoadTest, AReportWithoutScreenshotsHasAnEmptyList) {
    // Nothing was set beforehand: an untouched composer still posts an issue, with an empty
    // message and no attachments.
    composer->reportIssue();
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !logged.empty(); }));
    ASSERT_TRUE(logged[0]);
    EXPECT_TRUE(logged[0]->attachments().empty());
    EXPECT_EQ(logged[0]->issueMessage(), "");
}

TEST_F(QLYIssueComposerTest, DiscardKeepsFilesAndTheMaximum) {
    composer->setMessage("draft");
    composer->addScreenshot(composerShot("kept", {1, 0, 0}, false));
    composer->setMaxNumberOfScreenshots(2);
    composer->discardIssue();
    // Writes queued before the discard still run to their end, so kept_merged turns up although
    // its record is gone.
    composer->waitForQueuedWrites();
    EXPECT_TRUE(composer->attachments().empty());
    EXPECT_EQ(composer->message(), "");
    EXPECT_EQ(composer->maxNumberOfScreenshots(), 2);
    EXPECT_TRUE(fs::exists(folder + "/kept_merged"));
}

TEST_F(QLYIssueComposerTest, ReadersReturnOnlyAfterTheQueuedWrites) {
    // Holds the save queue until open is called, which makes the pending state certain instead of
    // a matter of timing.
    testsupport::OperationQueueGate gate(*composer->screenshotsSaveQueue());
    composer->addScreenshot(composerShot("pending", {0, 1, 0}, true));
    EXPECT_FALSE(fs::exists(folder + "/pending")) << "held behind the gate";
    // The record is there as soon as the add returns, ahead of its files. That gap is why the
    // readers have to wait.
    auto attachment = composer->attachments()[0];

    // The readers run on threads of their own so that this one stays free to open the gate. Called
    // directly here, a reader would wait for a gate that nobody opens.
    auto issue = std::async(std::launch::async, [&] { return composer->issue(); });
    auto reopened = std::async(std::launch::async, [&] { return composer->screenshotForAttachment(*attachment); });
    gate.open();
    ASSERT_EQ(issue.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "never blocks for good";
    ASSERT_EQ(reopened.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Looked at only after the readers have returned, since their return is what promises that the
    // writes are on disk.
    for (const char* name : {"pending", "pending_overlay", "pending_merged"})
        EXPECT_TRUE(fs::exists(folder + "/" + std::string(name))) << name;
    EXPECT_EQ(issue.get()->attachments().size(), 1u);

    auto screenshot = reopened.get();
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->screenshotId(), "pending");
    ASSERT_TRUE(screenshot->baseImage());
    ASSERT_TRUE(screenshot->overlayImage());
    EXPECT_EQ(screenshot->overlayFrame(), gfx::Rect(0, 0, 20, 30));
    EXPECT_EQ(screenshot->baseImage()->colorAt(1, 1).green, 1.0);
}

TEST_F(QLYIssueComposerTest, AComposerLetGoFinishesItsQueuedWritesFirst) {
    testsupport::OperationQueueGate gate(*composer->screenshotsSaveQueue());
    composer->addScreenshot(composerShot("last", {0, 0, 1}, true));
    // Let go on another thread while the writes are held; what it finds on disk once that returns.
    auto written = std::async(std::launch::async, [this, held = std::move(composer)]() mutable {
        // The fixture's member was moved into held, so this drops the last reference to the
        // composer. Its destructor runs here and has to wait for the queued writes; after that the
        // folder can be read without another wait.
        held.reset();
        std::vector<std::string> names;
        for (const char* name : {"last", "last_overlay", "last_merged"})
            if (fs::exists(folder + "/" + std::string(name))) names.emplace_back(name);
        return names;
    });
    // The other thread may already be waiting inside the destructor, so the release has to come
    // from this one.
    gate.open();
    ASSERT_EQ(written.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "never blocks for good";
    EXPECT_EQ(written.get(), (std::vector<std::string>{"last", "last_overlay", "last_merged"}));
}

TEST_F(QLYIssueComposerTest, MissingFilesReadAsNoImage) {
    // A record whose files were never written. The images come back null, but the screenshot
    // object is still made and keeps the id, so callers have to check the images and not only the
    // screenshot.
    QLYScreenshotAttachment gone(folder, "gone", "gone_overlay", {}, "gone_thumbnail", "gone_merged", "gone", {});
    EXPECT_EQ(composer->thumbnailForAttachment(gone), nullptr);
    auto screenshot = composer->screenshotForAttachment(gone);
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->baseImage(), nullptr);
    EXPECT_EQ(screenshot->overlayImage(), nullptr);
    EXPECT_EQ(screenshot->screenshotId(), "gone");
}

}  // namespace
