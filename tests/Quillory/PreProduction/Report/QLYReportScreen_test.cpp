// The "Report a Problem" screen: the description's length check, the message and thumbnails kept
// across openings, the test-cycle texts, the rounds through the sketching screen (a fresh
// screenshot, a re-edit, a removal), cancel, the description view's layout on phone and pad, and
// the gallery.

#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/PreProduction/Report/QLYReportIssueViewController.h"
#include "Platform/Components/Toast/Toast.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYScreenshot.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/Quillory/PreProduction/QLYHostTestSupport.h"
#include "tests/Quillory/PreProduction/Report/QLYReportScreensTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace qly;

// Drives the report screen by taps, typing and the virtual clock, and reads the outcome in two
// places: the composer, which holds message and screenshots between openings, and the list of
// objects posted for logging, which shows what was sent. A test fills the composer first, opens a
// report on it, acts, and moves the clock before it looks at anything animated. The layout tests
// do without this fixture and build single views on a chosen device, and the gallery test leaves
// finished screens to be drawn.
class QLYReportScreenTest : public qlytest::QLYHostedScreenTest {
protected:
    QLYReportScreenTest() {
        // The members are initialised before this body runs, so the owner and the list exist when
        // the first notification can arrive.
        base::NotificationCenter::defaultCenter().addObserver(
            observerOwner, [this](const base::Notification& note) { logged.push_back(note.object()); },
            QLYLogDataObjectNotification);
    }
    // The observer's block holds a bare pointer to this fixture. It is removed here, before the
    // members go and before the base class closes the window, so a late notification cannot reach
    // a destroyed list.
    ~QLYReportScreenTest() override { base::NotificationCenter::defaultCenter().removeObserver(observerOwner.get()); }

    // What the QA-mode handler does on a trigger: a fresh screenshot and its sketching screen while
    // the composer has room, and the report screen in the SDK window with the flash.
    std::shared_ptr<QLYReportIssueViewController> openReport() {
        auto report = QLYReportIssueViewController::reportIssueViewControllerWithIssueComposer(composer);
        // With the composer full, the report gets no sketch and shows the strip directly.
        if (composer->canAddScreenshot())
            report->setSketchController(std::make_shared<QLYSketchingScreenshotViewController>(
                qlyreporttest::sampleScreenshot({320, 568}), nullptr, composer));
        // The sketch has to be attached by now, because the report presents it as it appears. The
        // second on the clock covers the flash and that presentation.
        QLYWindowManager::showControllerWithFlashAnimation(report);
        host.advance(1);
        return report;
    }
    // The report screen with the composer's screenshots and no sketching screen.
    std::shared_ptr<QLYReportIssueViewController> openReportWithoutSketch() {
        auto report = QLYReportIssueViewController::reportIssueViewControllerWithIssueComposer(composer);
        QLYWindowManager::showControllerWithFlashAnimation(report);
        host.advance(1);
        return report;
    }
    // Puts flat pictures straight into the composer, past the sketching screen. The caller has to
    // stay within the composer's room, which five of them fill.
    void addScreenshots(int count) {
        for (int i = 0; i < count; ++i)
            composer->addScreenshot(
                QLYScreenshot::screenshotWithImage(qlyreporttest::flatImage({320, 568}), nullptr, {}));
    }
    // Types into the description field.
    void type(const std::shared_ptr<QLYReportIssueViewController>& report, const std::string& text) {
        auto field = report->contentView()->issueDescription()->inputView();
        // A failed assertion here leaves this helper but not the test that called it, so the test
        // goes on with the text missing.
        ASSERT_TRUE(host.tap(field));
        ASSERT_TRUE(host.typeText(text));
        // The keyboard is put away so that it does not cover what the test touches next.
        report->hideKeyboard();
    }

    // One composer serves all openings within a test, which is how a message or a thumbnail can be
    // found again on a second report screen.
    std::shared_ptr<QLYIssueComposer> composer = std::make_shared<QLYIssueComposer>(home.pathFor("tmp/shots"));
    base::ObjectPtr observerOwner = std::make_shared<base::Object>();
    std::vector<base::ObjectPtr> logged;
};

TEST_F(QLYReportScreenTest, ADescriptionOfTenCharactersIsSentAndAShorterOneGivesTheToast) {
    struct Case {
        const char* name;
        std::string text;
        bool sent;
    };
    // The limit is tested from both sides, 9 and 10. The last text has ten characters in twelve
    // UTF-8 bytes, and the issue must give it back unchanged.
    const Case cases[] = {{"only the prompt", "", false},
                          {"9 characters", "123456789", false},
                          {"10 characters", "1234567890", true},
                          {"10 characters, not all ASCII", "Grüße 1234", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        addScreenshots(1);
        auto report = openReportWithoutSketch();
        // An empty text is not typed at all, so the field still shows its prompt. The prompt must
        // not count as a description, and the composer's message stays empty.
        if (!c.text.empty()) type(report, c.text);
        report->reportButton()->press();
        // A short step is enough for the outcome to be there, and a toast is still on show after
        // it.
        host.advance(0.1);
        if (c.sent) {
            // Exactly one object: a press that sent the issue twice would fail here.
            ASSERT_EQ(logged.size(), 1u);
            auto issue = std::dynamic_pointer_cast<QLYIssue>(logged.front());
            ASSERT_TRUE(issue);
            EXPECT_EQ(issue->issueMessage(), c.text);
            EXPECT_TRUE(composer->attachments().empty()) << "the composer starts afresh";
            EXPECT_FALSE(toast::toastInView(report->contentView()->issueDescription()));
        } else {
            EXPECT_TRUE(logged.empty());
            auto shown = toast::toastInView(report->contentView()->issueDescription());
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->messageLabel()->text(), "Description must have at least 10 chars.");
            // Below the bar and the card's title: Cancel and the titles stay in sight.
            auto container = std::dynamic_pointer_cast<QLYNavigationBarContainerView>(report->view());
            ASSERT_TRUE(container);
            // Converting to a null view gives window coordinates, so the bar, the title and the
            // toast can be compared although they sit in different parents.
            const auto bar =
                container->navigationBar()->convertRectToView(container->navigationBar()->bounds(), nullptr);
            const auto title = report->contentView()->issueDescription()->title();
            // The toast's top must lie at or below the lower of the two edges, whichever of bar
            // and title reaches further down.
            EXPECT_GE(shown->convertRectToView(shown->bounds(), nullptr).origin.y,
                      std::max(bar.maxY(), title->convertRectToView(title->bounds(), nullptr).maxY()));
            EXPECT_EQ(composer->message(), c.text) << "the typed text stays in the composer";
            EXPECT_TRUE(QLYWindowManager::isWindowDisplayed()) << "the screen stays";
        }
        // A refused report leaves its screenshot and text in the composer. Both are thrown away so
        // that the next case starts empty.
        composer->discardIssue();
        QLYWindowManager::reset();
    }
}

TEST_F(QLYReportScreenTest, TheDescriptionKeepsClearOfItsFrame) {
    auto report = openReportWithoutSketch();
    type(report, "Wrong total");
    auto field = report->contentView()->issueDescription()->inputView();
    const gfx::Rect frame = field->convertRectToView(field->bounds(), nullptr);
    auto picture = ui::snapshotScreen();
    ASSERT_TRUE(picture);
    // Pixels per point. The loops walk in half points and multiply by this to find the pixel, so
    // the bands have the same size on a screen of another scale.
    const double scale = picture->pixelWidth() / ui::Screen::mainScreen()->bounds().size.width;
    // A band 4 points wide inside the border, along the left side and the top, holds no text.
    int inked = 0;
    // Starts 1.5 points in, to step over the border's own line, and goes 30 points down the left
    // side, which takes in the beginning of the first line of text.
    for (double y = frame.origin.y + 1.5; y < frame.origin.y + 30; y += 0.5)
        for (double x = frame.origin.x + 1.5; x < frame.origin.x + 4.5; x += 0.5) {
            const auto c = picture->colorAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
            // White adds up to 3. A sum under 2.4, an average below 0.8 for a channel, counts as
            // ink, so slight shading near the border passes but the strokes of letters do not.
            inked += c.red + c.green + c.blue < 2.4;
        }
    // The same for the top, 120 points along. The corner is looked at by both loops, which does no
    // harm because the count has to be zero.
    for (double x = frame.origin.x + 1.5; x < frame.origin.x + 120; x += 0.5)
        for (double y = frame.origin.y + 1.5; y < frame.origin.y + 4.5; y += 0.5) {
            const auto c = picture->colorAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
            inked += c.red + c.green + c.blue < 2.4;
        }
    EXPECT_EQ(inked, 0);
}

TEST_F(QLYReportScreenTest, TheAddTileKeepsMessageAndThumbnailsForTheNextOpening) {
    addScreenshots(2);
    auto report = openReportWithoutSketch();
    EXPECT_TRUE(report->contentView()->issueDescription()->inputPrompt());
    type(report, "The list is empty");
    // The tile closes the window instead of adding anything itself; the report is meant to go on
    // at the next opening.
    ASSERT_TRUE(host.tap(report->contentView()->screenshotList()->addScreenshotView()));
    host.advance(1);
    EXPECT_FALSE(QLYWindowManager::isWindowDisplayed());
    EXPECT_EQ(composer->message(), "The list is empty");
    ASSERT_EQ(composer->attachments().size(), 2u);

    // A new controller on the same composer. What it shows can only have come from there, as the
    // first screen's views are not reused.
    auto again = openReportWithoutSketch();
    auto description = again->contentView()->issueDescription();
    EXPECT_FALSE(description->inputPrompt()) << "the user's text, black";
    EXPECT_EQ(description->descriptionText(), "The list is empty");
    EXPECT_EQ(description->inputView()->textColor(), gfx::Color::blackColor());
    auto list = again->contentView()->screenshotList();
    ASSERT_EQ(list->screenshotViews().size(), 2u);
    EXPECT_TRUE(list->screenshotViews()[0]->image()) << "the thumbnail from its file";

    // Cancel throws the report away.
    again->cancelButton()->press();
    host.advance(1);
    EXPECT_FALSE(QLYWindowManager::isWindowDisplayed());
    // Closing by Cancel differs from closing by the add tile in this: screenshots and message are
    // gone, and nothing was posted.
    EXPECT_TRUE(composer->attachments().empty());
    EXPECT_EQ(composer->message(), "");
    EXPECT_TRUE(logged.empty());
}

TEST_F(QLYReportScreenTest, TheTestCycleLineAndTheInformationText) {
    struct Case {
        const char* name;
        std::shared_ptr<QLYTestCycle> cycle;
        std::string line, info;
    };
    const std::string shortInfo = "The report includes: screenshots, logs, description.";
    // The name decides, not the cycle's presence: a cycle with the number 7 but no name gives the
    // same two texts as no cycle. A name changes the line and puts one more sentence before the
    // information text.
    const Case cases[] = {
        {"none", nullptr, "Test cycle: none", shortInfo},
        {"a cycle without a name counts as none", QLYTestCycle::testCycleWithName(std::nullopt, 7), "Test cycle: none",
         shortInfo},
        {"a named cycle", QLYTestCycle::testCycleWithName(std::string("Smoke"), 7), "Test cycle: Smoke",
         "The problem will be reported to Rovik.\n" + shortInfo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the screen is made. The composer is shared by the cases, so each one
        // overwrites the cycle of the case before.
        composer->setSelectedTestCycle(c.cycle);
        auto report = openReportWithoutSketch();
        auto description = report->contentView()->issueDescription();
        EXPECT_EQ(description->testCycleLabel()->text(), c.line);
        EXPECT_EQ(description->info()->text(), c.info);
        EXPECT_EQ(description->title()->text(), "Report a Problem");
        QLYWindowManager::reset();
    }
}

TEST_F(QLYReportScreenTest, AFreshScreenshotIsSketchedFirstAndFliesIntoTheStrip) {
    auto report = openReport();
    auto sketch = report->sketchController();
    ASSERT_TRUE(sketch);
    EXPECT_EQ(report->presentedViewController(), sketch) << "presented as soon as the screen appeared";
    EXPECT_TRUE(report->sketchControllerPresented());

    ASSERT_TRUE(host.drag({40, 200}, {280, 220}));
    // Pressing the type button between the drags changes the drawing tool, so the sketch holds
    // strokes made before and after the change.
    ASSERT_TRUE(host.tap(sketch->editScreenshotView()->drawTypeButton()));
    ASSERT_TRUE(host.drag({40, 300}, {280, 300}));
    sketch->navigationBarContainerView()->navigationBar()->topItem()->rightBarButtonItem()->press();
    // No time has passed since the press: the sketch is let go and the screenshot is in the
    // composer at once, and what still takes time is the flight into the strip.
    EXPECT_FALSE(report->presentedViewController());
    EXPECT_FALSE(report->sketchController());
    ASSERT_EQ(composer->attachments().size(), 1u);
    // The strokes are kept as an overlay beside the picture.
    EXPECT_TRUE(composer->attachments().front()->overlay());
    auto list = report->contentView()->screenshotList();
    ASSERT_EQ(list->screenshotViews().size(), 1u);
    EXPECT_TRUE(list->screenshotViews()[0]->image());

    EXPECT_FALSE(report->reportButton()->isEnabled()) << "not for 1.0 s after Done";
    host.advance(0.5);
    EXPECT_FALSE(report->reportButton()->isEnabled());
    // 0.5 and 0.6 make 1.1 seconds, just past the second for which the button is held back.
    host.advance(0.6);
    EXPECT_TRUE(report->reportButton()->isEnabled());
    EXPECT_FALSE(report->screenshotAnimationView()) << "the save animation ran";
    EXPECT_TRUE(report->view()->isUserInteractionEnabled());

    // The next trigger while the composer has room shows the kept screenshot and a new sketch; a
    // cancelled sketch closes the window without adding.
    QLYWindowManager::dismissWindow();
    host.advance(1);
    auto next = openReport();
    ASSERT_TRUE(next->sketchController());
    // Only the new sketch is lost. The screenshot from the first round is still the composer's one
    // attachment.
    next->sketchController()->cancelButtonPressed();
    host.advance(1);
    EXPECT_FALSE(QLYWindowManager::isWindowDisplayed());
    EXPECT_EQ(composer->attachments().size(), 1u);
}

TEST_F(QLYReportScreenTest, AThumbnailOpensForReEditingAndItsBadgeRemovesIt) {
    addScreenshots(3);
    // Copied, because the attachment is replaced during the test and the identifier is compared
    // with its successor.
    const std::string second = *composer->attachments()[1]->screenshotId();
    auto report = openReportWithoutSketch();
    auto list = report->contentView()->screenshotList();
    ASSERT_EQ(list->screenshotViews().size(), 3u);

    ASSERT_TRUE(host.tap(list->screenshotViews()[1]));
    auto sketch = report->sketchController();
    ASSERT_TRUE(sketch);
    EXPECT_TRUE(sketch->isEditMode());
    EXPECT_EQ(sketch->screenshotId(), second);
    // The tap has already made the sketch controller, but it is presented only when the picture
    // has grown. Touches are off in between, so a second tap cannot start another round.
    EXPECT_FALSE(report->view()->isUserInteractionEnabled()) << "no touches while the picture grows";
    host.advance(0.3);
    EXPECT_EQ(report->presentedViewController(), sketch) << "after the edit animation";
    EXPECT_TRUE(sketch->view()->isUserInteractionEnabled());

    ASSERT_TRUE(host.drag({40, 200}, {280, 220}));
    sketch->reportButtonPressed();
    // Longer than the second for which a finished sketch holds the screen, so touches are on again
    // below.
    host.advance(1.2);
    ASSERT_EQ(composer->attachments().size(), 3u) << "replaced in place";
    // A re-edit keeps the place and the identifier and adds the overlay. The count stays at three
    // where a fresh sketch would have made four.
    EXPECT_EQ(composer->attachments()[1]->screenshotId(), second);
    EXPECT_TRUE(composer->attachments()[1]->overlay());
    EXPECT_TRUE(report->view()->isUserInteractionEnabled());

    // The badge and the add tile are found by their labels, as tours and screen readers find them.
    auto badge = list->viewWithAccessibilityLabel("Delete Screenshot");
    ASSERT_TRUE(badge);
    // A reference to the strip's own list, so it is read before the removal below changes that
    // list.
    const auto& items = list->screenshotViews();
    EXPECT_TRUE(
        std::any_of(items.begin(), items.end(), [&](const auto& item) { return item->removeButton() == badge; }));
    EXPECT_EQ(list->viewWithAccessibilityLabel("Add Screenshot"), list->addScreenshotView());
    list->screenshotViews()[0]->removeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Removing the first of three leaves two, and the re-edited one moves from index 1 to 0. The
    // composer follows at once, before the thumbnail's animation has run.
    ASSERT_EQ(composer->attachments().size(), 2u);
    EXPECT_EQ(composer->attachments()[0]->screenshotId(), second);
}

TEST_F(QLYReportScreenTest, WithTheMostScreenshotsTheAddTileIsGone) {
    // Five fill the composer, so openReport finds no room and attaches no sketch.
    addScreenshots(5);
    auto report = openReport();
    EXPECT_FALSE(report->sketchController()) << "no room, no sketch";
    // The tile stays in the strip and is made transparent, so its alpha is checked and not its
    // presence.
    EXPECT_EQ(report->contentView()->screenshotList()->addScreenshotView()->alpha(), 0);
}

TEST(QLYReportLayout, TheInformationLinesGiveWayOnALandscapePhoneOnly) {
    struct Case {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        bool landscape;
        bool linesShown;
    };
    const Case cases[] = {{"phone upright", sys::UserInterfaceIdiom::Phone, false, true},
                          {"phone sideways", sys::UserInterfaceIdiom::Phone, true, false},
                          {"pad upright", sys::UserInterfaceIdiom::Pad, false, true},
                          {"pad sideways", sys::UserInterfaceIdiom::Pad, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        host::HeadlessHost host(qlyreporttest::headlessDevice(c.idiom, c.landscape));
        // The turn comes before the view is made and laid out, because the view decides by device
        // and orientation whether the lines show.
        qlyreporttest::turnSideways(c.landscape);
        qlyreporttest::ThemeScope theme;
        auto description = QLYIssueDescriptionView::make();
        description->info()->setText(std::string("The report includes: screenshots, logs, description."));
        description->testCycleLabel()->setText(std::string("Test cycle: none"));
        // The same size in all four cases, so a difference in the result comes from the device and
        // its direction and not from the space given.
        description->setFrame({0, 0, 400, 200});
        description->layoutIfNeeded();
        EXPECT_EQ(description->info()->isHidden(), !c.linesShown);
        EXPECT_EQ(description->testCycleLabel()->isHidden(), !c.linesShown);
        const gfx::Rect title = description->title()->frame();
        const gfx::Rect field = description->inputView()->frame();
        EXPECT_EQ(title.origin, gfx::Point(8, 3));
        EXPECT_EQ(field.origin, gfx::Point(8, title.maxY() + 5));
        // 400 less a margin of 8 on either side.
        EXPECT_EQ(field.size.width, 384);
        // The field may use the space from the title down to the information text, or down to the
        // view's bottom edge when the lines are hidden.
        const double freeSpace = (c.linesShown ? description->info()->frame().origin.y : 200) - title.maxY();
        // Ten points are kept back, five of them between title and field, and the rest is cut to
        // whole points. With hidden lines and a title ending at 24.5, 200 - 24.5 - 10 = 165.5
        // gives a field 165 high.
        EXPECT_EQ(field.size.height, std::trunc(freeSpace - 10));
        // 200 less the bottom margin of 8. The two lines are placed from the bottom upwards, and
        // their frames are set even when they are hidden.
        EXPECT_EQ(description->testCycleLabel()->frame().maxY(), 192);
        EXPECT_EQ(description->info()->frame().maxY(), description->testCycleLabel()->frame().origin.y - 8);
    }
}

TEST(QLYReportLayout, OnAPadTheCardEndsAtTheKeyboard) {
    testsupport::TempHome home;
    host::HeadlessHost host(qlyreporttest::headlessDevice(sys::UserInterfaceIdiom::Pad, false));
    qlyreporttest::ThemeScope theme;
    auto view = QLYReportIssueView::make();
    view->setFrame({0, 0, 768, 1024});
    view->layoutIfNeeded();
    // The strip takes the lowest 160 points, and the card gets the 864 above it.
    EXPECT_EQ(view->containerView()->frame(), gfx::Rect(0, 0, 768, 864));
    EXPECT_EQ(view->screenshotList()->frame(), gfx::Rect(0, 864, 768, 160));

    // Builds a keyboard that sits on the screen's bottom edge: a height of 264 puts its top at
    // 1024 - 264 = 760.
    auto note = [](double height) {
        base::Value info = base::Value::object();
        info[ui::KeyboardFrameEndUserInfoKey] = ui::valueWithRect({0, 1024 - height, 768, height});
        info[ui::KeyboardAnimationDurationUserInfoKey] = 0.25;
        return info;
    };
    auto& center = base::NotificationCenter::defaultCenter();
    center.post(ui::KeyboardWillShowNotification, nullptr, note(264));
    EXPECT_EQ(view->keyboardHeight(), 264);
    // Just over the 0.25 seconds named in the notification, so the animation has ended.
    host.advance(0.3);
    EXPECT_EQ(view->containerView()->frame().size.height, 760) << "the keyboard animation";
    // A forced layout must arrive at the same height as the animation did; otherwise the card
    // would jump at the next layout.
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->containerView()->frame().size.height, 760) << "the card ends at the keyboard's top";
    // This keyboard's top is at 924, lower than the strip's top at 864. The card ends at the
    // higher of the two, so the strip decides.
    center.post(ui::KeyboardWillShowNotification, nullptr, note(100));
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->containerView()->frame().size.height, 864) << "or at the strip's top edge";
    center.post(ui::KeyboardWillHideNotification, nullptr, note(0));
    host.advance(0.3);
    EXPECT_EQ(view->keyboardHeight(), 0);
    // The hiding animation reckons with the keyboard alone, 1024 - 0, and leaves the strip out;
    // the layout is what takes the strip into account.
    EXPECT_EQ(view->containerView()->frame().size.height, 1024) << "under the strip until the next layout";
}

TEST(QLYReportGallery, TheReportScreenOnPhoneAndPad) {
    qlyreporttest::renderGallery("report", [](host::HeadlessHost& host, gfx::Size size, const std::string& folder) {
        auto composer = std::make_shared<QLYIssueComposer>(folder);
        for (int i = 0; i < 3; ++i)
            composer->addScreenshot(
                QLYScreenshot::screenshotWithImage(qlyreporttest::sampleScreenshot(size), nullptr, {}));
        // Given to the composer before the screen exists, so the field opens with this text and
        // not with its prompt.
        composer->setMessage("The appliance list stays empty after a refresh.");
        composer->setSelectedTestCycle(QLYTestCycle::testCycleWithName(std::string("Release 2.4 smoke"), 12));
        QLYWindowManager::showControllerWithFlashAnimation(
            QLYReportIssueViewController::reportIssueViewControllerWithIssueComposer(composer));
        // Gives the flash time to fade, and the screen is left standing when the block returns.
        host.advance(1.5);
    });
    // The toast of a description that is too short, on an empty report.
    qlyreporttest::renderGallery("report-short", [](host::HeadlessHost& host, gfx::Size, const std::string& folder) {
        auto report = QLYReportIssueViewController::reportIssueViewControllerWithIssueComposer(
            std::make_shared<QLYIssueComposer>(folder));
        QLYWindowManager::showControllerWithFlashAnimation(report);
        host.advance(1.5);
        // Nothing was typed, so the press is refused and brings the toast. Half a second later it
        // is on show for the picture.
        report->reportButton()->press();
        host.advance(0.5);
    });
}

}  // namespace
