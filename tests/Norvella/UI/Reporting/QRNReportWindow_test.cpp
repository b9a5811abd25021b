// The QA report window on a headless device: the UI handler's screenshot, vibration and flash,
// the request ignored while a window is up, the first screen the container picks, the report
// kinds that are off, the chooser's buttons and their pop-in, the cross-fade to Report Problem
// and its Send; then the chooser rendered on a phone and a pad for a person to look at.

#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeButtons.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserView.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"
#include "tests/Norvella/UI/Reporting/ReportWindowTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace wiringtest;
using reportwindowtest::ReportWindowScene;

// Opens the report window through the UI handler of a simulated scene and checks which screen
// comes up, what the recorders saw and how the animations run. Each test builds its own scene,
// makes a request on the handler, moves the host's time forward and taps or types as a user would.
// The composers are shared between handler and window, so their active flag and attachments carry
// a report from one opening to the next. The function below names the current screen by its type,
// with "nothing" for none, so that cases can be compared as text.
std::string screenKind(const ui::ViewControllerPtr& screen) {
    if (!screen) return "nothing";
    if (std::dynamic_pointer_cast<QRNReportTypeChooserViewController>(screen)) return "chooser";
    if (std::dynamic_pointer_cast<QRNReportIssueViewController>(screen)) return "report problem";
    if (std::dynamic_pointer_cast<QRNGiveFeedbackViewController>(screen)) return "give feedback";
    return screen->className();
}

// Adds nothing of its own; the base gives the tests a temporary home, as opening the window makes
// composers write screenshot files.
class QRNReportWindow : public testsupport::TempHomeTest {};

TEST_F(QRNReportWindow, OpensWithTheScreenshotAVibrationAndTheFlashAndOnlyOnceAtATime) {
    ReportWindowScene scene;
    ASSERT_TRUE(scene.handler);
    // The same instances as in the container, so state set through the handler in the tests below
    // is the state the window sees.
    EXPECT_EQ(scene.handler->bugComposer, scene.injector->getObject<QRNBugIssueComposer>());
    EXPECT_EQ(scene.handler->feedbackComposer, scene.injector->getObject<QRNFeedbackIssueComposer>());

    scene.handler->showReportProblemScreen();
    ASSERT_EQ(scene.windows->flashed.size(), 1u);
    EXPECT_EQ(Journal::shared().count("jump-in"), 0u) << "the flash, also on a pad";
    auto container = scene.container();
    ASSERT_TRUE(container);
    ASSERT_TRUE(container->screenShotImage) << "the app's screen as it was";
    EXPECT_EQ(container->bugIssueComposer, scene.handler->bugComposer) << "the window's composers are the handler's";
    EXPECT_EQ(container->feedbackIssueComposer, scene.handler->feedbackComposer);
    EXPECT_EQ(scene.sounds->played, std::vector<sys::SystemSoundID>{sys::SystemSoundIDVibrate});
    EXPECT_EQ(screenKind(scene.screen()), "chooser");

    // A second request while the window is up: no screenshot, no vibration, no window.
    scene.handler->showReportProblemScreen();
    scene.handler->showReportBugScreen();
    // Two more requests, through two different entry points, leave both counts at 1.
    EXPECT_EQ(scene.windows->flashed.size(), 1u);
    EXPECT_EQ(scene.sounds->played.size(), 1u);

    scene.host.advance(0.6);
    // Cancel counts as a dismissal; the test of Send below expects a move-out and no dismissal.
    ASSERT_TRUE(scene.host.tap(scene.chooser()->reportTypeChooserView()->cancelButton()));
    EXPECT_EQ(scene.windows->dismissals, 1) << "Cancel fades the window out";
    scene.handler->showReportProblemScreen();
    EXPECT_EQ(scene.windows->flashed.size(), 2u) << "once closed it opens again";
    EXPECT_NE(scene.container(), container);
    EXPECT_EQ(scene.sounds->played.size(), 2u);
}

TEST_F(QRNReportWindow, TheFirstScreenFollowsTheRequestTheSwitchedOffKindsAndAReportLeftOpen) {
    // One value for each handler method that opens the window; the loop below turns it into the
    // call.
    enum Entry { Problem, Feedback, Bug };
    struct Case {
        const char* name;
        Entry entry;
        bool withFeedback;
        bool bugLeftOpen;
        bool feedbackLeftOpen;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"both kinds on", Problem, true, false, false, "chooser"},
        {"feedback off", Problem, false, false, false, "report problem"},
        {"feedback screen", Feedback, true, false, false, "give feedback"},
        {"bug screen", Bug, true, false, false, "report problem"},
        {"bug report left open", Problem, true, true, false, "report problem"},
        {"feedback left open", Problem, true, false, true, "give feedback"},
        {"feedback screen with feedback off", Feedback, false, false, false, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, so no window, flash count or composer state is left from
        // the one before.
        ReportWindowScene scene(c.withFeedback);
        // Set before the request, because an active composer is what marks a report as left open.
        // With both kinds on, an active bug composer skips the chooser and goes straight to Report
        // Problem.
        scene.handler->bugComposer->setActive(c.bugLeftOpen);
        scene.handler->feedbackComposer->setActive(c.feedbackLeftOpen);
        if (c.entry == Problem) scene.handler->showReportProblemScreen();
        if (c.entry == Feedback) scene.handler->showReportFeedbackScreen();
        if (c.entry == Bug) scene.handler->showReportBugScreen();
        EXPECT_EQ(screenKind(scene.screen()), c.shown);
        // A feedback request with feedback off must have no side effect at all, neither flash nor
        // vibration, and there is no screen to examine further.
        if (std::string(c.shown) == "nothing") {
            EXPECT_TRUE(scene.windows->flashed.empty());
            EXPECT_TRUE(scene.sounds->played.empty());
            continue;
        }
        std::shared_ptr<QRNIssueComposer> composer;
        // At most one of the two casts succeeds, so the composer is the one behind the form on
        // screen, or null when the chooser is up.
        if (auto screen = std::dynamic_pointer_cast<QRNReportIssueViewController>(scene.screen()))
            composer = screen->issueComposer();
        if (auto screen = std::dynamic_pointer_cast<QRNGiveFeedbackViewController>(scene.screen()))
            composer = screen->issueComposer();
        // Has to come before the assertion: with the chooser up no kind is picked yet, so there is
        // no composer to check.
        if (screenKind(scene.screen()) == "chooser") continue;
        ASSERT_TRUE(composer);
        EXPECT_TRUE(composer->isEnabled());
        EXPECT_TRUE(composer->isActive());
        // One even in the cases with a report left open, since those only set the flag and had no
        // screenshot yet.
        EXPECT_EQ(composer->attachments().size(), 1u) << "the window's screenshot is in the report";
    }
}

TEST_F(QRNReportWindow, AReportLeftOpenIsReopenedWithTheNewScreenshotAdded) {
    ReportWindowScene scene;
    scene.handler->showReportBugScreen();
    // Taken before the window goes, to follow one report over both openings: one screenshot now,
    // two after the second request.
    auto composer = scene.handler->bugComposer;
    ASSERT_EQ(composer->attachments().size(), 1u);
    // The window goes without Send or Cancel (a login screen took its place).
    scene.windows->dismissWindow();
    scene.handler->showReportProblemScreen();
    // The general request would show the chooser here, as both kinds are on, but the bug report is
    // still active and wins.
    EXPECT_EQ(screenKind(scene.screen()), "report problem");
    EXPECT_EQ(composer->attachments().size(), 2u);
    // Ends the report that the test left open, together with its two screenshots.
    composer->discardIssue();
}

TEST_F(QRNReportWindow, NothingIsShownWhenEveryReportKindLeftIsOff) {
    ReportWindowScene scene(false);
    auto disabled = std::make_shared<QRNDisabledIssueComposer>();
    // Passes the composers in directly instead of using the handler's own. A disabled one and a
    // null one both count as off, which leaves nothing to show.
    scene.handler->showReportProblemScreenWithComposers(disabled, nullptr);
    EXPECT_TRUE(scene.windows->flashed.empty());
    EXPECT_TRUE(scene.sounds->played.empty());
    EXPECT_TRUE(scene.session->objects().empty());
}

TEST_F(QRNReportWindow, TheChooserButtonsPopInOneAfterTheOther) {
    ReportWindowScene scene;
    scene.handler->showReportProblemScreen();
    auto view = scene.chooser()->reportTypeChooserView();
    auto bug = view->bugButton();
    auto feedback = view->feedbackButton();
    // Reads the horizontal scale as drawn at this moment of the animation, not the value the
    // button will end with.
    auto scaleOf = [](const ui::ViewPtr& button) { return button->layer()->presentationState().transform.affine().a; };
    EXPECT_TRUE(bug->isHidden());
    EXPECT_TRUE(feedback->isHidden());
    // The steps add up from the opening: 0.29 s is just short of the delay, and the next 0.01 s
    // reaches 0.3 s, when both buttons are unhidden.
    scene.host.advance(0.29);
    EXPECT_TRUE(bug->isHidden()) << "they wait 0.3 s";
    scene.host.advance(0.01);
    EXPECT_FALSE(bug->isHidden());
    EXPECT_FALSE(feedback->isHidden());
    // At 0.5 s in all. The bug button is 0.2 s into its pop-in and at its peak; the feedback
    // button, which started 0.1 s later, is still growing.
    scene.host.advance(0.2);
    EXPECT_NEAR(scaleOf(bug), 1.1, 0.02) << "the overshoot";
    EXPECT_LT(scaleOf(feedback), 1.0) << "0.1 s behind";
    // At 0.6 s the feedback button reaches the same peak, 0.1 s after the other.
    scene.host.advance(0.1);
    EXPECT_NEAR(scaleOf(feedback), 1.1, 0.02);
    // At 0.8 s both have settled back to their normal size.
    scene.host.advance(0.2);
    EXPECT_NEAR(scaleOf(bug), 1.0, 1e-6);
    EXPECT_NEAR(scaleOf(feedback), 1.0, 1e-6);

    // Shown again without animation they simply appear.
    auto plain = QRNReportTypeChooserView::make();
    // No scene or clock is involved, so the button must be visible and at full size as soon as the
    // call returns.
    plain->showButtonsWithAnimation(false);
    EXPECT_FALSE(plain->bugButton()->isHidden());
    EXPECT_NEAR(plain->bugButton()->transform().a, 1.0, 1e-9);
}

TEST_F(QRNReportWindow, TheChooserViewsButtonsAndTexts) {
    ReportWindowScene scene;
    struct Case {
        double width;
        gfx::Size cancel;
    };
    // The side margins are not fixed: at width 320 the button is 280 wide with 20 left on each
    // side, at 600 it is 470 wide with 65.
    for (const Case c : {Case{320, {280, 44}}, Case{600, {470, 44}}}) {
        auto view = QRNReportTypeChooserView::make();
        view->setFrame({0, 0, c.width, 480});
        // Forces the layout now; the frames below are read without a window or a running host.
        view->layoutIfNeeded();
        EXPECT_EQ(view->cancelButtonSize(), c.cancel);
        EXPECT_EQ(view->cancelButton()->bounds().size, c.cancel);
        const double bottom = view->cancelButton()->frame().origin.y + 44;
        EXPECT_LE(bottom, 480);
        // With a view 480 high, the lower edge has to lie less than 40 above the bottom and not
        // past it.
        EXPECT_GT(bottom, 440) << "along the bottom";
        EXPECT_EQ(view->cancelButton()->center().x, c.width / 2);
    }
    auto view = QRNReportTypeChooserView::make();
    EXPECT_FALSE(view->infoButton()) << "the theme hides the info button";
    EXPECT_EQ(view->accessibilityLabel(), "Report Type Chooser View");
    EXPECT_EQ(view->cancelButton()->titleLabel()->text(), "CANCEL");
    EXPECT_EQ(view->cancelButton()->accessibilityLabel(), "Cancel");
    EXPECT_EQ(view->bugButton()->titleLabel()->text(), "REPORT A BUG");
    EXPECT_EQ(view->bugButton()->accessibilityLabel(), "Report a Bug");
    EXPECT_EQ(view->bugButton()->accessibilityHint(), "Is something broken or not working right?");
    EXPECT_EQ(view->feedbackButton()->accessibilityLabel(), "Give Feedback");
    // Starting at x = 130 and 130 wide, it leaves room on its left for one button of the same
    // size.
    EXPECT_EQ(view->feedbackButton()->frame(), gfx::Rect(130, 0, 130, 130));
    // Asserted first, since a missing normal image would also differ from the highlighted one and
    // let the next check pass.
    ASSERT_TRUE(view->bugButton()->imageForState(ui::ControlStateNormal));
    EXPECT_NE(view->bugButton()->imageForState(ui::ControlStateHighlighted),
              view->bugButton()->imageForState(ui::ControlStateNormal))
        << "recoloured for the touch";
}

TEST_F(QRNReportWindow, ChoosingABugCrossFadesToReportProblemWhoseSendLogsTheIssue) {
    ReportWindowScene scene;
    scene.handler->showReportProblemScreen();
    auto chooser = scene.chooser();
    // The bug button is hidden for the first 0.3 s, so the tap has to wait until it has popped in.
    scene.host.advance(0.7);
    ASSERT_TRUE(scene.host.tap(chooser->reportTypeChooserView()->bugButton()));
    EXPECT_EQ(scene.screen(), chooser) << "until the cross-fade has finished";
    scene.host.advance(0.25);
    EXPECT_EQ(screenKind(scene.screen()), "report problem");
    // The test still holds the chooser, so its missing parent shows that it was taken out of the
    // container and not merely covered.
    EXPECT_FALSE(chooser->parentViewController()) << "the chooser is gone";
    auto composer = scene.handler->bugComposer;
    EXPECT_TRUE(composer->isActive());
    // The screenshot taken at opening moves into the bug report once that kind is chosen.
    ASSERT_EQ(composer->attachments().size(), 1u);

    // The tap puts the cursor in the field; typeText has no target of its own and needs it there
    // first.
    ASSERT_TRUE(scene.host.tap(scene.host.application().viewWithAccessibilityLabel("Problem Description")));
    ASSERT_TRUE(scene.host.typeText("It crashed"));
    ASSERT_TRUE(scene.host.tap(scene.host.application().viewWithAccessibilityLabel("Send")));
    auto objects = scene.session->objects();
    ASSERT_EQ(objects.size(), 1u);
    auto issue = std::dynamic_pointer_cast<QRNIssue>(objects[0]);
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueType(), QRNIssueTypeProblem);
    EXPECT_EQ(issue->attachments().size(), 1u);
    EXPECT_EQ(scene.windows->moveOuts, 1) << "a sent report moves the window out";
    EXPECT_EQ(scene.windows->dismissals, 0);
    // Sending also resets the composer, so the next request would not find a report left open.
    EXPECT_FALSE(composer->isActive());
    EXPECT_TRUE(composer->attachments().empty());
}

// Has no expectations on the pictures: it fails only if a scene can't be built, shown or saved.
TEST_F(QRNReportWindow, TheChooserRenderedOnPhonesAndPads) {
    struct Shot {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        bool landscape;
    };
    const Shot shots[] = {
        {"report-chooser-phone-portrait", sys::UserInterfaceIdiom::Phone, false},
        {"report-chooser-phone-landscape", sys::UserInterfaceIdiom::Phone, true},
        {"report-chooser-pad-portrait", sys::UserInterfaceIdiom::Pad, false},
        {"report-chooser-pad-landscape", sys::UserInterfaceIdiom::Pad, true},
    };
    for (const auto& shot : shots) {
        ReportWindowScene scene(true, shot.idiom, shot.landscape);
        scene.handler->showReportProblemScreen();
        // Well past the 0.8 s at which the buttons have settled, so the pictures show them at
        // their final size.
        scene.host.advance(1.0);
        qrntest::saveScreenSnapshot(shot.name);
    }
}

}  // namespace
