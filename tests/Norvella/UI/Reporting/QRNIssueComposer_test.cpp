// The issue composers: the screenshot files in the temporary folder and their replacement, the
// limits per report kind, the issue they make and log, the files of removed and discarded
// screenshots, the readers that wait for the writes, and the disabled composer.

#include "Norvella/UI/Reporting/QRNCrashIssueComposer.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Foundation/FileManager.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/OperationQueueGate.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;
namespace fs = std::filesystem;

// Drives composers against real files in a temporary home and compares folder listings, pixels and
// the resulting issues with what was added. Adding a screenshot lists its attachment and writes
// the thumbnail at once, while other files are written on the composer's own queue. Tests
// therefore call waitForFileOperations before looking at the folder, or hold the queue with a gate
// to prove that a reader waits for it. One fixture uses a bare composer; the other takes composers
// from a QA container with a recording session.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    // Iterating over a missing folder would throw, so a folder not made yet counts as empty.
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorted names can be compared with the alphabetical lists in
    // the tests.
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a 40 by 30 picture of one colour. With a sketch, x below 20 is opaque blue and the rest
// transparent, and the overlay frame covers the left 20 columns. Tests sample x = 5 to find the
// sketch and x = 30 to find the base beside it.
std::shared_ptr<QRNScreenshot> shot(const std::string& id, const gfx::Color& colour, bool sketched = false) {
    auto sketch = sketched ? imagetest::drawn(40, 30, 1.0,
                                              [](int x, int) {
                                                  return x < 20 ? gfx::Color{0, 0, 1} : gfx::Color{0, 0, 0, 0};
                                              })
                           : nullptr;
    return QRNScreenshot::screenshotWithImage(imagetest::solid(40, 30, colour), sketch, QRNRect{{0, 0}, {20, 30}}, id);
}

class QRNIssueComposerTest : public testsupport::TempHomeTest {
protected:
    // Must stay above the composer, whose initialiser uses it; members are initialised in the
    // order they are declared.
    std::string folder = home.pathFor("temp");
    std::shared_ptr<QRNIssueComposer> composer = std::make_shared<QRNIssueComposer>(folder, QRNIssueTypeProblem);

    // Gives null when the file can't be read. Callers use the result unchecked, so they wait for
    // the file operations first.
    gfx::ImagePtr read(const std::string& name) const {
        auto bytes = base::FileManager::defaultManager()->contentsAtPath(folder + "/" + name);
        return bytes ? gfx::Image::fromData(std::string_view(*bytes)) : nullptr;
    }
};

TEST_F(QRNIssueComposerTest, EachScreenshotGetsItsFilesAndOneAttachment) {
    composer->addScreenshot(shot("plain", {1, 0, 0}));
    composer->addScreenshot(shot("sketched", {0, 1, 0}, true));
    // Has to come before the wait; after it, this would pass even if the thumbnail were queued
    // like the other files.
    EXPECT_TRUE(fs::exists(folder + "/plain_thumbnail")) << "the thumbnail is there at once, for the screen";
    composer->waitForFileOperations();
    // Seven names: three for the plain shot and four for the sketched one, which adds an overlay.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"plain", "plain_merged", "plain_thumbnail", "sketched",
                                                         "sketched_merged", "sketched_overlay", "sketched_thumbnail"}));

    const auto& attachments = composer->attachments();
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0]->baseDirectory(), folder);
    EXPECT_EQ(attachments[0]->base(), "plain");
    EXPECT_EQ(attachments[0]->overlay(), std::nullopt) << "no sketch, no overlay name";
    EXPECT_EQ(attachments[0]->thumbnail(), "plain_thumbnail");
    EXPECT_EQ(attachments[0]->merged(), "plain_merged");
    EXPECT_EQ(attachments[0]->screenshotSize().width, 40);
    EXPECT_EQ(attachments[1]->overlay(), "sketched_overlay");
    EXPECT_EQ(attachments[1]->overlayFrame().size.width, 20);

    EXPECT_TRUE(imagetest::near(read("plain_merged")->colorAt(30, 10), {1, 0, 0}, 0.1)) << "merged is the base alone";
    // The same pixel is read from two files: blue from the sketch in the merged one, still green
    // in the base.
    EXPECT_TRUE(imagetest::near(read("sketched_merged")->colorAt(5, 10), {0, 0, 1}, 0.1));
    EXPECT_TRUE(imagetest::near(read("sketched")->colorAt(5, 10), {0, 1, 0}, 0.1)) << "the base has no sketch";
    auto thumbnail = composer->thumbnailForAttachment(*attachments[1]);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelWidth(), 20) << "half the base";
}

TEST_F(QRNIssueComposerTest, AnEditedScreenshotKeepsItsPlaceAndBaseAndRewritesTheRest) {
    composer->addScreenshot(shot("first", {1, 0, 0}, true));
    composer->addScreenshot(shot("second", {0, 1, 0}));
    // The edit: the same id, another picture, the sketch taken away.
    composer->addScreenshot(shot("first", {0, 0, 1}));
    composer->waitForFileOperations();
    // Three adds but two entries: the id decides, so the third add replaces the first entry in
    // place instead of joining the end.
    ASSERT_EQ(composer->attachments().size(), 2u);
    EXPECT_EQ(composer->attachments()[0]->screenshotId(), "first");
    EXPECT_EQ(composer->attachments()[0]->overlay(), std::nullopt);
    // At x = 30 the old sketch was transparent, so blue there can only come from the new picture
    // and red only from the first add.
    EXPECT_TRUE(imagetest::near(read("first")->colorAt(30, 10), {1, 0, 0}, 0.1)) << "the base file is not rewritten";
    EXPECT_TRUE(imagetest::near(read("first_merged")->colorAt(30, 10), {0, 0, 1}, 0.1)) << "the merged file is";
    EXPECT_FALSE(fs::exists(folder + "/first_overlay")) << "the dropped sketch's file goes";
}

TEST_F(QRNIssueComposerTest, LimitsPerKind) {
    struct Case {
        std::shared_ptr<QRNIssueComposer> composer;
        QRNIssueType type;
        unsigned maximum;
        bool enabled;
    };
    std::vector<Case> cases = {
        {std::make_shared<QRNBugIssueComposer>(), QRNIssueTypeProblem, 5, true},
        {std::make_shared<QRNFeedbackIssueComposer>(), QRNIssueTypeFeedback, 1, true},
        {std::make_shared<QRNCrashIssueComposer>(), QRNIssueTypeCrash, 0, true},
        {std::make_shared<QRNDisabledIssueComposer>(), QRNIssueTypeCrash, 0, false},
    };
    for (auto& c : cases) {
        // These composers are made by hand, not by an injector, so the hook that follows injection
        // is called here before their state is read.
        c.composer->awakeFromInjection();
        SCOPED_TRACE(c.composer->className());
        // The disabled composer also reports the crash type, so the type alone does not tell the
        // two apart; isEnabled does.
        EXPECT_EQ(c.composer->issueType(), c.type);
        EXPECT_EQ(c.composer->maxNumberOfScreenshots(), c.maximum);
        EXPECT_EQ(c.composer->isEnabled(), c.enabled);
        EXPECT_EQ(c.composer->tempDirectory(), QRNFileManagerService::norvellaTemp());
        EXPECT_TRUE(fs::is_directory(c.composer->tempDirectory()));
        // Six rounds go one past the largest limit. With a maximum of 5 the answer is yes for i =
        // 0 to 4 and no at 5; with 1 only the first round is a yes; with 0 none is.
        for (unsigned i = 0; i < 6; ++i) {
            EXPECT_EQ(c.composer->canAddScreenshot(), i < c.maximum) << i << " screenshots";
            c.composer->addScreenshot(shot("s" + std::to_string(i), {1, 1, 1}));
        }
        EXPECT_EQ(c.composer->attachments().size(), 6u) << "adding does not check the limit";
        // All four composers share one folder and the ids s0 to s5, so each case clears its files
        // before the next one writes the same names.
        c.composer->discardIssue();
    }
}

TEST_F(QRNIssueComposerTest, TheIssueWaitsForTheFilesAndCarriesTheReport) {
    auto debugInfo = std::make_shared<QRNDebugInfo>(std::string("\tframe\n"));
    composer->setMessage("It broke");
    composer->setDebugInfo(debugInfo);
    composer->setRating(4);
    {
        // While the gate is shut nothing on the save queue runs, which makes the moment before the
        // writes testable without sleeping.
        testsupport::OperationQueueGate gate(*composer->screenshotsSaveQueue());
        composer->addScreenshot(shot("waited", {1, 0, 0}));
        EXPECT_FALSE(fs::exists(folder + "/waited_merged")) << "still queued behind the gate";
        // Asked for on another thread because the call blocks until the writes are done; on this
        // thread it would never reach gate.open().
        auto later = std::async(std::launch::async, [this] { return composer->issue(); });
        gate.open();
        auto issue = later.get();
        ASSERT_TRUE(issue);
        EXPECT_TRUE(fs::exists(folder + "/waited_merged")) << "the issue came only once the merged file was written";
        EXPECT_EQ(issue->issueType(), QRNIssueTypeProblem);
        EXPECT_EQ(issue->issueMessage(), "It broke");
        EXPECT_EQ(issue->debugInfo(), debugInfo);
        EXPECT_EQ(issue->rating(), 4);
        ASSERT_EQ(issue->attachments().size(), 1u);
    }
    auto attachments = composer->attachments();
    composer->addScreenshot(shot("later", {0, 1, 0}));
    // Asking for an issue does not use the report up: the first screenshot is still there beside
    // the new one.
    EXPECT_EQ(composer->issue()->attachments().size(), 2u);
    EXPECT_EQ(attachments.size(), 1u) << "the issue holds a copy of the list";
    composer->resetToDefaults();
    // The rating was 4 before the reset, so the 0 shows that the reset reaches it too.
    EXPECT_EQ(composer->issue()->rating(), 0) << "a composer's issue always has a rating";
}

TEST_F(QRNIssueComposerTest, AReopenedScreenshotWaitsForItsWritesAndNeverBlocksForGood) {
    testsupport::OperationQueueGate gate(*composer->screenshotsSaveQueue());
    composer->addScreenshot(shot("reopened", {1, 0, 0}, true));
    // The attachment is listed as soon as the add returns, although its queued files can't have
    // been written yet.
    auto attachment = composer->attachments().front();
    auto later =
        std::async(std::launch::async, [this, attachment] { return composer->screenshotForAttachment(*attachment); });
    // Must come before later.get(), or the reader and this thread would wait on a queue that never
    // runs.
    gate.open();
    auto screenshot = later.get();
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->screenshotId(), "reopened");
    ASSERT_TRUE(screenshot->baseImage());
    ASSERT_TRUE(screenshot->overlayImage());
    EXPECT_TRUE(imagetest::near(screenshot->baseImage()->colorAt(30, 10), {1, 0, 0}, 0.1));
    EXPECT_EQ(screenshot->overlayFrame().size.width, 20);
}

TEST_F(QRNIssueComposerTest, RemovedAndDiscardedScreenshotsTakeTheirFilesAlong) {
    composer->addScreenshot(shot("kept", {1, 0, 0}));
    composer->addScreenshot(shot("removed", {0, 1, 0}, true));
    composer->addScreenshot(shot("again", {0, 0, 1}));
    // Index 1 is the sketched shot here. Once it is gone, "again" moves up to index 1, so the same
    // expression below removes a different screenshot.
    composer->removeAttachment(composer->attachments()[1]);
    // Removed and put back (an edit of it): its files stay.
    composer->removeAttachment(composer->attachments()[1]);
    // Put back under the same id before waiting, so the clean-up from the removal must not take
    // the files of the new entry.
    composer->addScreenshot(shot("again", {0, 0, 1}));
    composer->waitForFileOperations();
    // Three files for each of the two screenshots left; all four of the removed one are gone, its
    // overlay included.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"again", "again_merged", "again_thumbnail", "kept",
                                                         "kept_merged", "kept_thumbnail"}));
    ASSERT_EQ(composer->attachments().size(), 2u);

    // Gives the report some state, so that the checks after the discard show what it clears and
    // that the chosen test cycle is the exception.
    composer->setActive(true);
    composer->setSelectedTestCycle(QRNTestCycle::testCycleWithName("Cycle 7", base::Value(7)));
    composer->discardIssue();
    composer->waitForFileOperations();
    EXPECT_TRUE(filesIn(folder).empty()) << "nothing of a discarded report stays behind";
    EXPECT_TRUE(composer->attachments().empty());
    EXPECT_FALSE(composer->isActive());
    EXPECT_EQ(composer->message(), "");
    ASSERT_TRUE(composer->selectedTestCycle());
    EXPECT_EQ(composer->selectedTestCycle()->name, "Cycle 7") << "kept over resets";
}

class QRNIssueComposerInjected : public testsupport::TempHomeTest {
protected:
    // A method rather than a constructor, since each test picks whether feedback is on, and that
    // has to be in the settings before the container is built from them.
    void inject(bool withFeedback) {
        settings->setWithFeedback(withFeedback);
        auto module = std::make_shared<wiringtest::StandInModule<QRNModuleQA>>();
        module->setSettings(settings);
        injector = di::createInjector(module);
        session = injector->getObject<wiringtest::RecordingSession>();
    }
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<wiringtest::RecordingSession> session;
};

TEST_F(QRNIssueComposerInjected, AReportedIssueGoesToTheSessionWithItsFilesAndTheComposerIsReset) {
    inject(true);
    auto composer = injector->getObject<QRNBugIssueComposer>();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->currentSession, session);
    composer->setActive(true);
    composer->setMessage("Crashes on save");
    composer->addScreenshot(shot("named", {1, 0, 0}));
    // The SDK's stop empties its shared queue; the composer's writes are on a queue of its own.
    ASSERT_NE(composer->screenshotsSaveQueue(), injector->getObject<base::OperationQueue>());
    // Were the composer's writes on this queue, cancelling it would drop them and the file checks
    // below would fail.
    injector->getObject<base::OperationQueue>()->cancelAllOperations();
    composer->reportIssue();

    auto objects = session->objects();
    ASSERT_EQ(objects.size(), 1u);
    auto issue = std::dynamic_pointer_cast<QRNIssue>(objects[0]);
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueType(), QRNIssueTypeProblem);
    EXPECT_EQ(issue->issueMessage(), "Crashes on save");
    EXPECT_EQ(issue->rating(), 0);
    ASSERT_EQ(issue->attachments().size(), 1u);
    composer->waitForFileOperations();
    // Reporting empties the composer's list but keeps the files, unlike discardIssue, which
    // deletes them: the logged issue still refers to them by name.
    for (const auto& name : issue->attachments()[0]->files())
        EXPECT_TRUE(fs::exists(composer->tempDirectory() + "/" + name)) << name << " is left for the session";
    EXPECT_TRUE(composer->attachments().empty());
    EXPECT_FALSE(composer->isActive());
    EXPECT_EQ(composer->message(), "");
}

TEST_F(QRNIssueComposerInjected, AReportKindThatIsOffNeverMakesAnIssue) {
    inject(false);
    auto composer = injector->getObject<QRNFeedbackIssueComposer>();
    ASSERT_TRUE(composer);
    ASSERT_FALSE(composer->isEnabled());
    composer->setMessage("ignored");
    composer->addScreenshot(shot("dropped", {1, 0, 0}));
    // A composer that is switched off gives null instead of an issue, even with a message and a
    // screenshot set.
    EXPECT_FALSE(composer->issue());
    composer->reportIssue();
    EXPECT_TRUE(session->objects().empty());
    composer->waitForFileOperations();
    // Checked after the wait, so a write still queued for the screenshot can't slip in later
    // unnoticed.
    EXPECT_TRUE(filesIn(composer->tempDirectory()).empty());
}

}  // namespace
