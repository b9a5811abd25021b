// The simple feedback form on a headless phone and pad: the keyboard after half a second, the
// placeholder, the length limits of Send (UTF-16 units, nothing trimmed) with the refusal on a pad
// and on a phone, Cancel, and the bar's height; then the form rendered for a person to look at.

#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Reporting/QRNFeedbackHandler.h"
#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackViewController.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/NavigationItem.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/ReportWindowTeardown.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace wiringtest;

// A market-mode injector whose window manager really shows the form, on a headless device.
class FeedbackFormScene {
public:
    // With `overlay` the form is shown over a host app in the SDK's own overlay window, as on a
    // device (on a pad in the small window).
    FeedbackFormScene(sys::UserInterfaceIdiom idiom = sys::UserInterfaceIdiom::Phone, bool landscape = false,
                      bool overlay = false)
        : host(qrntest::headlessDevice(idiom, landscape)) {
        // Set before any form is opened, because the form's bar takes its height from the
        // orientation once and does not compute it again on a rotation.
        host.application().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                             : ui::InterfaceOrientation::Portrait);
        // Only the overlay scenes get a host app's screen behind the form; otherwise the optional
        // stays empty.
        if (overlay) hostApp.emplace();
        auto module = std::make_shared<StandInModule<QRNModuleMarket>>();
        module->setSettings(settings);
        // The handler, the window manager and the session all come from this one injector. The
        // tests act through the handler and read the results from the recording objects, so these
        // must be the very instances the handler works with.
        injector = di::createInjector(module);
        handler = injector->getObject<QRNFeedbackHandling>();
        windows = injector->getObject<RecordingWindowManager>();
        windows->presenting = true;
        windows->overlay = overlay;
        session = injector->getObject<RecordingSession>();
    }
    // Runs while the host, the injector and the windows still exist, since members are destroyed
    // only after this body.
    ~FeedbackFormScene() { teardown.run(*windows); }

    std::shared_ptr<QRNFeedbackViewController> open(std::optional<std::string> title = std::nullopt,
                                                    std::optional<std::string> placeholder = std::nullopt) {
        // A missing title or placeholder selects the form's default text, whereas an empty string
        // is taken as it is.
        handler->showFeedbackComposerWithTitle(std::move(title), std::move(placeholder));
        // The latest form shown, or null when none ever was. After a refused second request this
        // still returns the earlier form, so a test for a refusal has to count `shown` instead.
        return windows->shown.empty() ? nullptr : windows->shown.back();
    }
    std::vector<std::shared_ptr<QRNIssue>> issues() const {
        std::vector<std::shared_ptr<QRNIssue>> found;
        // The session may hold objects of other kinds, so only the issues are picked out, in the
        // order they were logged.
        for (const auto& object : session->objects())
            if (auto issue = std::dynamic_pointer_cast<QRNIssue>(object)) found.push_back(issue);
        return found;
    }
    bool tapBarButton(const std::string& label) {
        auto view = host.application().viewWithAccessibilityLabel(label);
        // False both when no view carries the label and when the tap is not accepted, so an ASSERT
        // on the result covers either.
        return view && host.tap(view);
    }

    // Declared first and therefore destroyed last, after the windows and the host.
    testsupport::ReportWindowTeardown teardown;
    qrntest::EditionStrings strings;
    host::HeadlessHost host;
    std::optional<qrntest::HostAppScreen> hostApp;
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNFeedbackHandling> handler;
    std::shared_ptr<RecordingWindowManager> windows;
    std::shared_ptr<RecordingSession> session;
};

// The validation bubbles lying over the form's view.
std::vector<std::shared_ptr<QRNSimpleToastView>> feedbackFormBubblesIn(const ui::ViewPtr& view) {
    // Looks at direct subviews only, which is where the form puts its bubbles. Two bubbles at once
    // would both be returned, so callers check the count.
    std::vector<std::shared_ptr<QRNSimpleToastView>> bubbles;
    for (const auto& subview : view->subviews())
        if (auto bubble = std::dynamic_pointer_cast<QRNSimpleToastView>(subview)) bubbles.push_back(bubble);
    return bubbles;
}

class QRNFeedbackForm : public testsupport::TempHomeTest {};

TEST_F(QRNFeedbackForm, OpensWithItsTextsAndTheKeyboardHalfASecondLater) {
    FeedbackFormScene scene;
    auto form = scene.open();
    ASSERT_TRUE(form);
    auto view = form->feedbackView();
    ASSERT_TRUE(view && view->window()) << "the form is on screen";
    EXPECT_EQ(form->feedbackTitle(), "Feedback");
    EXPECT_EQ(view->feedbackTextView()->placeholder(), "Write your feedback here");
    EXPECT_EQ(scene.host.application().viewWithAccessibilityLabel("Feedback View"), view);
    EXPECT_TRUE(scene.host.application().viewWithAccessibilityLabel("Feedback Message"));

    // The two steps bracket the delay: nothing at 0.4 seconds, focus at 0.5.
    scene.host.advance(0.4);
    EXPECT_FALSE(view->feedbackTextView()->isFirstResponder());
    scene.host.advance(0.1);
    EXPECT_TRUE(view->feedbackTextView()->isFirstResponder());
    EXPECT_TRUE(scene.host.application().isKeyboardVisible());

    // A second request while the form is up shows nothing more.
    scene.windows->displayed = true;
    scene.open();
    EXPECT_EQ(scene.windows->shown.size(), 1u);
}

TEST_F(QRNFeedbackForm, ThePlaceholderFollowsTypedTextAndTextSetFromCode) {
    FeedbackFormScene scene;
    auto form = scene.open();
    auto textView = form->feedbackView()->feedbackTextView();
    auto label = textView->placeHolderLabel();
    // Typing goes to the first responder, and the text view becomes that only after half a second.
    scene.host.advance(0.5);
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_TRUE(scene.host.typeText("H"));
    EXPECT_EQ(label->alpha(), 0) << "gone at the first character";
    EXPECT_TRUE(scene.host.deleteBackward());
    EXPECT_EQ(label->alpha(), 1) << "back when the text is deleted";
    // Text set from code takes another path than typed text, so hiding and showing are checked
    // again for it.
    textView->setText("from code");
    EXPECT_EQ(label->alpha(), 0);
    textView->setText("");
    EXPECT_EQ(label->alpha(), 1);

    // Another text view's typing leaves this one's placeholder alone.
    auto other = std::make_shared<ui::TextView>(gfx::Rect{0, 300, 100, 40});
    form->view()->addSubview(other);
    // Moves the focus away, so the next character lands in the other view. This label has to
    // follow its own text view, which is still empty, and so stays visible.
    ASSERT_TRUE(other->becomeFirstResponder());
    EXPECT_TRUE(scene.host.typeText("x"));
    EXPECT_EQ(label->alpha(), 1);
    // The first subview is drawn lowest, so the typed text lies over the placeholder.
    EXPECT_EQ(textView->subviews().front(), label) << "the placeholder stays behind the text";
}

TEST_F(QRNFeedbackForm, SendChecksTheLengthInUTF16UnitsWithoutTrimming) {
    struct Case {
        std::string text;
        std::optional<std::string> refusal;
    };
    // Four bytes in UTF-8, but a surrogate pair and so two units in UTF-16, the measure the limits
    // use.
    const std::string emoji = "\xF0\x9F\x98\x80";  // outside the BMP: two units
    // From 2 to 1000 units are accepted. One emoji is a single character but passes with its two
    // units, and two spaces pass because nothing is trimmed. 999 letters and an emoji make 1001
    // units and are refused, although they are only 1000 characters.
    const std::vector<Case> cases = {
        {"", "Your feedback is too short"},
        {"a", "Your feedback is too short"},
        {"ab", std::nullopt},
        {"  ", std::nullopt},
        {emoji, std::nullopt},
        {std::string(1000, 'x'), std::nullopt},
        {std::string(1001, 'x'), "Your feedback is too long"},
        {std::string(999, 'x') + emoji, "Your feedback is too long"},
    };
    for (auto idiom : {sys::UserInterfaceIdiom::Phone, sys::UserInterfaceIdiom::Pad}) {
        for (const auto& c : cases) {
            // The trace gives the size in UTF-8 bytes, not in the units that are checked: the
            // emoji case reads 4 bytes and the last one 1003.
            SCOPED_TRACE(std::string(idiom == sys::UserInterfaceIdiom::Pad ? "pad, " : "phone, ") +
                         std::to_string(c.text.size()) + " bytes");
            FeedbackFormScene scene(idiom);
            auto form = scene.open();
            ASSERT_TRUE(form);
            auto view = form->feedbackView();
            scene.host.advance(0.5);
            if (!c.text.empty()) ASSERT_TRUE(scene.host.typeText(c.text));
            // Taken after the keyboard is up and before Send, so that later differences come from
            // the refusal alone.
            const double fullHeight = view->feedbackTextView()->frame().size.height;
            ASSERT_TRUE(scene.tapBarButton("Send"));

            auto issues = scene.issues();
            // Without a refusal exactly one issue is logged, its message is the text unchanged,
            // and the form is dismissed once. The rest of the loop concerns refusals, hence the
            // `continue`.
            if (!c.refusal) {
                ASSERT_EQ(issues.size(), 1u);
                EXPECT_EQ(issues[0]->issueType(), QRNIssueTypeFeedback);
                EXPECT_EQ(issues[0]->issueMessage(), c.text);
                EXPECT_EQ(scene.windows->dismissals, 1);
                continue;
            }
            EXPECT_TRUE(issues.empty());
            EXPECT_EQ(scene.windows->dismissals, 0) << "the form stays";
            EXPECT_EQ(view->feedbackTextView()->text(), c.text) << "with its text";
            if (idiom == sys::UserInterfaceIdiom::Pad) {
                EXPECT_EQ(view->errorLabel()->text(), c.refusal);
                const double error = view->errorLabel()->frame().size.height;
                EXPECT_GT(error, 0);
                // At the bottom, or just above the keyboard where that covers the bottom.
                const double keyboardTop =
                    view->convertPointFromScreen(scene.host.application().keyboardFrame().origin).y;
                // Both values are in the view's own coordinates. Where the keyboard leaves the
                // bottom free, this is the view's height and the covered part in the next check is
                // 0.
                const double bottom = std::min(view->bounds().size.height, keyboardTop);
                EXPECT_EQ(view->errorLabel()->frame().origin.y, bottom - error);
                // The text view gives up the message's height and also whatever part of the view
                // the keyboard covers, so its end meets the message's top.
                EXPECT_EQ(view->feedbackTextView()->frame().size.height,
                          fullHeight - error - (view->bounds().size.height - bottom));
                EXPECT_TRUE(feedbackFormBubblesIn(view).empty());
            } else {
                auto bubbles = feedbackFormBubblesIn(view);
                ASSERT_EQ(bubbles.size(), 1u);
                auto bubble = bubbles[0];
                EXPECT_EQ(bubble->messageLabel()->text(), c.refusal);
                EXPECT_EQ(bubble->accessibilityLabel(), "Need Description Toast");
                EXPECT_EQ(bubble->accessibilityHint(), c.refusal);
                // The bubble has only just been added, so its frame is settled before it is read.
                view->layoutIfNeeded();
                EXPECT_GE(bubble->frame().minY(), view->navigationBar()->frame().maxY()) << "below the bar";
                EXPECT_EQ(view->errorLabel()->frame().size.height, 0) << "a phone's layout does not change";
                EXPECT_EQ(view->feedbackTextView()->frame().size.height, fullHeight);
                // A second refusal while the bubble is up replaces it.
                ASSERT_TRUE(scene.tapBarButton("Send"));
                bubbles = feedbackFormBubblesIn(view);
                ASSERT_EQ(bubbles.size(), 1u);
                // `bubble` still holds the first one, so its address cannot have been reused and
                // the comparison really tells a new object.
                EXPECT_NE(bubbles[0], bubble);
                scene.host.advance(2.5);
                EXPECT_TRUE(feedbackFormBubblesIn(view).empty()) << "it goes by itself";
            }
        }
    }
}

// A refused Send says why at the form's bottom, or, where the keyboard covers the bottom (a pad
// held sideways, where the small window rises only part of the way), just above the keyboard.
TEST_F(QRNFeedbackForm, TheRefusalOnAPadStaysInSightOfTheKeyboard) {
    // Upright, the message fits at the form's bottom. Sideways, the keyboard covers that place and
    // the message has to move above it.
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "sideways" : "upright");
        FeedbackFormScene scene(sys::UserInterfaceIdiom::Pad, landscape, true);
        auto form = scene.open();
        ASSERT_TRUE(form);
        // Half a second until the keyboard is asked for, and time for the form and the keyboard to
        // finish moving before anything is measured.
        scene.host.advance(1.0);
        ASSERT_TRUE(scene.host.application().isKeyboardVisible());
        // Nothing has been typed, so an empty text is what gets refused.
        ASSERT_TRUE(scene.tapBarButton("Send"));
        scene.host.advance(0.5);
        auto view = form->feedbackView();
        auto label = view->errorLabel();
        ASSERT_EQ(label->text(), "Your feedback is too short");
        auto shown = label->convertRectToView(label->bounds(), nullptr);
        // The message and the keyboard are brought into the same window's coordinates before they
        // are compared, because the small window on a pad does not share its origin with the
        // form's view.
        auto keyboard = label->window()->convertRectFromView(scene.host.application().keyboardFrame(), nullptr);
        EXPECT_LE(shown.maxY(), keyboard.minY() + 0.5) << "under the keyboard";
        auto text = view->feedbackTextView()->frame();
        EXPECT_LE(text.maxY(), label->frame().minY() + 0.5) << "the text view ends above the message";
        if (!landscape) EXPECT_EQ(label->frame().maxY(), view->bounds().size.height) << "at the bottom where it fits";
        qrntest::saveScreenSnapshot(std::string("feedback-form-pad-refused-") + (landscape ? "landscape" : "portrait"));
    }
}

TEST_F(QRNFeedbackForm, CancelClosesTheFormAndLogsNothingAndTheNextFormIsEmpty) {
    FeedbackFormScene scene;
    // Both texts are given but empty, unlike the missing ones of a plain `open`, which bring up
    // the defaults.
    auto form = scene.open("", "");
    EXPECT_EQ(form->feedbackTitle(), "") << "an empty title is kept";
    scene.host.advance(0.5);
    ASSERT_TRUE(scene.host.typeText("half a thought"));
    ASSERT_TRUE(scene.tapBarButton("Cancel"));
    EXPECT_EQ(scene.windows->dismissals, 1);
    EXPECT_TRUE(scene.issues().empty());
    // `displayed` was not set in this test, so the handler is free to show a form again. `form` is
    // still held here, so the inequality below cannot be confused by a reused address.
    auto next = scene.open();
    ASSERT_TRUE(next);
    EXPECT_NE(next, form);
    EXPECT_EQ(next->feedbackView()->feedbackTextView()->text(), "");
}

TEST_F(QRNFeedbackForm, TheBarIsLowOnlyOnAPhoneHeldSidewaysAndKeepsItsHeight) {
    struct Case {
        sys::UserInterfaceIdiom idiom;
        bool landscape;
        double barHeight;
    };
    // Sideways alone is not enough for the low bar: the pad keeps 45 both ways, and only the phone
    // in landscape gets 30.
    for (const Case c :
         {Case{sys::UserInterfaceIdiom::Phone, false, 45}, Case{sys::UserInterfaceIdiom::Phone, true, 30},
          Case{sys::UserInterfaceIdiom::Pad, false, 45}, Case{sys::UserInterfaceIdiom::Pad, true, 45}}) {
        FeedbackFormScene scene(c.idiom, c.landscape);
        auto view = scene.open()->feedbackView();
        view->layoutIfNeeded();
        EXPECT_EQ(view->navigationBar()->frame().size.height, c.barHeight);
        // The text view begins exactly where the bar ends, so it depends on the same height.
        EXPECT_EQ(view->feedbackTextView()->frame().origin.y, c.barHeight);
        EXPECT_EQ(view->navigationBar()->frame().size.width, view->bounds().size.width);
        if (c.landscape && c.idiom == sys::UserInterfaceIdiom::Phone) {
            scene.host.application().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
            // Forces a real layout pass after the rotation. Without it an unchanged height might
            // mean only that nothing had been laid out again.
            view->setNeedsLayout();
            view->layoutIfNeeded();
            EXPECT_EQ(view->navigationBar()->frame().size.height, 30) << "not recomputed on rotation";
        }
    }
}

// Makes no assertions: it drives the form into each state and saves pictures of it.
TEST_F(QRNFeedbackForm, RenderedOnPhonesAndPads) {
    struct Shot {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        bool landscape;
        // Null leaves the form as it opens, with the placeholder showing.
        const char* typed;
    };
    const Shot shots[] = {
        {"feedback-form-phone-portrait", sys::UserInterfaceIdiom::Phone, false, nullptr},
        {"feedback-form-phone-landscape", sys::UserInterfaceIdiom::Phone, true, "Love the new dashboard"},
        {"feedback-form-pad-portrait", sys::UserInterfaceIdiom::Pad, false, "x"},
        {"feedback-form-pad-landscape", sys::UserInterfaceIdiom::Pad, true, "The appliance list is fast now"},
        {"feedback-form-phone-too-short", sys::UserInterfaceIdiom::Phone, false, "x"},
        {"feedback-form-phone-landscape-too-short", sys::UserInterfaceIdiom::Phone, true, "y"},
    };
    for (const auto& shot : shots) {
        FeedbackFormScene scene(shot.idiom, shot.landscape, true);
        scene.open();
        // Just past the half second after which the text view takes the focus, so the typing that
        // follows has somewhere to go.
        scene.host.advance(0.6);
        if (shot.typed) scene.host.typeText(shot.typed);
        // The keyboard's own animation ends (a pad's panel rises with it).
        scene.host.advance(0.3);
        // One character is refused: the pad's red line, the phone's bubble.
        if (shot.typed && std::string(shot.typed).size() == 1) {
            // One character is below the minimum of two, so Send brings up the refusal. The short
            // advance after it lets the message appear before the picture is taken.
            scene.tapBarButton("Send");
            scene.host.advance(0.3);
        }
        qrntest::saveScreenSnapshot(shot.name);
    }
}

}  // namespace
