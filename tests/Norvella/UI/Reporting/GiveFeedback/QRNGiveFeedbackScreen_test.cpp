// The Give Feedback screen in the QA report window on a headless device: a whole feedback sent by
// touches, the checks of Send, Cancel and Back, the keyboard's margin, the full-screen preview
// there and back; then the screen rendered on a phone and a pad both ways for a person to look at.

#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNDescriptionContainerView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewController.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludeScreenShotRowView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludedScreenShotImageView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingView.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeButtons.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/Switch.h"
#include "Platform/UIKit/TextView.h"
#include "tests/Norvella/UI/Reporting/ReportWindowTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace wiringtest;

// The report window opened on Give Feedback.
class GiveFeedbackScene : public reportwindowtest::ReportWindowScene {
public:
    explicit GiveFeedbackScene(sys::UserInterfaceIdiom idiom = sys::UserInterfaceIdiom::Phone, bool landscape = false)
        : ReportWindowScene(true, idiom, landscape) {}

    // Opens the window on Give Feedback and lets it settle.
    std::shared_ptr<QRNGiveFeedbackViewController> open() {
        // The handler opens the window as the app would. The half second lets the opening
        // animation end, so that later touches and frames meet a screen at rest.
        handler->showReportFeedbackScreen();
        host.advance(0.5);
        return screen();
    }
    // Null both when no report window is up and when it shows another screen, so the tests assert
    // the result before using it.
    std::shared_ptr<QRNGiveFeedbackViewController> screen() const {
        auto shown = container();
        return shown ? std::dynamic_pointer_cast<QRNGiveFeedbackViewController>(shown->currentViewController())
                     : nullptr;
    }
    // The session holds other kinds of objects too; the cast picks out the issues and keeps their
    // order.
    std::vector<std::shared_ptr<QRNIssue>> issues() const {
        std::vector<std::shared_ptr<QRNIssue>> found;
        for (const auto& object : session->objects())
            if (auto issue = std::dynamic_pointer_cast<QRNIssue>(object)) found.push_back(issue);
        return found;
    }
    // False both when no view carries the label and when the tap fails, so an assertion on it
    // covers finding and touching.
    bool tapLabel(const std::string& label) {
        auto view = host.application().viewWithAccessibilityLabel(label);
        return view && host.tap(view);
    }
    // The toast the screen shows now, if any.
    std::shared_ptr<QRNSimpleToastView> toast(const std::shared_ptr<QRNGiveFeedbackViewController>& shown) const {
        // Looks at the screen's direct subviews only and answers the first toast among them.
        for (const auto& subview : shown->view()->subviews())
            if (auto bubble = std::dynamic_pointer_cast<QRNSimpleToastView>(subview)) return bubble;
        return nullptr;
    }
    // The index counts from zero, so index 2 touches the third star and gives a rating of 3.
    bool tapStar(const std::shared_ptr<QRNGiveFeedbackViewController>& shown, size_t index) {
        // Image views take no touches: the touch goes to the stars' control beneath.
        return host.tap(host.screenPointOf(shown->giveFeedbackView()->ratingView()->ratingImageViews()[index]));
    }
};

class QRNGiveFeedbackScreen : public testsupport::TempHomeTest {};

TEST_F(QRNGiveFeedbackScreen, ThreeStarsTenCharactersAndNoScreenshotSendAFeedbackWithoutAttachment) {
    GiveFeedbackScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    auto composer = screen->issueComposer();
    ASSERT_TRUE(composer);
    // The screen works on the handler's own composer and not on a copy, so what Send writes there
    // is what the handler sees.
    EXPECT_EQ(composer, scene.handler->feedbackComposer);
    ASSERT_EQ(composer->attachments().size(), 1u) << "the window's screenshot";
    auto view = screen->giveFeedbackView();
    ASSERT_TRUE(view && view->window());
    EXPECT_TRUE(view->includeScreenShotSwitch()->isOn()) << "on while there is a screenshot";
    EXPECT_TRUE(view->includedScreenShotImageView()->image()) << "the thumbnail";
    EXPECT_TRUE(view->descriptionContainerView()->inputPromptVisible());

    ASSERT_TRUE(scene.tapStar(screen, 2));
    EXPECT_EQ(view->ratingView()->rating(), 3u);
    // Turning the switch off changes the view alone. The composer keeps its attachment until Send
    // reads the switch, as the count after the typing shows.
    ASSERT_TRUE(scene.tapLabel("Include or exclude screenshot"));
    EXPECT_FALSE(view->includeScreenShotSwitch()->isOn());
    ASSERT_TRUE(scene.tapLabel("Problem Description"));
    EXPECT_TRUE(screen->editMode());
    // Exactly ten characters, the shortest description that Send accepts.
    ASSERT_TRUE(scene.host.typeText("Nice app!!"));
    EXPECT_EQ(composer->message(), "") << "nothing goes into the composer before Send";
    EXPECT_EQ(composer->attachments().size(), 1u);

    ASSERT_TRUE(scene.tapLabel("Send"));
    // The issue is in the session at once, without the clock moving on.
    auto issues = scene.issues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]->issueType(), QRNIssueTypeFeedback);
    EXPECT_EQ(issues[0]->rating(), std::optional<double>(3));
    EXPECT_EQ(issues[0]->issueMessage(), "Nice app!!");
    EXPECT_TRUE(issues[0]->attachments().empty());
    EXPECT_EQ(scene.windows->moveOuts, 1) << "a sent feedback moves the window out";
    // A sent feedback also ends the composer's work, so it is no longer active.
    EXPECT_FALSE(composer->isActive());
}

TEST_F(QRNGiveFeedbackScreen, SendChecksTheDescriptionsLengthAndTheRatingFirst) {
    enum Outcome { Sent, TooShort, Missing };
    struct Case {
        const char* name;
        std::string text;  // typed; "" leaves the prompt
        unsigned stars;
        Outcome outcome;
    };
    // The length is counted in UTF-16 units. Five emoji take 20 bytes but 10 units and pass; nine
    // accented letters take 18 bytes but 9 units and fail. Counting bytes would let the letters
    // through, and counting whole characters would refuse the emoji. An empty description counts
    // as missing, not as too short.
    const std::vector<Case> cases = {
        {"nothing at all", "", 0, Missing},
        {"only the prompt, five stars", "", 5, Missing},
        {"one character", "x", 5, TooShort},
        {"nine characters, five stars", "123456789", 5, TooShort},
        {"ten characters, no star", "1234567890", 0, Missing},
        {"ten characters, one star", "1234567890", 1, Sent},
        {"ten UTF-16 units in five emoji",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 4, Sent},
        {"nine characters in accented letters",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, TooShort},
        {"a long text, five stars", "A long text about the app", 5, Sent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so the session starts without issues and no toast is left
        // from the case before.
        GiveFeedbackScene scene;
        auto screen = scene.open();
        ASSERT_TRUE(screen);
        auto view = screen->giveFeedbackView();
        auto composer = screen->issueComposer();
        // Marks in the composer that a refused Send must leave alone and an accepted one must
        // overwrite.
        composer->setMessage("earlier");
        composer->setRating(0);
        // With no text the field is never entered, so it still shows its prompt. The cases with an
        // empty text prove that the prompt is not taken for a description.
        if (!c.text.empty()) {
            view->descriptionTextView()->becomeFirstResponder();
            ASSERT_TRUE(scene.host.typeText(c.text));
            screen->hideKeyboard();
        }
        // Set on the view, where Send reads it; the composer's rating stays 0 until then.
        view->ratingView()->setRating(c.stars);
        ASSERT_TRUE(scene.tapLabel("Send"));
        auto toast = scene.toast(screen);
        if (c.outcome == Sent) {
            EXPECT_FALSE(toast);
            ASSERT_EQ(scene.issues().size(), 1u);
            EXPECT_EQ(scene.issues()[0]->rating(), std::optional<double>(c.stars));
            EXPECT_EQ(scene.issues()[0]->issueMessage(), c.text);
            EXPECT_EQ(scene.issues()[0]->attachments().size(), 1u) << "the switch stayed on";
            continue;
        }
        ASSERT_TRUE(toast);
        const std::string message = c.outcome == TooShort ? "Description must have at least 10 chars."
                                                          : "In order to send you must fill description and rating.";
        EXPECT_EQ(toast->message(), message);
        EXPECT_EQ(toast->accessibilityHint(), message);
        // The label tells the two toasts apart by name, while the visible message and the hint
        // carry the same full sentence.
        EXPECT_EQ(toast->accessibilityLabel(),
                  c.outcome == TooShort ? "Need Description Toast" : "Need Description or Rating Toast");
        EXPECT_TRUE(scene.issues().empty());
        EXPECT_EQ(composer->message(), "earlier") << "a refused Send changes nothing";
        EXPECT_EQ(composer->rating(), 0);
        EXPECT_EQ(composer->attachments().size(), 1u);
        // Move-outs and dismissals are added up, so one comparison rules out both ways of closing
        // the window.
        EXPECT_EQ(scene.windows->moveOuts + scene.windows->dismissals, 0) << "the screen stays";
    }
}

TEST_F(QRNGiveFeedbackScreen, CancelDiscardsButOnAPhoneFirstOnlyClosesTheKeyboard) {
    struct Case {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        const char* titleWhileEditing;
        bool firstTapCancels;
    };
    // On a phone the button is renamed "Back" while the text is edited, and the first tap only
    // ends the editing. On a pad it stays "Cancel" and the first tap already discards the
    // feedback.
    const Case cases[] = {
        {"phone", sys::UserInterfaceIdiom::Phone, "Back", false},
        {"pad", sys::UserInterfaceIdiom::Pad, "Cancel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GiveFeedbackScene scene(c.idiom);
        auto screen = scene.open();
        ASSERT_TRUE(screen);
        auto composer = screen->issueComposer();
        auto view = screen->giveFeedbackView();
        // The switch, the stars and the text are all changed first, so that there is something to
        // throw away.
        ASSERT_TRUE(scene.tapLabel("Include or exclude screenshot"));
        view->ratingView()->setRating(4);
        ASSERT_TRUE(scene.tapLabel("Problem Description"));
        ASSERT_TRUE(scene.host.typeText("Half a thought"));
        EXPECT_EQ(screen->cancelButton()->title(), c.titleWhileEditing);
        auto bar = screen->containerView()->navigationBar();
        // The new title may have changed the button's size, so the bar is laid out before the
        // frames are compared.
        bar->layoutIfNeeded();
        EXPECT_EQ(screen->cancelButton()->view()->frame().midY(), bar->bounds().midY())
            << "the renamed button stays in the bar";
        EXPECT_EQ(composer->attachments().size(), 1u) << "the switch alone removes nothing";

        ASSERT_TRUE(scene.tapLabel(c.titleWhileEditing));
        if (!c.firstTapCancels) {
            EXPECT_FALSE(screen->editMode()) << "Back closes the keyboard";
            EXPECT_EQ(scene.windows->dismissals, 0);
            EXPECT_EQ(screen->cancelButton()->title(), "Cancel");
            // The second tap finds the button by its first title again, which also proves that the
            // renaming was undone.
            ASSERT_TRUE(scene.tapLabel("Cancel"));
        }
        // Cancel closes the window by a dismissal, whereas a sent feedback moves it out; the two
        // are counted apart.
        EXPECT_EQ(scene.windows->dismissals, 1) << "Cancel closes the window";
        EXPECT_TRUE(scene.issues().empty());
        // The screenshot goes because the whole issue is discarded. The switch, turned off
        // earlier, had left it in place.
        EXPECT_TRUE(composer->attachments().empty()) << "the issue is discarded";
        EXPECT_EQ(composer->message(), "");
        EXPECT_FALSE(composer->isActive());
    }
}

TEST_F(QRNGiveFeedbackScreen, TappingTheBarOrTheScreenClosesTheKeyboardAndTheMarginFollowsIt) {
    struct Case {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        // Whether the rows above the description move up for the keyboard; on the phone they have
        // to stay where they are.
        bool rowsRise;
    };
    for (const Case c :
         {Case{"phone", sys::UserInterfaceIdiom::Phone, false}, Case{"pad", sys::UserInterfaceIdiom::Pad, true}}) {
        SCOPED_TRACE(c.name);
        GiveFeedbackScene scene(c.idiom);
        auto screen = scene.open();
        ASSERT_TRUE(screen);
        auto view = screen->giveFeedbackView();
        // Taken before the keyboard comes, as the position that the rows are compared with and
        // must return to.
        const double rowsTop = view->includeScreenShotRowView()->frame().origin.y;
        ASSERT_TRUE(scene.tapLabel("Problem Description"));
        // The margin follows the keyboard's animation, so it is measured after that has ended.
        scene.host.advance(0.5);
        EXPECT_GT(view->containerBottomMargin(), 100) << "the keyboard's height";
        EXPECT_EQ(view->includeScreenShotRowView()->frame().origin.y < rowsTop, c.rowsRise);
        // Wherever the rows are, the description must end above the keyboard: its bottom edge may
        // reach the view's height less the margin, but not go past it.
        EXPECT_LE(view->descriptionContainerView()->frame().maxY(),
                  view->bounds().size.height - view->containerBottomMargin());

        ASSERT_TRUE(scene.host.tap(screen->containerView()->navigationBar()));
        EXPECT_FALSE(screen->editMode()) << "a tap on the bar";
        scene.host.advance(0.5);
        EXPECT_EQ(view->containerBottomMargin(), 0);
        EXPECT_EQ(view->includeScreenShotRowView()->frame().origin.y, rowsTop);

        // The keyboard was closed by the tap on the bar, so it is opened again to try the second
        // way of closing it.
        ASSERT_TRUE(scene.tapLabel("Problem Description"));
        EXPECT_TRUE(screen->editMode());
        // Inside the description's inset, beside the text view.
        auto container = view->descriptionContainerView();
        // The point is given in the container's own coordinates and turned into screen
        // coordinates, so it stays beside the text on both devices.
        ASSERT_TRUE(scene.host.tap(container->convertPointToScreen({3, 3})));
        EXPECT_FALSE(screen->editMode()) << "a tap outside the text";
    }
}

TEST_F(QRNGiveFeedbackScreen, TheThumbnailZoomsToTheFullScreenPreviewAndATapZoomsItBack) {
    GiveFeedbackScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    auto thumbnail = screen->giveFeedbackView()->includedScreenShotImageView();
    ASSERT_TRUE(scene.host.tap(thumbnail));
    // The zoom works on a separate view placed for the animation. The preview's controller already
    // exists but becomes a child of the screen only when the zoom has ended.
    auto zoom = screen->animationView();
    ASSERT_TRUE(zoom) << "the zooming copy";
    ASSERT_TRUE(screen->fullScreenController());
    EXPECT_FALSE(screen->fullScreenController()->parentViewController()) << "not yet while it zooms";
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "no touches while zooming";
    EXPECT_EQ(zoom->backgroundView()->alpha(), 0) << "only the image zooms";

    // The zoom in is over by 0.25 s; the backdrop then needs up to another 0.25 s to fade in.
    scene.host.advance(0.25);
    // Kept in a local, so that after the screen has dropped the preview the test can still see
    // that it lost its parent.
    auto preview = screen->fullScreenController();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parentViewController().get(), screen.get());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    auto full = preview->fullScreenView();
    ASSERT_TRUE(full && full->window());
    EXPECT_EQ(full->frame(), screen->view()->bounds()) << "over the whole screen";
    ASSERT_TRUE(full->screenShotImageView()->image()) << "the full screenshot";
    EXPECT_EQ(full->screenShotImageView()->frame().size.width, 320) << "as wide as the screen";
    scene.host.advance(0.25);
    EXPECT_EQ(full->backgroundView()->alpha(), 1) << "the backdrop faded in";
    auto hint = scene.host.application().viewWithAccessibilityLabel("Tap To Close Full Screen View");
    ASSERT_TRUE(hint);
    EXPECT_EQ(std::dynamic_pointer_cast<QRNSimpleToastView>(hint)->message(), "Tap to close full screen view");

    // A bare point is tapped and not a certain view, so the touch goes to whatever lies on top
    // there.
    ASSERT_TRUE(scene.host.tap(gfx::Point{160, 100}));
    EXPECT_EQ(screen->fullScreenController(), preview) << "until the fade-out ends";
    // Closing runs in two steps: the preview fades out within 0.21 s and is removed, and then the
    // copy zooms back with touches blocked again, as on the way in.
    scene.host.advance(0.21);
    EXPECT_FALSE(screen->fullScreenController()) << "the preview is gone";
    EXPECT_FALSE(preview->parentViewController());
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "zooming back";
    EXPECT_TRUE(screen->animationView());
    scene.host.advance(0.25);
    // The copy has to go when the zoom ends, or it would stay lying over the thumbnail.
    EXPECT_FALSE(screen->animationView());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(scene.issues().empty()) << "the preview sends nothing";
    // Looking at the screenshot leaves it attached, so a later Send would still include it.
    EXPECT_EQ(screen->issueComposer()->attachments().size(), 1u);
}

TEST_F(QRNGiveFeedbackScreen, RenderedOnPhonesAndPadsBothWays) {
    struct Shot {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        bool landscape;
    };
    // The names are used for the saved pictures, with "-keyboard" or "-preview" added for the
    // later states, so they must differ from each other.
    const Shot shots[] = {
        {"give-feedback-phone-portrait", sys::UserInterfaceIdiom::Phone, false},
        {"give-feedback-phone-landscape", sys::UserInterfaceIdiom::Phone, true},
        {"give-feedback-pad-portrait", sys::UserInterfaceIdiom::Pad, false},
        {"give-feedback-pad-landscape", sys::UserInterfaceIdiom::Pad, true},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        GiveFeedbackScene scene(shot.idiom, shot.landscape);
        auto screen = scene.open();
        ASSERT_TRUE(screen);
        // Some stars are lit so that the picture shows both full and empty ones.
        screen->giveFeedbackView()->ratingView()->setRating(3);
        // Nothing is compared with a stored picture; the test fails only if the screen cannot be
        // opened, tapped or typed into.
        qrntest::saveScreenSnapshot(shot.name);
        ASSERT_TRUE(scene.tapLabel("Problem Description"));
        ASSERT_TRUE(scene.host.typeText("The list scrolls smoothly now."));
        // Lets the keyboard and the margin come to rest before the second picture.
        scene.host.advance(0.5);
        qrntest::saveScreenSnapshot(std::string(shot.name) + "-keyboard");
    }
    // The preview is taken on the upright phone and the landscape pad, the first and the last
    // entry. Each gets a new scene, without the text and stars of the pictures before.
    for (const auto& shot : {shots[0], shots[3]}) {
        GiveFeedbackScene scene(shot.idiom, shot.landscape);
        auto screen = scene.open();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(scene.host.tap(screen->giveFeedbackView()->includedScreenShotImageView()));
        // Covers the zoom and the backdrop's fade, which together take no more than 0.5 s, so the
        // picture shows the finished preview.
        scene.host.advance(0.6);
        qrntest::saveScreenSnapshot(std::string(shot.name) + "-preview");
    }
}

}  // namespace
