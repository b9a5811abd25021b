// The tutorial as a tester meets it after a login: when it opens and with which pages, swipes,
// the chooser's choices, page-indicator taps, a shake on the shake page, the close button; and
// the pieces under it: the data source, the demo composers, the welcome page's close-button
// colour and the morph between the shake and chooser pages.

#include "Norvella/UI/Presentation/QRNToastView.h"
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageView.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/UIKit/PageControl.h"
#include "tests/Norvella/UI/Reporting/Tutorial/TutorialTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace qrn;
using namespace tutorialtest;

// The tests drive a simulated tutorial and read back what it did. Apart from the data source test,
// they build a TutorialScene, set the welcome message first because the page list depends on it,
// and then open the tutorial or fetch it from the injector. Touches, page-control events and
// shakes start a change, and `scene.host.advance` moves the clock so that the change can finish.
// An expectation placed before an advance therefore looks at a transition under way, and one
// placed after it looks at the settled page. Pages are compared by the short names that
// tutorialPageKind gives them.
constexpr const char* TutorialWelcomeURL = "https://127.0.0.1:9/welcome";

// Tries a cast for one page class after another and returns a short name for the first that fits.
// A null page gives "none", so a lookup that found nothing can still be compared, and an unlisted
// class gives its own class name, which then appears in the failure text.
std::string tutorialPageKind(const ui::ViewControllerPtr& page) {
    if (!page) return "none";
    if (std::dynamic_pointer_cast<QRNWelcomeMessageViewController>(page)) return "welcome";
    if (std::dynamic_pointer_cast<QRNTutorialShakePageViewController>(page)) return "shake";
    if (std::dynamic_pointer_cast<QRNReportTypeChooserTutorialPageViewController>(page)) return "chooser";
    if (std::dynamic_pointer_cast<QRNBugReportTutorialPageViewController>(page)) return "bug";
    if (std::dynamic_pointer_cast<QRNFeedbackReportTutorialPageViewController>(page)) return "feedback";
    return page->className();
}

// Reads the data source's whole list in order, including pages that have not been in view, so a
// test can compare the full sequence without swiping through it.
std::vector<std::string> tutorialPageKinds(const std::shared_ptr<QRNTutorialViewController>& tutorial) {
    std::vector<std::string> kinds;
    for (const auto& page : tutorial->tutorialDataSource->viewControllers) kinds.push_back(tutorialPageKind(page));
    return kinds;
}

// Adds no state to its base. Table-driven tests that need a scene create it inside the loop, which
// keeps one row from affecting the next.
class QRNTutorialTest : public testsupport::TempHomeTest {};

// The first row meets all the conditions and opens. The other four each change one thing from it,
// so a failing row points at the condition that was not respected.
TEST_F(QRNTutorialTest, OpensAfterALoginOnlyWhenBetaIsOnTheMessageIsDueAndNoWindowIsUp) {
    struct Case {
        const char* name;
        bool beta;
        std::optional<std::string> url;
        bool windowUp;
        bool opens;
    } cases[] = {
        {"due", true, TutorialWelcomeURL, false, true},
        {"BETA off", false, TutorialWelcomeURL, false, false},
        {"no address", true, std::nullopt, false, false},
        {"a plain http address is never shown", true, "http://127.0.0.1:9/welcome", false, false},
        {"an SDK window is up", true, TutorialWelcomeURL, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be new for each row: the first row ends with the hash H1 stored, while the rows
        // after it expect no stored hash.
        TutorialScene scene;
        scene.settings->setBetaEnabled(c.beta);
        scene.setMessage(c.url);
        scene.windows->displayed = c.windowUp;
        scene.handler->showTutorialIfNecessary();
        // Read before the branch because both outcomes check it: empty when the tutorial stayed
        // closed, H1 when it opened.
        auto stored = scene.handler->welcomeMessageHandler->lastWelcomeMessageHash();
        if (!c.opens) {
            EXPECT_EQ(wiringtest::Journal::shared().count("jump-in"), 0u);
            EXPECT_FALSE(stored) << "a message not shown is not marked";
            continue;
        }
        auto tutorial = scene.tutorial();
        // An ASSERT leaves the whole test function, so the remaining rows do not run after a
        // failure here. It has to come before the lines that dereference the tutorial.
        ASSERT_TRUE(tutorial);
        // The tutorial does not own its delegate, so the reference is locked first. The cast gives
        // the handler's address as the delegate interface, so that both sides compare the same
        // base part of the object.
        EXPECT_EQ(tutorial->tutorialDelegate.lock().get(),
                  static_cast<QRNTutorialViewControllerDelegate*>(scene.handler.get()));
        ASSERT_TRUE(tutorial->screenshot) << "the app as it was";
        EXPECT_EQ(stored, "H1") << "marked when it opens";
        // Asked again with the same settings and message as before the opening, so the changed
        // answer comes from the opening itself.
        EXPECT_FALSE(scene.handler->shouldShowTutorial()) << "never twice in one run";
    }
}

// The close button is white when the welcome page is in front and black when the list starts with
// the shake page. A welcome text without an https address adds no page, so those rows have four
// pages instead of five.
TEST_F(QRNTutorialTest, TheWelcomePageComesFirstOnlyForAPresentableAddressAndTheCloseButtonStaysVisible) {
    struct Case {
        const char* name;
        std::optional<std::string> url;
        std::optional<std::string> text;
        std::vector<std::string> pages;
        gfx::Color close;
    } cases[] = {
        {"https address",
         TutorialWelcomeURL,
         "Welcome",
         {"welcome", "shake", "chooser", "bug", "feedback"},
         gfx::Color::whiteColor()},
        {"text only", std::nullopt, "Welcome", {"shake", "chooser", "bug", "feedback"}, gfx::Color::blackColor()},
        {"http address",
         "http://127.0.0.1:9/",
         "Welcome",
         {"shake", "chooser", "bug", "feedback"},
         gfx::Color::blackColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialScene scene;
        scene.setMessage(c.url, "H1", c.text);
        // Opened directly because the rows with no address or an http address would be turned down
        // by showTutorialIfNecessary, as the test above shows, and their page lists could not be
        // looked at.
        auto tutorial = scene.openDirectly();
        EXPECT_EQ(tutorialPageKinds(tutorial), c.pages);
        EXPECT_EQ(scene.currentIndex(), 0u);
        EXPECT_EQ(tutorial->pageControl->numberOfPages(), static_cast<long>(c.pages.size()));
        EXPECT_EQ(tutorial->pageControl->currentPage(), 0);
        EXPECT_EQ(tutorial->closeButton->color(), c.close);
        EXPECT_EQ(tutorial->closeButton->titleColorForState(ui::ControlStateNormal), c.close);
    }
}

// With a welcome page there are five pages, at index 0 to 4. The backward swipe at 0 stays at 0,
// four forward swipes reach 4, a fifth stays at 4, and one backward swipe gives 3. The page
// indicator has to follow the index.
TEST_F(QRNTutorialTest, SwipesMoveOnePageAndStopAtBothEnds) {
    TutorialScene scene;
    scene.setMessage(TutorialWelcomeURL);
    auto tutorial = scene.open();
    ASSERT_TRUE(tutorial);
    scene.swipe(false);
    EXPECT_EQ(scene.currentIndex(), 0u) << "nothing before the first page";
    for (std::size_t expected = 1; expected < 5; ++expected) {
        scene.swipe(true);
        EXPECT_EQ(scene.currentIndex(), expected);
        EXPECT_EQ(tutorial->pageControl->currentPage(), static_cast<long>(expected));
    }
    scene.swipe(true);
    EXPECT_EQ(scene.currentIndex(), 4u) << "nothing after the last page";
    scene.swipe(false);
    EXPECT_EQ(scene.currentIndex(), 3u);
    EXPECT_EQ(tutorial->pageControl->currentPage(), 3);
}

// Without an address the pages are shake 0, chooser 1, bug 2 and feedback 3. Choosing bug goes
// from 1 to 2, the ordinary next page; choosing feedback goes from 1 to 3 and must not stop at 2.
TEST_F(QRNTutorialTest, TheChooserJumpsToTheChosenDemoPage) {
    struct Case {
        const char* name;
        bool feedback;
        const char* lands;
    } cases[] = {{"feedback skips the bug page", true, "feedback"}, {"bug goes to the next page", false, "bug"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialScene scene;
        scene.setMessage(std::nullopt);
        auto tutorial = scene.openDirectly();
        auto chooserPage = scene.pageOf<QRNReportTypeChooserTutorialPageViewController>();
        ASSERT_TRUE(chooserPage);
        EXPECT_FALSE(chooserPage->viewControllerToTransitionAutomaticallyFromViewControllers({}))
            << "no page before a choice";
        scene.swipe(true);
        ASSERT_EQ(tutorialPageKind(scene.currentPage()), "chooser");
        scene.host.advance(1.0);  // the chooser's buttons pop in
        auto chooserView = chooserPage->chooser()->reportTypeChooserView();
        // Either form passes: a chooser without an info button, or one whose button exists but is
        // hidden.
        EXPECT_FALSE(chooserView->infoButton() && !chooserView->infoButton()->isHidden()) << "no info button inside";
        ASSERT_TRUE(scene.host.tap(c.feedback ? chooserView->feedbackButton() : chooserView->bugButton()));
        // Checked before the clock advances, while the jump is still running. The matching check
        // after the advance makes sure that touches come back, since a view left disabled could
        // not be swiped or closed.
        EXPECT_FALSE(tutorial->view()->isUserInteractionEnabled()) << "no touches while it moves";
        scene.host.advance(0.6);
        EXPECT_EQ(tutorialPageKind(scene.currentPage()), c.lands);
        EXPECT_EQ(tutorial->pageControl->currentPage(), static_cast<long>(scene.currentIndex()));
        EXPECT_TRUE(tutorial->view()->isUserInteractionEnabled());
        // Cancel and info from the embedded chooser change nothing.
        chooserPage->reportingViewControllerDidCancel(*chooserPage->chooser());
        chooserPage->reportingViewControllerDidTapInfoButton(*chooserPage->chooser());
        // Gives a transition wrongly started by either callback time to finish, so that it would
        // show up as a different page below.
        scene.host.advance(0.6);
        EXPECT_EQ(tutorialPageKind(scene.currentPage()), c.lands);
    }
}

// A target with a higher index comes in from the right, a lower one from the left, however many
// pages lie between: 0 to 3 comes from the right, 4 to 0 from the left.
TEST_F(QRNTutorialTest, PageIndicatorTapsJumpTheRightWay) {
    struct Case {
        std::size_t from, tapped;
        bool slidesInFromTheRight;
    } cases[] = {{0, 3, true}, {3, 1, false}, {4, 0, false}, {1, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.tapped));
        TutorialScene scene;
        scene.setMessage(TutorialWelcomeURL);
        auto tutorial = scene.open();
        ASSERT_TRUE(tutorial);
        // Puts the starting page in place without animation or gesture, so the indicator is
        // brought into line by the separate call after it.
        tutorial->setViewControllers({scene.page(c.from)}, ui::PageViewControllerNavigationDirection::Forward, false);
        tutorial->updatePageControl();
        // Imitates a tap in the order a page control works: its current page changes first, then
        // the value-changed event goes out. The handler can thus read the target from the control,
        // while the page in view is still the old one.
        tutorial->pageControl->setCurrentPage(static_cast<long>(c.tapped));
        tutorial->pageControl->sendActionsForControlEvents(ui::ControlEventValueChanged);
        // Mid-way the target stands on the side it comes from.
        auto target = scene.page(c.tapped)->view();
        double width = tutorial->view()->bounds().size.width;
        // The positions are those of a row of page-wide slots with the page being left in the
        // middle one. At a width of 320 a target on the right stands at 640 and one on the left at
        // 0. This has to be read before the advance, while the move is still under way.
        EXPECT_EQ(target->frame().origin.x, c.slidesInFromTheRight ? 2 * width : 0);
        scene.host.advance(0.6);
        EXPECT_EQ(scene.currentIndex(), c.tapped);
        EXPECT_EQ(tutorial->pageControl->currentPage(), static_cast<long>(c.tapped));
    }
    // The dot of the page in view changes nothing.
    TutorialScene scene;
    scene.setMessage(TutorialWelcomeURL);
    auto tutorial = scene.open();
    // Sent without changing the current page first, so the indicator still names page 0, which is
    // also the page in view.
    tutorial->pageControl->sendActionsForControlEvents(ui::ControlEventValueChanged);
    // A started change switches interaction off at once, as the chooser test shows, so finding it
    // on right after the event means that no transition began.
    EXPECT_TRUE(tutorial->view()->isUserInteractionEnabled()) << "no change was started";
    EXPECT_EQ(scene.currentIndex(), 0u);
}

// One accelerometer is shaken four times. On the welcome page nothing moves, on the shake page
// index 1 becomes 2, on the chooser nothing moves, and after swiping back to the shake page it
// moves from 1 to 2 again. Each shake is followed by an advance, so that a wrong move would have
// time to show.
TEST_F(QRNTutorialTest, AShakeMovesOnOnlyWhileTheShakePageIsInView) {
    TutorialScene scene;
    scene.setMessage(TutorialWelcomeURL);
    auto tutorial = scene.open();
    ASSERT_TRUE(tutorial);
    auto accelerometer = scene.shakeAccelerometer();
    ASSERT_TRUE(accelerometer);
    EXPECT_NE(accelerometer, scene.injector->getObject<QRNAccelerometerHandler>()) << "a handler of its own";

    accelerometer->shake();
    scene.host.advance(0.6);
    EXPECT_EQ(tutorialPageKind(scene.currentPage()), "welcome") << "the shake page is not in view yet";

    scene.swipe(true);
    ASSERT_EQ(tutorialPageKind(scene.currentPage()), "shake");
    EXPECT_TRUE(accelerometer->turnedOn) << "on from the first load";
    accelerometer->shake();
    scene.host.advance(0.6);
    EXPECT_EQ(tutorialPageKind(scene.currentPage()), "chooser");
    EXPECT_EQ(tutorial->pageControl->currentPage(), 2);

    accelerometer->shake();
    scene.host.advance(0.6);
    EXPECT_EQ(tutorialPageKind(scene.currentPage()), "chooser") << "a shake after leaving does nothing";

    // Back on the shake page it listens again.
    scene.swipe(false);
    ASSERT_EQ(tutorialPageKind(scene.currentPage()), "shake");
    accelerometer->shake();
    scene.host.advance(0.6);
    EXPECT_EQ(tutorialPageKind(scene.currentPage()), "chooser");
}

TEST_F(QRNTutorialTest, CloseTellsTheHostWhichDismissesTheWindow) {
    TutorialScene scene;
    scene.setMessage(TutorialWelcomeURL);
    auto tutorial = scene.open();
    ASSERT_TRUE(tutorial);
    ASSERT_TRUE(scene.host.tap(tutorial->closeButton));
    // The count goes up through the tutorial's delegate, which is the welcome handler when the
    // tutorial is opened this way. Opened from the chooser, the same button leaves this count
    // alone, as the last test checks.
    EXPECT_EQ(scene.windows->moveOuts, 1);
    EXPECT_FALSE(scene.tutorial());

    // Without a host nothing happens.
    auto orphan = scene.injector->getObject<QRNTutorialViewController>();
    // This tutorial comes straight from the injector and the test gives it no delegate, so the
    // press has nobody to tell. The count therefore stays at the 1 left by the first tutorial.
    orphan->closeButtonPressed(*orphan->closeButton);
    EXPECT_EQ(scene.windows->moveOuts, 1);
}

TEST_F(QRNTutorialTest, TheControlsSitInTheirCornersInBothOrientations) {
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        TutorialScene scene(sys::UserInterfaceIdiom::Pad, landscape);
        scene.setMessage(TutorialWelcomeURL);
        auto tutorial = scene.open();
        ASSERT_TRUE(tutorial);
        gfx::Rect b = tutorial->view()->bounds();
        // The button is 60 by 28, 22 from the right edge and 24 from the top. In a view 768 wide
        // its left edge is at 768 - 22 - 60 = 686.
        EXPECT_EQ(tutorial->closeButton->frame(), gfx::Rect(b.size.width - 22 - 60, 24, 60, 28));
        // The indicator is 200 by 50, centred, with its bottom edge 10 above that of the view. Its
        // left edge is rounded to a whole point: a width of 768 gives 284, and an odd width such
        // as 375 gives 87.5, which becomes 88.
        EXPECT_EQ(tutorial->pageControl->frame(),
                  gfx::Rect(std::round((b.size.width - 200) / 2), b.size.height - 10 - 50, 200, 50));
    }
}

// Plain view controllers are enough here, because the data source looks at a controller's place in
// the list and not at its class.
TEST_F(QRNTutorialTest, TheDataSourceMovesByPositionOnly) {
    QRNTutorialDataSource source;
    ui::PageViewController container(ui::PageViewControllerTransitionStyle::Scroll,
                                     ui::PageViewControllerNavigationOrientation::Horizontal);
    // The container shows no page yet, so there is no current index to report.
    EXPECT_EQ(source.indexOfCurrentViewControllerForPageViewController(container), QRNTutorialDataSource::NotFound);
    auto a = std::make_shared<ui::ViewController>();
    auto b = std::make_shared<ui::ViewController>();
    auto stranger = std::make_shared<ui::ViewController>();
    source.viewControllers = {a, b};
    EXPECT_EQ(source.viewControllerBeforeViewController(container, *a), nullptr);
    EXPECT_EQ(source.viewControllerAfterViewController(container, *a), b);
    EXPECT_EQ(source.viewControllerBeforeViewController(container, *b), a);
    EXPECT_EQ(source.viewControllerAfterViewController(container, *b), nullptr);
    // A controller that is not in the list has no position and so no neighbour. The answer must be
    // null, not the first or last page.
    EXPECT_EQ(source.viewControllerAfterViewController(container, *stranger), nullptr);
    // The list holds two controllers, so index 2 is one past the end and gives null instead of
    // reading out of range.
    EXPECT_EQ(source.viewControllerForIndex(2), nullptr);
}

TEST_F(QRNTutorialTest, TheDemoPagesCarryAFreshComposerWithTheScreenshotInTheirScreen) {
    TutorialScene scene;
    scene.setMessage(std::nullopt);
    auto tutorial = scene.injector->getObject<QRNTutorialViewController>();
    // Set before the view is loaded below, so that the image is there when the pages and their
    // composers are made.
    tutorial->screenshot = gfx::Image::make(32, 48);
    (void)tutorial->view();
    struct Case {
        const char* kind;
        QRNIssueType type;
        unsigned limit;
    } cases[] = {{"bug", QRNIssueTypeProblem, 5}, {"feedback", QRNIssueTypeFeedback, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::shared_ptr<QRNReportingTutorialPageViewController> page;
        for (const auto& p : tutorial->tutorialDataSource->viewControllers)
            if (tutorialPageKind(p) == c.kind)
                page = std::dynamic_pointer_cast<QRNReportingTutorialPageViewController>(p);
        ASSERT_TRUE(page);
        (void)page->view();
        EXPECT_FALSE(page->issueComposer()) << "only the embedded screen keeps it";
        std::shared_ptr<QRNIssueComposer> composer;
        // The composer is fetched from whichever of the two report screens is embedded. If the
        // child is neither, the pointer stays null and the assertion below stops the test.
        if (auto report = std::dynamic_pointer_cast<QRNReportIssueViewController>(page->childViewController)) {
            composer = report->issueComposer();
        } else if (auto feedback =
                       std::dynamic_pointer_cast<QRNGiveFeedbackViewController>(page->childViewController)) {
            composer = feedback->issueComposer();
        }
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->issueType(), c.type);
        EXPECT_EQ(composer->maxNumberOfScreenshots(), c.limit);
        // The handler's two composers belong to real reporting. A demo that shared one would put
        // its own contents into the tester's actual report.
        EXPECT_NE(composer, scene.handler->bugComposer);
        EXPECT_NE(composer, scene.handler->feedbackComposer);
        EXPECT_EQ(page->annotations.size(), 2u);
        EXPECT_FALSE(page->childViewController->view()->isUserInteractionEnabled()) << "the demo takes no touches";

        // The embedded screen lays out after the page: the notes still go where its laid-out
        // description box is, not where it stood before it had a frame.
        for (gfx::Size size : {gfx::Size{320, 568}, gfx::Size{568, 320}}) {
            SCOPED_TRACE(std::to_string(size.width) + " wide");
            // The same page is resized from portrait to landscape, so the second round also checks
            // that notes already placed are moved and do not keep their portrait positions.
            page->view()->setFrame({{0, 0}, size});
            page->view()->layoutIfNeeded();
            auto description = qrn_viewWithAccessibilityLabel(*page->view(), "Problem Description");
            ASSERT_TRUE(description);
            // The anchor is scaled by the size of the box, so a box that has not been laid out
            // would put every pin on its top edge and prove nothing.
            ASSERT_GT(description->frame().size.height, 0);
            for (const auto& note : page->annotations) {
                // Notes on other controls are left out of the position check. They still take part
                // in the overlap check after the loop.
                if (note->annotatedViewLabel != std::optional<std::string>("Problem Description")) continue;
                gfx::Point anchor = note->annotatedViewAnchorPoint;
                // The anchor is a fraction of the box. For a box of 300 by 100 and an anchor of
                // 0.5, 0.5 the pin is at 150, 50 inside the box, which is then converted to the
                // page's coordinates, the ones the note's frame uses.
                gfx::Point pin =
                    description->convertPointToView({std::round(description->frame().size.width * anchor.x),
                                                     std::round(description->frame().size.height * anchor.y)},
                                                    page->view().get());
                gfx::Rect shown = note->annotationView->frame();
                // Tests that the note covers the pin, not that their centres match, because a note
                // near the edge is shifted to stay inside the page.
                EXPECT_TRUE(shown.contains(pin)) << "the note is centred on its control, moved inside the page at most";
                gfx::Rect box = description->convertRectToView(description->bounds(), page->view().get());
                // Clear of the miniature's title and buttons above the box, unless the box is too
                // short to hold it above the note placed before it.
                if (shown.minY() < box.minY()) {
                    // Just the second note may rise above the box, and then its bottom must meet
                    // the first note's top exactly. If the first note starts at 130 and the second
                    // is 40 high, the second has to span 90 to 130.
                    ASSERT_EQ(note, page->annotations[1]);
                    EXPECT_EQ(shown.maxY(), page->annotations[0]->annotationView->frame().minY());
                }
            }
            const gfx::Rect first = page->annotations[0]->annotationView->frame();
            const gfx::Rect second = page->annotations[1]->annotationView->frame();
            // Notes that merely touch must pass, since the case above requires one to end exactly
            // where the other begins.
            EXPECT_FALSE(first.intersects(second))
                << "the notes do not cover each other: " << first.description() << " " << second.description();
        }
    }
    // With no welcome page the chooser is at index 1, right after the shake page.
    auto chooserPage = std::dynamic_pointer_cast<QRNReportTypeChooserTutorialPageViewController>(
        tutorial->tutorialDataSource->viewControllerForIndex(1));
    ASSERT_TRUE(chooserPage);
    (void)chooserPage->view();
    // Unlike the bug and feedback demos, this embedded screen must take touches, because its
    // buttons are what move the tutorial on.
    EXPECT_TRUE(chooserPage->childViewController->view()->isUserInteractionEnabled()) << "its buttons work";
    EXPECT_EQ(chooserPage->tutorialPageView()->titleLabel()->text(), "Then choose an option");
}

TEST_F(QRNTutorialTest, SwipingAwayFromTheWelcomePageTurnsTheCloseButtonDark) {
    TutorialScene scene;
    scene.setMessage(TutorialWelcomeURL);
    auto tutorial = scene.open();
    ASSERT_TRUE(tutorial);
    gfx::Rect b = ui::Screen::mainScreen()->bounds();
    double y = b.size.height / 2;
    // At a width of 320 the finger goes down at 300 and moves to 280, then to 220. The small first
    // step lets the drag be recognised; the progress counts from the touch-down, so 80 of 320 is a
    // quarter.
    scene.host.touchDown({{b.size.width - 20, y}});
    scene.host.touchMove({{b.size.width - 40, y}});
    scene.host.touchMove({{b.size.width - 20 - b.size.width / 4, y}});
    // A quarter of the page away: the button is three quarters white.
    EXPECT_NEAR(tutorial->closeButton->color().red, 0.75, 0.02);
    // Goes on to 0.6 of the width before letting go, far enough for the release to complete the
    // page change instead of springing back.
    scene.host.touchMove({{b.size.width - 20 - b.size.width * 0.6, y}});
    scene.host.touchUp();
    scene.host.advance(0.6);
    ASSERT_EQ(tutorialPageKind(scene.currentPage()), "shake");
    EXPECT_NEAR(tutorial->closeButton->color().red, 0.0, 0.001) << "dark over the white pages";
    // The opposite direction, asked of the colour function directly: with a quarter of the welcome
    // page arrived the button is a quarter white, where a quarter gone left it at 0.75.
    EXPECT_EQ(QRNWelcomeMessageViewController::closeButtonColorForProgress(0.25, 0).red, 0.25) << "arriving";
}

TEST_F(QRNTutorialTest, TheMorphBetweenShakeAndChooserGivesTheBorrowedViewsBack) {
    TutorialScene scene;
    scene.setMessage(std::nullopt);
    auto tutorial = scene.openDirectly();
    auto shake = scene.pageOf<QRNTutorialShakePageViewController>();
    auto chooserPage = scene.pageOf<QRNReportTypeChooserTutorialPageViewController>();
    // Both views are picked up before the drag, because during the morph they hang in the
    // tutorial's view and not in their own pages.
    auto picture = shake->shakeView()->deviceImageView;
    auto frame = chooserPage->tutorialPageView()->decorationView();

    gfx::Rect b = ui::Screen::mainScreen()->bounds();
    double y = b.size.height / 2;
    scene.host.touchDown({{b.size.width - 20, y}});
    scene.host.touchMove({{b.size.width - 40, y}});
    // At a width of 320 this is 48 points from the touch-down, a progress of 0.15. The frame's
    // alpha follows that progress, hence the value expected below.
    scene.host.touchMove({{b.size.width - 20 - b.size.width * 0.15, y}});
    EXPECT_EQ(picture->superview(), tutorial->view()) << "lifted into the tutorial's view while it moves";
    EXPECT_EQ(frame->superview(), tutorial->view());
    EXPECT_NEAR(frame->alpha(), 0.15, 0.03);
    // Released short of a quarter: it springs back.
    scene.host.touchUp();
    scene.host.advance(0.35);
    EXPECT_EQ(tutorialPageKind(scene.currentPage()), "shake");
    // Each view must return to the parent it was taken from. One left behind would be missing from
    // its page and would float over the others.
    EXPECT_EQ(picture->superview(), shake->shakeView()->deviceImageContainerView);
    EXPECT_EQ(frame->superview(), chooserPage->tutorialPageView());
    // The drag had changed the alpha and may have changed the transform, so both have to be reset
    // along with the parent. Otherwise the chooser page would later show a faint or displaced
    // frame.
    EXPECT_EQ(frame->alpha(), 1);
    EXPECT_EQ(picture->alpha(), 1);
    EXPECT_TRUE(frame->transform().isIdentity());
    auto miniature = chooserPage->tutorialPageView()->centerView();
    EXPECT_EQ(miniature->alpha(), 1) << "the model value at once";
    // The model value jumps to 1 when the fade is set up, so only the presentation layer shows how
    // far the animation has come. At 0.35 seconds after the release it is still short of full
    // opacity.
    EXPECT_LT(miniature->layer()->presentationLayer()->opacity(), 0.9) << "fading in over half a second";
    scene.host.advance(0.6);
    EXPECT_NEAR(miniature->layer()->presentationLayer()->opacity(), 1, 0.001);
}

// The views are lifted only for a move between the shake and chooser pages. Here the change runs
// from the chooser at index 1 to the bug page at index 2, so the frame has to stay in its own page
// even during the transition.
TEST_F(QRNTutorialTest, AnotherPageOfTheChooserMovesNothing) {
    TutorialScene scene;
    scene.setMessage(std::nullopt);
    auto tutorial = scene.openDirectly();
    auto chooserPage = scene.pageOf<QRNReportTypeChooserTutorialPageViewController>();
    auto frame = chooserPage->tutorialPageView()->decorationView();
    tutorial->setViewControllers({chooserPage}, ui::PageViewControllerNavigationDirection::Forward, false);
    tutorial->pageControl->setCurrentPage(2);
    tutorial->pageControl->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(frame->superview(), chooserPage->tutorialPageView()) << "the bug page is not the shake page";
    scene.host.advance(0.6);
    EXPECT_EQ(tutorialPageKind(scene.currentPage()), "bug");
}

TEST_F(QRNTutorialTest, TheChoosersInfoButtonOpensTheTutorialModallyOnAPhoneAndInASmallWindowOnAPad) {
    for (auto idiom : {sys::UserInterfaceIdiom::Phone, sys::UserInterfaceIdiom::Pad}) {
        bool pad = idiom == sys::UserInterfaceIdiom::Pad;
        SCOPED_TRACE(pad ? "pad" : "phone");
        TutorialScene scene(idiom);
        scene.setMessage(TutorialWelcomeURL);
        auto container = scene.injector->getObject<QRNReportControllerContainer>();
        container->screenShotImage = gfx::Image::make(20, 30);
        // The report screen has to be up first, because the chooser inside it is what presents the
        // tutorial and has to outlive it.
        scene.windows->showControllerWithFlashAnimation(container);
        scene.host.advance(0.6);
        auto chooser =
            std::dynamic_pointer_cast<QRNReportTypeChooserViewController>(container->currentViewController());
        ASSERT_TRUE(chooser);
        container->reportingViewControllerDidTapInfoButton(*chooser);
        scene.host.advance(0.6);
        std::shared_ptr<QRNTutorialViewController> tutorial;
        // On a pad the tutorial is the content of a small window that the chooser holds as its
        // last child controller; on a phone the chooser presents it itself.
        if (pad) {
            ASSERT_FALSE(chooser->childViewControllers().empty());
            auto wrapper =
                std::dynamic_pointer_cast<QRNSmallWindowViewController>(chooser->childViewControllers().back());
            ASSERT_TRUE(wrapper);
            tutorial = std::dynamic_pointer_cast<QRNTutorialViewController>(wrapper->contentViewController());
        } else {
            tutorial = std::dynamic_pointer_cast<QRNTutorialViewController>(chooser->presentedViewController());
        }
        ASSERT_TRUE(tutorial);
        EXPECT_EQ(tutorial->screenshot, container->screenShotImage);
        // The delegate is the chooser here, not the welcome handler, so closing goes back to the
        // screen that opened the tutorial.
        EXPECT_EQ(tutorial->tutorialDelegate.lock().get(),
                  static_cast<QRNTutorialViewControllerDelegate*>(chooser.get()));
        tutorial->closeButtonPressed(*tutorial->closeButton);
        scene.host.advance(0.8);
        EXPECT_FALSE(chooser->presentedViewController());
        // Both closing checks run for both devices: the presented controller matters on the phone,
        // the child list on the pad.
        for (const auto& child : chooser->childViewControllers())
            EXPECT_FALSE(std::dynamic_pointer_cast<QRNSmallWindowViewController>(child)) << "the small window went";
        // Adds up both ways a window can go away, so either one would fail the check. Closing must
        // take away the tutorial and leave the report underneath.
        EXPECT_EQ(scene.windows->moveOuts + scene.windows->dismissals, 0) << "the report window stays";
    }
}

}  // namespace
