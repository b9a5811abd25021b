// The Report Problem screen on headless phones and pads: the whole road from the UI handler (a
// too-short Send, a sketch on the screenshot, a sent PROBLEM issue), the edition's and the plain
// layout in both orientations, the strip, the description's prompt, Cancel and Add screenshot,
// the testing-service variant's line, and the screen rendered for a person to look at.

#include "Norvella/UI/Presentation/QRNDeleteButton.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNWindowOrientationHandler.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueView.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportControllerContainer.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewLayout.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNScreenshotListView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotViewController.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNStartModeModules.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/ScrollView.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/Reporting/ReportWindowTestSupport.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace wiringtest;

// The report window opened straight on Report Problem (feedback is off) over an app of dark rows,
// so that the spray's light greys show in the screenshot.
class ReportIssueScene : public reportwindowtest::ReportWindowScene {
public:
    // The app is darkened here, before open() takes the screenshot. Done later, the picture would
    // still have the light rows.
    explicit ReportIssueScene(sys::UserInterfaceIdiom idiom = sys::UserInterfaceIdiom::Phone, bool landscape = false)
        : ReportWindowScene(false, idiom, landscape) {
        darkenApp();
    }

    // Asks the handler for the screen and moves the host's time on by half a second. The result is
    // null if another kind of screen came up. It can be called again on the same scene once the
    // window is closed, and the report that is still active then goes on.
    std::shared_ptr<QRNReportIssueViewController> open() {
        handler->showReportProblemScreen();
        host.advance(0.5);
        return std::dynamic_pointer_cast<QRNReportIssueViewController>(screen());
    }
    // Searches the whole application, not just the report window, and gives null when nothing
    // carries the label. Some tests rely on that null.
    ui::ViewPtr labelled(const std::string& label) const {
        return host.application().viewWithAccessibilityLabel(label);
    }
    std::shared_ptr<QRNSimpleToastView> toast() const {
        return std::dynamic_pointer_cast<QRNSimpleToastView>(labelled("Need Description Toast"));
    }
};

// The raw bytes, for telling whether a file was rewritten. A file that can't be opened gives an
// empty string and no error.
std::string reportFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixel under a screen point of a full-screen picture, whatever its scale.
gfx::Color reportPixelAt(const gfx::Image& image, gfx::Point point) {
    // Pixels per point, taken from the width and used for both directions. A picture 640 pixels
    // wide on a screen 320 points wide gives 2, so the point (160, 200) is read at pixel (320,
    // 400).
    const double perPoint = image.pixelWidth() / ui::Screen::mainScreen()->bounds().size.width;
    return image.colorAt(static_cast<int>(point.x * perPoint), static_cast<int>(point.y * perPoint));
}

class QRNReportIssueScreen : public testsupport::TempHomeTest {};

TEST_F(QRNReportIssueScreen, AShortSendASketchOnTheScreenshotAndASentProblem) {
    ReportIssueScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    auto composer = screen->issueComposer();
    // The screen works on the handler's own composer and not on a copy, so what the screen does
    // can be read from either.
    ASSERT_EQ(composer, scene.handler->bugComposer);
    // Opening the screen has already added one attachment, the screenshot of the app.
    ASSERT_EQ(composer->attachments().size(), 1u);
    auto strip = screen->contentView()->screenshotList();
    ASSERT_EQ(strip->screenshotViews().size(), 1u);
    EXPECT_TRUE(strip->screenshotViews()[0]->imageView()->image()) << "the thumbnail";

    // Nothing typed: the bubble, no issue, the screen stays.
    ASSERT_TRUE(scene.host.tap(scene.labelled("Send")));
    ASSERT_TRUE(scene.toast());
    EXPECT_EQ(scene.toast()->message(), "Description must have at least 10 chars.");
    EXPECT_TRUE(scene.session->objects().empty());
    scene.host.advance(3);

    // The thumbnail opens the editor with a zoom; pencil, then spray; Done.
    const auto attachment = composer->attachments()[0];
    // Id and path are taken now because the edit puts a new attachment in place of this one. The
    // new one is expected to keep the id and to write to the same path.
    const std::string id = *attachment->screenshotId();
    const std::string merged = *attachment->baseDirectory() + "/" + *attachment->merged();
    // The composer's file work may still be running. Reading the file before it ends could give a
    // missing or partial picture.
    composer->waitForFileOperations();
    const std::string mergedBefore = reportFileBytes(merged);
    auto before = gfx::Image::fromFile(merged);
    ASSERT_TRUE(before);
    ASSERT_TRUE(scene.host.tap(strip->screenshotViews()[0]));
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "while zooming";
    // The editor is looked up only after the zoom has had its time; until then the screen takes no
    // touches.
    scene.host.advance(0.3);
    auto editor = screen->sketchController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parentViewController().get(), screen.get());
    EXPECT_TRUE(editor->isEditMode);
    EXPECT_EQ(editor->screenshotId, id);
    scene.host.advance(3);  // the fade-in, the toolbar and the double-tap hint's bubble
    // Two level strokes from x 40 to 280, the pencil's at y 200 and the spray's at y 420. The
    // colours are read later at their middles, x 160, and at y 320, which is 120 points from one
    // stroke and 100 from the other.
    const gfx::Point penFrom{40, 200}, penTo{280, 200}, sprayFrom{40, 420}, sprayTo{280, 420};
    // Drawn without choosing a tool first: the pencil is the one in force when the editor opens,
    // as the red pixel shows further down.
    ASSERT_TRUE(scene.host.drag(penFrom, penTo));
    ASSERT_TRUE(scene.host.tap(editor->editScreenshotView()->sprayButton()));
    EXPECT_TRUE(editor->editScreenshotView()->sprayButton()->isSelected());
    EXPECT_FALSE(editor->editScreenshotView()->pencilButton()->isSelected());
    ASSERT_TRUE(scene.host.drag(sprayFrom, sprayTo));
    ASSERT_TRUE(scene.host.tap(scene.labelled("Confirm Sketch Button")));
    scene.host.advance(0.5);
    // The screen has let go of the editor. The local pointer keeps the object alive, so that its
    // parent can be checked on the next line.
    EXPECT_FALSE(screen->sketchController()) << "released after the zoom back";
    EXPECT_FALSE(editor->parentViewController());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());

    ASSERT_EQ(composer->attachments().size(), 1u) << "replaced, not added";
    EXPECT_EQ(*composer->attachments()[0]->screenshotId(), id);
    // The edited picture is written by the same file work, so the wait is needed again before the
    // second read.
    composer->waitForFileOperations();
    EXPECT_NE(reportFileBytes(merged), mergedBefore) << "a new merged file";
    auto after = gfx::Image::fromFile(merged);
    ASSERT_TRUE(after);
    const gfx::Point pen{160, 200}, spray{160, 420}, untouched{160, 320};
    const gfx::Color red = reportPixelAt(*after, pen);
    EXPECT_GT(red.red, 0.7);
    EXPECT_LT(red.green, 0.4) << "the pencil's red";
    // The spray is compared with the same pixel before the edit, because its grey is only known to
    // be much lighter than the dark row beneath. Red and blue close together show that it is a
    // grey and not a tint.
    const gfx::Color grey = reportPixelAt(*after, spray), darkBefore = reportPixelAt(*before, spray);
    EXPECT_GT(grey.green, darkBefore.green + 0.3) << "the spray's light grey over the dark row";
    EXPECT_NEAR(grey.red, grey.blue, 0.12);
    // The tolerance of 0.08 allows for small differences between the two files where nothing was
    // drawn.
    EXPECT_TRUE(imagetest::near(reportPixelAt(*after, untouched), reportPixelAt(*before, untouched), 0.08))
        << "nothing drawn there";

    // Nine characters are refused, ten are sent.
    ASSERT_TRUE(scene.host.tap(scene.labelled("Problem Description")));
    ASSERT_TRUE(scene.host.typeText("123456789"));
    ASSERT_TRUE(scene.host.tap(scene.labelled("Send")));
    EXPECT_TRUE(scene.toast());
    EXPECT_TRUE(scene.session->objects().empty());
    // A refused Send still hands the text to the composer, and nothing is lost from the field.
    EXPECT_EQ(composer->message(), "123456789") << "kept in the composer";
    // Typed without tapping the field again: the refused Send left it active with its nine
    // characters, so this makes "1234567890", just long enough.
    ASSERT_TRUE(scene.host.typeText("0"));
    ASSERT_TRUE(scene.host.tap(scene.labelled("Send")));
    auto objects = scene.session->objects();
    ASSERT_EQ(objects.size(), 1u);
    auto issue = std::dynamic_pointer_cast<QRNIssue>(objects[0]);
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueType(), QRNIssueTypeProblem);
    EXPECT_EQ(issue->issueMessage(), "1234567890");
    EXPECT_EQ(issue->attachments().size(), 1u);
    // A sent report leaves by a move out, while Cancel and Add Screenshot are counted as
    // dismissals.
    EXPECT_EQ(scene.windows->moveOuts, 1);
}

// The report view alone on a device, laid out by a layout object, sized as the screen.
struct ReportLayoutCase {
    const char* name;
    sys::UserInterfaceIdiom idiom;
    bool landscape;
    // The height in points that the keyboard takes from the bottom, 0 when it is down.
    double keyboard;
};

// The device of a case, held the case's way, with the edition's theme.
struct ReportLayoutDevice {
    // The host is built first, in the initialiser list, since the status bar is set through it.
    // The theme is shared by the whole process, so a case has to create this object before it asks
    // for the current theme.
    explicit ReportLayoutDevice(const ReportLayoutCase& c) : host(qrntest::headlessDevice(c.idiom, c.landscape)) {
        host.application().setStatusBarOrientation(c.landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                               : ui::InterfaceOrientation::Portrait);
        QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
    }
    // Takes the theme away again for the next case. The body runs before the members are
    // destroyed, so the host is still there at that point.
    ~ReportLayoutDevice() { QRNThemeManager::setCurrentTheme(nullptr); }
    host::HeadlessHost host;
};

// Text, frame and keyboard height are all set before the layout is forced, so the frames the tests
// read reflect all three. The text comes first because the info box takes its height from it.
std::shared_ptr<QRNReportIssueView> reportLayoutView(std::shared_ptr<QRNViewLayout> layout, double keyboard) {
    auto view = QRNReportIssueView::make(std::move(layout));
    view->setInfoText("This report will also include device logs.");
    view->setFrame(ui::Screen::mainScreen()->bounds());
    view->makeSpaceForKeyboardWithHeight(keyboard);
    view->layoutIfNeeded();
    return view;
}

TEST_F(QRNReportIssueScreen, TheEditionLayoutStacksInfoDescriptionAndStripOnEveryDevice) {
    const ReportLayoutCase cases[] = {
        {"phone portrait", sys::UserInterfaceIdiom::Phone, false, 0},
        {"phone landscape", sys::UserInterfaceIdiom::Phone, true, 0},
        {"pad portrait", sys::UserInterfaceIdiom::Pad, false, 0},
        {"pad landscape", sys::UserInterfaceIdiom::Pad, true, 0},
        {"phone portrait, keyboard", sys::UserInterfaceIdiom::Phone, false, 216},
        {"phone landscape, keyboard lower than the strip", sys::UserInterfaceIdiom::Phone, true, 100},
        {"pad landscape, keyboard", sys::UserInterfaceIdiom::Pad, true, 352},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportLayoutDevice device(c);
        auto view = reportLayoutView(QRNThemeManager::currentTheme()->layoutForReportIssueView(), c.keyboard);
        const double W = view->bounds().size.width, H = view->bounds().size.height;
        // Makes sure the device is really held the case's way, as otherwise the checks below would
        // pass on the wrong orientation.
        EXPECT_EQ(W > H, c.landscape);
        const gfx::Rect info = view->issueInfoView()->frame();
        EXPECT_EQ(info.origin, gfx::Point(0, 0));
        EXPECT_EQ(info.size.width, W);
        EXPECT_GT(info.size.height, 32) << "the insets and a line of text";
        EXPECT_LT(info.size.height, 80);
        // The strip stays on the bottom 150 points whether or not a keyboard is up, so a higher
        // keyboard covers it.
        EXPECT_EQ(view->screenshotList()->frame(), gfx::Rect(0, H - 150, W, 150));
        // The description ends at the top of the strip or of the keyboard, whichever is higher. A
        // keyboard of 100 leaves 150 covered and changes nothing, while one of 216 shortens the
        // description by a further 66.
        const double covered = std::max(c.keyboard, 150.0);
        EXPECT_EQ(view->issueDescription()->frame(), gfx::Rect(0, info.maxY(), W, H - covered - info.size.height));
        EXPECT_EQ(view->separatorView()->frame().origin, gfx::Point(0, 0));
        EXPECT_EQ(view->separatorView()->frame().size.width, W);
        EXPECT_TRUE(view->verticalSeparatorView()->isHidden());
    }
}

TEST_F(QRNReportIssueScreen, ThePlainLayoutsColumnAndTheSplitOfAPhoneHeldSideways) {
    const ReportLayoutCase cases[] = {
        {"phone portrait", sys::UserInterfaceIdiom::Phone, false, 0},
        {"phone landscape", sys::UserInterfaceIdiom::Phone, true, 0},
        {"phone landscape, keyboard", sys::UserInterfaceIdiom::Phone, true, 162},
        {"pad portrait", sys::UserInterfaceIdiom::Pad, false, 0},
        {"pad landscape", sys::UserInterfaceIdiom::Pad, true, 0},
        {"phone portrait, a keyboard leaving too little room", sys::UserInterfaceIdiom::Phone, false, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportLayoutDevice device(c);
        // The plain layout is passed in directly, although the device has set the edition's theme.
        auto view = reportLayoutView(std::make_shared<QRNReportIssueViewLayout>(), c.keyboard);
        const double W = view->bounds().size.width, H = view->bounds().size.height;
        const gfx::Rect strip = view->screenshotList()->frame(), info = view->issueInfoView()->frame(),
                        description = view->issueDescription()->frame();
        EXPECT_FALSE(view->verticalSeparatorView()->isHidden());
        // Only a phone held sideways is split into two halves. A pad in landscape keeps the column
        // checked below.
        if (c.landscape && c.idiom == sys::UserInterfaceIdiom::Phone) {
            // Rounded to a whole point, so the halves meet on a point boundary: a width of 568
            // gives 284.
            const double half = std::round(W / 2);
            // The strip and the info box share the left half at full height. A keyboard takes its
            // height only from the description on the right.
            EXPECT_EQ(strip, gfx::Rect(0, 0, half, H - info.size.height));
            EXPECT_EQ(info.origin, gfx::Point(0, strip.maxY()));
            EXPECT_EQ(description, gfx::Rect(half, 0, half, H - c.keyboard)) << "the right half";
            EXPECT_EQ(view->verticalSeparatorView()->frame().origin, gfx::Point(half, 0)) << "in the middle";
            EXPECT_EQ(view->verticalSeparatorView()->frame().size.height, H);
            continue;
        }
        // What the keyboard, the strip and the info box leave for the description. With a height
        // of 568, a keyboard of 400 and an info box of 52 this is 568 - 400 - 150 - 52 = -34, so
        // it can be negative.
        const double room = H - c.keyboard - 150 - info.size.height;
        const double descriptionHeight = std::max(room, 50.0);
        // Zero as long as there are 50 points or more. With the -34 from above it is -84: the
        // strip starts at -84, the info box runs from 66 to 118 and the description from 118 to
        // 168, which is just where the keyboard begins.
        const double shift = room < 50 ? room - 50 : 0;
        EXPECT_EQ(strip, gfx::Rect(0, shift, W, 150)) << "moved up by the shortfall";
        EXPECT_EQ(info, gfx::Rect(0, strip.maxY(), W, info.size.height));
        EXPECT_EQ(description, gfx::Rect(0, info.maxY(), W, descriptionHeight)) << "never lower than 50";
        // In the column the upright line isn't hidden, as it is in the edition's layout, but has
        // no size.
        EXPECT_EQ(view->verticalSeparatorView()->frame().size, gfx::Size(0, 0));
    }
}

TEST_F(QRNReportIssueScreen, TheStripsThumbnailsAddControlAndRemoval) {
    ReportIssueScene scene;
    // Records the removed indexes, which shows both the position reported and how often it was
    // reported.
    struct Removal : QRNScreenshotListViewDelegate {
        void onScreenshotPressedAtIndex(std::int32_t) override {}
        void onScreenshotRemovedAtIndex(std::int32_t index) override { removed.push_back(index); }
        std::vector<std::int32_t> removed;
    };
    auto listener = std::make_shared<Removal>();
    auto strip = QRNScreenshotListView::make();
    // Set to three so that the third placeholder below reaches the limit.
    strip->setMaxNumberOfScreenshots(3);
    strip->setScreenshotsDelegate(listener);
    strip->setFrame({0, 0, 320, 150});
    // The longer side becomes 110 and the other follows the proportions: 110 * 320 / 568 is about
    // 62. The landscape one lies at x 92, 30 points after the first tile's edge at 62, and at y 20
    // + (110 - 62) / 2 = 44.
    auto portrait = strip->addScreenshotPlaceholderOfSize({320, 568});
    auto landscape = strip->addScreenshotPlaceholderOfSize({568, 320});
    strip->layoutIfNeeded();
    EXPECT_EQ(portrait->frame(), gfx::Rect(0, 20, 62, 110)) << "110 high, 20 below the top";
    EXPECT_EQ(landscape->frame().size, gfx::Size(110, 62)) << "110 wide";
    EXPECT_EQ(landscape->frame().origin, gfx::Point(92, 44)) << "after the chevron, centred in the band";
    auto add = strip->addScreenshotView();
    // Each tile is followed by a chevron, so the add control comes right after the second one and
    // closes the content.
    EXPECT_EQ(add->frame().origin.x, strip->separators()[1]->frame().maxX());
    EXPECT_EQ(add->alpha(), 1);
    EXPECT_EQ(strip->scrollView()->contentSize().width, add->frame().maxX());

    // The third of three. The add control is made transparent rather than taken out, and the
    // content now ends at the last chevron, which is transparent as well but still counts towards
    // the width.
    strip->addScreenshotPlaceholderOfSize({320, 568});
    strip->layoutIfNeeded();
    EXPECT_EQ(add->alpha(), 0) << "the most screenshots";
    EXPECT_EQ(strip->separators().back()->alpha(), 0);
    EXPECT_EQ(strip->scrollView()->contentSize().width, strip->separators().back()->frame().maxX());

    // The first item's delete button: the item and its chevron fade out while the rest move left.
    portrait->removeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(listener->removed, std::vector<std::int32_t>{0}) << "at the start of the fade";
    // The list of tiles is shortened at once, while the view itself stays in the strip until its
    // fade is over. During that time the list and the subviews differ.
    EXPECT_EQ(strip->screenshotViews().size(), 2u);
    EXPECT_EQ(add->alpha(), 1) << "room for one more";
    EXPECT_TRUE(portrait->superview());
    // Just past the end of the fade. Only now is the removed tile out of the strip, and the
    // landscape one has moved to its left edge.
    scene.host.advance(0.31);
    EXPECT_FALSE(portrait->superview());
    EXPECT_EQ(landscape->frame().origin.x, 0);
}

TEST_F(QRNReportIssueScreen, TheDescriptionPromptAndTheInfoBoxHeight) {
    ReportIssueScene scene;
    auto box = QRNIssueDescriptionView::make();
    auto text = box->descriptionInputView();
    // No text at all brings up the prompt. It sits in the same text view as typed text, so callers
    // have to read descriptionText(), which leaves it out, and not the view's own text.
    box->setDescriptionText(std::nullopt);
    EXPECT_EQ(text->text(), "Describe the problem here...");
    EXPECT_TRUE(imagetest::near(text->textColor(), gfx::Color::rgb(0xC9C9CA)));
    EXPECT_EQ(box->descriptionText(), "") << "the prompt counts as empty";
    // Becoming active removes the prompt and switches from the prompt's grey to black, ready for
    // typing.
    box->setDescriptionActive(true);
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(text->textColor(), gfx::Color::blackColor());
    box->setDescriptionActive(false);
    EXPECT_TRUE(box->inputPromptVisible()) << "left empty, the prompt comes back";
    // Real text survives leaving the field; only an empty one gets the prompt back.
    box->setDescriptionText("Typed");
    box->setDescriptionActive(false);
    EXPECT_EQ(box->descriptionText(), "Typed");
    EXPECT_FALSE(box->inputPromptVisible());

    auto info = QRNIssueInfoView::make();
    info->infoLabel()->setText("This report will also include device logs.");
    info->setFrame({0, 0, 320, 200});
    EXPECT_EQ(info->labelsSeparatorMargin(), 4);
    // A limit of 1000 is far more than the text needs, so this is the natural height. It is over
    // 32, and the limit of 20 in the last check therefore really cuts it.
    const double needed = info->sizeThatFits({320, 1000}).height;
    EXPECT_GT(needed, 32);
    EXPECT_EQ(info->sizeThatFits({320, 20}).height, 20) << "never more than asked";
}

// On a phone the first Cancel only ends the typing and the second one closes the report. On a pad
// the first does both.
TEST_F(QRNReportIssueScreen, CancelWhileTypingOnAPhoneOnlyClosesTheKeyboard) {
    for (const auto idiom : {sys::UserInterfaceIdiom::Phone, sys::UserInterfaceIdiom::Pad}) {
        const bool pad = idiom == sys::UserInterfaceIdiom::Pad;
        SCOPED_TRACE(pad ? "pad" : "phone");
        ReportIssueScene scene(idiom);
        auto screen = scene.open();
        ASSERT_TRUE(screen);
        // Held separately, since the checks on the composer come after the window has been
        // dismissed.
        auto composer = screen->issueComposer();
        ASSERT_TRUE(scene.host.tap(scene.labelled("Problem Description")));
        ASSERT_TRUE(scene.host.typeText("Half"));
        EXPECT_TRUE(screen->editMode());
        // Time for the keyboard to come up before its height is read from the view.
        scene.host.advance(0.5);
        EXPECT_GT(screen->contentView()->keyboardHeight(), 0) << "the keyboard manager works on the view";
        ASSERT_TRUE(scene.host.tap(scene.labelled("Cancel Report")));
        EXPECT_FALSE(screen->editMode());
        EXPECT_EQ(scene.windows->dismissals, pad ? 1 : 0);
        EXPECT_EQ(composer->attachments().empty(), pad) << "discarded at once on a pad";
        // The pad's report is already closed here, so there is nothing left for a second tap.
        if (pad) continue;
        ASSERT_TRUE(scene.host.tap(scene.labelled("Cancel Report")));
        EXPECT_EQ(scene.windows->dismissals, 1);
        EXPECT_TRUE(composer->attachments().empty());
        // Discarding ends the report as well as emptying it, so the next one starts fresh.
        EXPECT_FALSE(composer->isActive());
    }
}

TEST_F(QRNReportIssueScreen, AddScreenshotKeepsTheReportForTheNextWindow) {
    ReportIssueScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(scene.host.tap(scene.labelled("Problem Description")));
    // The dash and the emoji take several bytes each in UTF-8, which shows that the text comes
    // through typing, the composer and the next window unharmed.
    ASSERT_TRUE(scene.host.typeText("Blank page \u2014 after 👍"));
    // A tap on the bar closes the keyboard, which covers the strip.
    ASSERT_TRUE(scene.host.tap(screen->containerView()->navigationBar()));
    EXPECT_FALSE(screen->editMode());
    scene.host.advance(0.5);
    ASSERT_TRUE(scene.host.tap(scene.labelled("Add Screenshot")));
    EXPECT_EQ(scene.windows->dismissals, 1);
    auto composer = scene.handler->bugComposer;
    // The composer stays active although its window is gone. Compare Cancel, after which it is
    // inactive and empty.
    EXPECT_TRUE(composer->isActive());
    EXPECT_EQ(composer->message(), "Blank page \u2014 after 👍");

    // A new screen on the same composer. Opening it adds the second screenshot and fills in the
    // text typed in the first window.
    auto again = scene.open();
    ASSERT_TRUE(again);
    EXPECT_NE(again, screen);
    ASSERT_EQ(composer->attachments().size(), 2u);
    EXPECT_EQ(again->contentView()->screenshotList()->screenshotViews().size(), 2u)
        << "the earlier first, the new last";
    EXPECT_EQ(again->contentView()->descriptionText(), "Blank page \u2014 after 👍");
    // The labels count from 0, so the second thumbnail carries a 1.
    EXPECT_EQ(again->contentView()->screenshotList()->screenshotViews()[1]->accessibilityLabel(),
              "Screenshot Thumbnail 1");
    // The report is still active at this point, so it is ended here and not left to the end of the
    // scene.
    composer->discardIssue();
}

// However many screenshots, the strip opens (and stays after a turn) scrolled to its end, within
// its content: the last tile shows whole and nothing is scrolled past either end.
TEST_F(QRNReportIssueScreen, TheStripShowsItsEndWithinItsContentAfterLayoutAndAfterATurn) {
    ReportIssueScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    // Captures the screen by reference, because the loop below replaces it with each new window
    // and the checks must look at the one now open.
    auto expectEndShown = [&](const std::string& what) {
        SCOPED_TRACE(what);
        auto strip = screen->contentView()->screenshotList();
        auto scroll = strip->scrollView();
        const double offset = scroll->contentOffset().x;
        const double width = scroll->bounds().size.width;
        const double least = scroll->minimumContentOffset().x;
        // When everything fits, the largest offset can come out below the smallest one. Taking the
        // higher of the two leaves a single allowed position, the least one.
        const double most = std::max(least, scroll->maximumContentOffset().x);
        EXPECT_GE(offset, least - 0.5);
        EXPECT_LE(offset, most + 0.5);
        // The last thing a person can see is the add control, or the last thumbnail once the limit
        // has made that control transparent.
        ui::ViewPtr last = strip->addScreenshotView();
        if (last->alpha() == 0) last = strip->screenshotViews().back();
        EXPECT_GE(last->frame().minX(), offset - 0.5);
        EXPECT_LE(last->frame().maxX(), offset + width + 0.5);
        if (most == least) EXPECT_EQ(offset, least) << "all of it fits";
    };
    // The counts build on the same report: one more screenshot leads from 1 to 2, and three more
    // lead from 2 to 5.
    for (size_t count : {1u, 2u, 5u}) {
        while (screen->issueComposer()->attachments().size() < count) {
            // Add Screenshot closes the window, so the screen has to be opened again to take the
            // next picture.
            ASSERT_TRUE(scene.host.tap(scene.labelled("Add Screenshot")));
            scene.host.advance(0.5);
            screen = scene.open();
            ASSERT_TRUE(screen);
        }
        ASSERT_EQ(screen->contentView()->screenshotList()->screenshotViews().size(), count);
        expectEndShown(std::to_string(count) + " screenshots");
    }
    // Turned with all five screenshots in place. The strip gets a new width, and an offset kept
    // from before could leave the end out of view or lie beyond it.
    scene.host.rotate(sys::DeviceOrientation::LandscapeLeft);
    scene.host.advance(0.5);
    expectEndShown("turned sideways");
    scene.host.rotate(sys::DeviceOrientation::Portrait);
    scene.host.advance(0.5);
    expectEndShown("turned back");
    screen->issueComposer()->discardIssue();
}

// The bubble of a too-short description lies below the bar, so that a tap on Cancel reaches it.
TEST_F(QRNReportIssueScreen, TheTooShortBubbleLeavesTheBarFree) {
    ReportIssueScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(scene.host.tap(scene.labelled("Send")));
    auto bubble = scene.toast();
    ASSERT_TRUE(bubble);
    scene.host.advance(0.3);
    const auto& bar = screen->containerView()->navigationBar();
    // Converting to a null view gives window coordinates. The bar and the bubble have different
    // parents, so their own frames can't be compared directly.
    const gfx::Rect barOnScreen = bar->convertRectToView(bar->bounds(), nullptr);
    const gfx::Rect bubbleOnScreen = bubble->convertRectToView(bubble->bounds(), nullptr);
    EXPECT_GE(bubbleOnScreen.minY(), barOnScreen.maxY() - 0.5);
    scene.host.advance(3);
}

// The strip's and the editor's controls are found by the words a person reads on them.
TEST_F(QRNReportIssueScreen, TheControlsCarryTheLabelsAPersonReads) {
    ReportIssueScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    // Found right after opening, because the first screenshot already has its delete button.
    EXPECT_TRUE(scene.labelled("Delete Screenshot"));
    ASSERT_TRUE(scene.host.tap(screen->contentView()->screenshotList()->screenshotViews()[0]));
    scene.host.advance(3);
    auto editor = screen->sketchController();
    ASSERT_TRUE(editor);
    for (const char* label : {"Pencil", "Spray", "Clear"}) EXPECT_TRUE(scene.labelled(label)) << label;
    ASSERT_TRUE(scene.host.tap(scene.labelled("Spray")));
    // The button found by its label is the same one the view calls sprayButton(), as its selection
    // shows.
    EXPECT_TRUE(editor->editScreenshotView()->sprayButton()->isSelected());
    ASSERT_TRUE(scene.host.tap(scene.labelled("Cancel Sketch Button")));
    scene.host.advance(0.5);
    screen->issueComposer()->discardIssue();
}

TEST_F(QRNReportIssueScreen, AnUnknownScreenshotIdIsNotFoundAndSkipsTheZoomBack) {
    ReportIssueScene scene;
    auto screen = scene.open();
    ASSERT_TRUE(screen);
    auto composer = screen->issueComposer();
    // The result is an optional index. Position 0 counts as found, so callers have to test for a
    // value and not for zero.
    EXPECT_EQ(screen->attachmentIndexForScreenshotId(*composer->attachments()[0]->screenshotId()), 0u);
    EXPECT_FALSE(screen->attachmentIndexForScreenshotId("no-such-id"));

    // The edited screenshot goes from the composer while the editor is open.
    scene.host.advance(1);
    ASSERT_TRUE(scene.host.tap(screen->contentView()->screenshotList()->screenshotViews()[0]));
    scene.host.advance(1);
    ASSERT_TRUE(screen->sketchController());
    // Removed directly on the composer, so the editor is left with an id that no longer has an
    // attachment.
    composer->removeAttachment(composer->attachments()[0]);
    EXPECT_FALSE(screen->attachmentIndexForScreenshotId(screen->sketchController()->screenshotId)) << "an empty list";
    // Cancel would normally zoom back to the thumbnail. Without an index there is no place to zoom
    // to, so the editor has to close directly and give the touches back.
    ASSERT_TRUE(scene.host.tap(scene.labelled("Cancel Sketch Button")));
    scene.host.advance(0.3);
    EXPECT_FALSE(screen->sketchController());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled()) << "no zoom left the screen untouchable";
    EXPECT_FALSE(scene.labelled("Sketching Screenshot View")) << "nothing zooms";
}

TEST_F(QRNReportIssueScreen, TheTestingServiceLineNamesTheCycleOrSaysThereIsNone) {
    ReportIssueScene scene;
    struct Case {
        const char* name;
        std::shared_ptr<QRNTestCycle> cycle;
        const char* line;
    };
    const Case cases[] = {
        // The edition's table gives the no-cycle key this text.
        {"no cycle", nullptr, "Tap thumbnail to edit the screenshot"},
        {"a cycle without a name", QRNTestCycle::testCycleWithName(std::nullopt, base::Value(7)),
         "Tap thumbnail to edit the screenshot"},
        {"a named cycle", QRNTestCycle::testCycleWithName("Smoke", base::Value(8)), "Test cycle: Smoke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new composer for each case, so the cycle of one can't show up in the next.
        auto composer = std::make_shared<QRNBugIssueComposer>();
        composer->setSelectedTestCycle(c.cycle);
        auto screen = std::make_shared<QRNRovikReportIssueViewController>();
        // The composer is set before contentView() is asked for, since the line checked below
        // depends on the composer's cycle.
        screen->setIssueComposer(composer);
        auto view = screen->contentView();
        ASSERT_TRUE(view);
        // A cycle without a name counts as no cycle, so the line never shows an empty name after
        // "Test cycle:".
        EXPECT_EQ(view->testCycleText(), c.line);
        EXPECT_EQ(view->infoText(), "The problem will be reported to W2R.\nThis report will also include device logs.");
    }
    // The plain screen has neither the cycle line nor the sentence about where the problem is
    // reported.
    auto plain = std::make_shared<QRNReportIssueViewController>();
    plain->setIssueComposer(std::make_shared<QRNBugIssueComposer>());
    EXPECT_EQ(plain->contentView()->testCycleText(), "");
    EXPECT_EQ(plain->contentView()->infoText(), "This report will also include device logs.");
}

// Nothing is compared with stored pictures. The test fails only when a screen doesn't open or a
// touch isn't taken, and the saved images are for looking at.
TEST_F(QRNReportIssueScreen, ReportAndSketchScreensRenderedOnPhonesAndPads) {
    struct Shot {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        bool landscape;
    };
    const Shot shots[] = {
        {"phone-portrait", sys::UserInterfaceIdiom::Phone, false},
        {"phone-landscape", sys::UserInterfaceIdiom::Phone, true},
        {"pad-portrait", sys::UserInterfaceIdiom::Pad, false},
        {"pad-landscape", sys::UserInterfaceIdiom::Pad, true},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        ReportIssueScene scene(shot.idiom, shot.landscape);
        auto screen = scene.open();
        ASSERT_TRUE(screen);
        // Set on the view and not typed, so no tap on the field is needed before the picture is
        // taken.
        screen->contentView()->setDescriptionText("The partition list stays empty after a refresh.");
        scene.host.advance(1);
        qrntest::saveScreenSnapshot(std::string("report-issue-") + shot.name);
        ASSERT_TRUE(scene.host.tap(screen->contentView()->screenshotList()->screenshotViews()[0]));
        scene.host.advance(1.2);
        auto editor = screen->sketchController();
        ASSERT_TRUE(editor);
        const gfx::Size size = ui::Screen::mainScreen()->bounds().size;
        // The strokes are given as shares of the screen, so they fit every device and orientation.
        // On 320 by 568 the first one runs from (64, 170.4) to (256, 198.8).
        ASSERT_TRUE(scene.host.drag({size.width * 0.2, size.height * 0.3}, {size.width * 0.8, size.height * 0.35}));
        ASSERT_TRUE(scene.host.tap(editor->editScreenshotView()->sprayButton()));
        ASSERT_TRUE(scene.host.drag({size.width * 0.2, size.height * 0.6}, {size.width * 0.8, size.height * 0.6}));
        // Saved with the editor still open and the sketch not confirmed, so the tools are in the
        // picture.
        qrntest::saveScreenSnapshot(std::string("report-sketch-") + shot.name);
        screen->issueComposer()->discardIssue();
    }
}

}  // namespace
