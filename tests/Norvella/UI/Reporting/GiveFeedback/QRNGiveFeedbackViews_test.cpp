// The give-feedback views on their own: the rating a touch gives, the stars' accessibility, the
// description's input prompt, the thumbnail's size, the edition's and the base theme's layouts on
// a phone and a pad both ways, and the full-screen preview's placement of the screenshot.

#include "Norvella/UI/Presentation/QRNBaseTheme.h"
#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNDescriptionContainerView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludeScreenShotRowView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludedScreenShotImageView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingRowView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNZEVGiveFeedbackViewLayout.h"
#include "Norvella/UI/Reporting/ScreenshotPreview/QRNScreenShotFullScreenView.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Switch.h"
#include "Platform/UIKit/TextView.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/SnapshotSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace qrn;

// A headless device with the edition's theme and strings.
class GiveFeedbackViewsScene {
public:
    // Sets up what the views need in a fixed order: the injector before the theme, since the
    // theme's images are looked up through it. Members are initialised before this body runs, so
    // `previous` has already captured the old injector when the new one takes its place.
    explicit GiveFeedbackViewsScene(sys::UserInterfaceIdiom idiom = sys::UserInterfaceIdiom::Phone)
        : host(qrntest::headlessDevice(idiom, false)) {
        // The theme's images come through the default injector's image factory.
        di::setDefaultInjector(di::createInjector(std::make_shared<QRNDefaultModule>()));
        QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>());
        base::FileManager::defaultManager()->createDirectoryAtPath(QRNImageFactory().imagesFolderPath());
    }
    ~GiveFeedbackViewsScene() {
        // Undoes the constructor in reverse order, theme first, then injector. The theme ends as
        // null, not as whatever was current before, while the injector goes back to the one found
        // at the start. The body runs before the members are destroyed, so the host and the
        // strings are still alive here.
        QRNThemeManager::setCurrentTheme(nullptr);
        di::setDefaultInjector(previous);
    }

    // Must stay a member with an initialiser: reading it later, in the constructor's body, could
    // pick up the scene's own injector and leave it installed for the next test.
    std::shared_ptr<di::Injector> previous = di::defaultInjector();
    qrntest::EditionStrings strings;
    host::HeadlessHost host;
};

// Fractions of a point are cut off by the casts. Callers pass a null image for a size of zero
// instead of asking for an empty one.
gfx::ImagePtr giveFeedbackTestImage(double width, double height) {
    return imagetest::solid(static_cast<int>(width), static_cast<int>(height), gfx::Color::rgb(0x3377CC));
}

class QRNGiveFeedbackViews : public testsupport::TempHomeTest {};

// The mapping is a static function of position, width and scale, so this test needs no scene and
// no view.
TEST_F(QRNGiveFeedbackViews, ATouchGivesTheStarsUpToItAndNeverLeavesTheScale) {
    struct Case {
        const char* name;
        double x, width;
        unsigned expected;
    };
    // NaN compares false with every number, so a check for "below zero" or "beyond the width" lets
    // it through. It needs an answer of its own before any conversion to unsigned.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each star owns a fifth of the width and the result rounds up. With 191 a fifth is 38.2: a
    // touch at 38.2 gives 1, one at 38.3 gives 2, and 95.5 is 2.5 fifths and so gives 3. Position
    // 0 itself gives 0. The 1e300 row needs the limit applied before the conversion, because
    // converting a double that is out of range to unsigned is undefined in C++.
    const Case cases[] = {
        {"left of the view", -30, 191, 0},
        {"exactly at the left edge", 0, 191, 0},
        {"just inside", 0.1, 191, 1},
        {"end of the first fifth", 38.2, 191, 1},
        {"into the second fifth", 38.3, 191, 2},
        {"middle of the third star", 95.5, 191, 3},
        {"right edge", 191, 191, 5},
        {"dragged beyond the right edge", 500, 191, 5},
        {"far beyond (no overflow)", 1e300, 191, 5},
        {"a view without width", 20, 0, 0},
        {"a view of negative width", 20, -10, 0},
        {"no location", nan, 191, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QRNRatingView::ratingForLocation(c.x, c.width, 5), c.expected);
    }
}

TEST_F(QRNGiveFeedbackViews, TheStarsFollowTheRatingAndTheAccessibilityAdjustments) {
    GiveFeedbackViewsScene scene;
    auto row = QRNRatingRowView::make();
    auto stars = row->ratingView();
    EXPECT_EQ(stars->accessibilityLabel(), "Rate App View");
    EXPECT_TRUE(stars->isAccessibilityElement());
    EXPECT_EQ(stars->ratingScale(), 5u);
    EXPECT_EQ(stars->rating(), 0u);
    ASSERT_TRUE(stars->ratedImage() && stars->unRatedImage());
    EXPECT_EQ(stars->ratedImage()->size(), gfx::Size(35, 35));
    // The sum comes to 191, which is also five stars of 35 with four gaps of 4 between them (175 +
    // 16). The height of 39 leaves 2 points above and below a star, hence the y of 2 in the frames
    // below.
    EXPECT_EQ(stars->sizeThatFits({}), gfx::Size(5 * 35 + 4 * 5 - 4, 39));

    // The view gets exactly its fitting size, so the stars sit 39 apart (35 plus the gap of 4) and
    // the last one ends at 156 + 35 = 191, the right edge.
    stars->setFrame({{0, 0}, stars->sizeThatFits({})});
    stars->layoutIfNeeded();
    EXPECT_EQ(stars->ratingImageViews()[0]->frame(), gfx::Rect(0, 2, 35, 35));
    EXPECT_EQ(stars->ratingImageViews()[4]->frame(), gfx::Rect(4 * 39, 2, 35, 35));

    int changes = 0;
    // The counter is captured by reference and counts value-changed events only, so it shows both
    // that the touch reported a change and that it did so once.
    stars->addTarget(
        nullptr, [&changes](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
    // With a width of 191 a fifth is 38.2, and 100 / 38.2 is about 2.6, which rounds up to 3.
    stars->updateRatingForPoint({100, 10});
    EXPECT_EQ(stars->rating(), 3u);
    EXPECT_EQ(changes, 1) << "a touch sends value-changed";
    // Compares the image handles, not pixels: a star shows the very object that `ratedImage` or
    // `unRatedImage` returns. With a rating of 3, indexes 0 to 2 are rated and 3 and 4 are not.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(stars->ratingImageViews()[i]->image(), i < 3 ? stars->ratedImage() : stars->unRatedImage()) << i;
    // The spoken value keeps the singular "star" for every number, as the loop below also expects
    // for 0 and 5.
    EXPECT_EQ(stars->accessibilityValue(), "3 star");

    struct Step {
        unsigned from;
        bool increment;
        unsigned to;
    };
    // Covers both ends of the scale. Up from 5 stays at 5 and down from 0 stays at 0; since the
    // rating is unsigned, a plain subtraction at 0 would wrap round to a huge number.
    for (const Step s : {Step{5, true, 5}, Step{4, true, 5}, Step{0, false, 0}, Step{1, false, 0}}) {
        stars->setRating(s.from);
        if (s.increment)
            stars->accessibilityIncrement();
        else
            stars->accessibilityDecrement();
        EXPECT_EQ(stars->rating(), s.to) << s.from << (s.increment ? " +" : " -");
        EXPECT_EQ(stars->accessibilityValue(), std::to_string(s.to) + " star");
    }
    // The setter limits its input as well, so a rating from code obeys the same bound as a touch.
    stars->setRating(9);
    EXPECT_EQ(stars->rating(), 5u) << "never beyond the scale";
}

TEST_F(QRNGiveFeedbackViews, ThePromptShowsOverAnEmptyDescriptionAndIsNeverItsText) {
    GiveFeedbackViewsScene scene;
    auto container = QRNDescriptionContainerView::make();
    auto text = container->descriptionTextView();
    EXPECT_EQ(text->accessibilityLabel(), "Problem Description");
    EXPECT_EQ(text->accessibilityHint(), "You must write at least 10 characters");
    // The prompt lives in the text view's own text and is told apart by this colour and by
    // `inputPromptVisible`. Code that wants the user's words therefore has to ask the container's
    // `descriptionText`, not the text view.
    const gfx::Color prompt = gfx::Color::rgb(0xC9C9CA);

    container->setDescriptionText("");
    EXPECT_TRUE(container->inputPromptVisible());
    EXPECT_EQ(text->text(), "Enter feedback here");
    // The tolerance is smaller than one step of an 8-bit channel (1/255, about 0.004), so a
    // neighbouring colour would not pass.
    EXPECT_TRUE(imagetest::near(text->textColor(), prompt, 0.002));
    // The text view holds "Enter feedback here" at this moment, yet the container answers with an
    // empty description. Without that distinction the prompt could be sent as if the user had
    // written it.
    EXPECT_EQ(container->descriptionText(), "");

    container->setDescriptionActive(true);
    EXPECT_FALSE(container->inputPromptVisible());
    EXPECT_EQ(text->text(), "") << "entering clears the prompt";
    EXPECT_EQ(text->textColor(), gfx::Color::blackColor());
    container->setDescriptionActive(false);
    EXPECT_TRUE(container->inputPromptVisible()) << "leaving with nothing typed restores it";

    container->setDescriptionActive(true);
    // Typed after entering, when the prompt has already been cleared, so the text view holds these
    // words alone.
    text->insertText("Some words");
    container->setDescriptionActive(false);
    EXPECT_FALSE(container->inputPromptVisible());
    EXPECT_EQ(container->descriptionText(), "Some words");
    container->setDescriptionActive(true);
    EXPECT_EQ(text->text(), "Some words") << "entering an own text keeps it";

    // The description is still active from the step above, and no text at all is treated like the
    // empty one: the prompt comes up regardless.
    container->setDescriptionText(std::nullopt);
    EXPECT_TRUE(container->inputPromptVisible());
    // Replaces the prompt directly, without entering the field first, so the setter itself has to
    // bring the text colour back to black.
    container->setDescriptionText("Given");
    EXPECT_EQ(container->descriptionText(), "Given");
    EXPECT_EQ(text->textColor(), gfx::Color::blackColor());

    container->setFrame({0, 0, 300, 200});
    container->layoutIfNeeded();
    // An inset of 6 on each side: 300 - 12 = 288 and 200 - 12 = 188.
    EXPECT_EQ(text->frame(), gfx::Rect(6, 6, 288, 188));
}

TEST_F(QRNGiveFeedbackViews, TheThumbnailFillsTheRowsHeightUpToHalfItsInnerWidth) {
    GiveFeedbackViewsScene scene;
    const double sw = QRNViewFactory::separatorWidth();
    auto row = QRNIncludeScreenShotRowView::make();
    EXPECT_EQ(row->includeScreenShotSwitch()->accessibilityLabel(), "Include or exclude screenshot");
    EXPECT_EQ(row->includedScreenShotImageView()->accessibilityLabel(), "Included Screenshot View");
    EXPECT_EQ(row->includedScreenShotImageView()->accessibilityHint(), "Tap here to show it on full screen.");
    // From top to bottom: the switch of 31 with 13 above and below (57 together), the separator
    // line, then a thumbnail area of 73 with 18 above and below. That is 166 plus the line, the
    // height the layout tests further down use for this row.
    const double height = 13 + 31 + 13 + sw + 18 + 73 + 18;
    EXPECT_EQ(row->sizeThatFits({320, 0}), gfx::Size(320, height));

    // The thumbnail keeps the image's proportions within two limits: 73 high, and half of the
    // row's width less two insets of 18. For a row of 320 that is (320 - 36) / 2 = 142.
    struct Case {
        const char* name;
        double rowWidth;
        gfx::Size image;
        gfx::Size thumbnail;
    };
    // The available height is 73 (the row's height less the line's bottom and twice the inset).
    const Case cases[] = {
        {"a phone's portrait screenshot", 320, {320, 568}, {41, 73}},
        {"a pad's landscape screenshot", 320, {1024, 768}, {97, 73}},
        {"a very wide image: half the inner width", 320, {2000, 100}, {142, 7}},
        {"a narrow row", 100, {1024, 768}, {32, 24}},
        {"no image", 320, {0, 0}, {0, 0}},
    };
    // Worked through: 1024 x 768 at 73 high is 97.3 wide, giving 97. 2000 x 100 would be far too
    // wide, so it gets 142 and a height of 7.1, giving 7. In the row of 100 the limit is 64 / 2 =
    // 32, and 32 x 0.75 gives 24. The same row serves all cases, so "no image" also shows that the
    // earlier size does not linger.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        row->includedScreenShotImageView()->setImage(
            c.image.width > 0 ? giveFeedbackTestImage(c.image.width, c.image.height) : nullptr);
        row->setFrame({0, 0, c.rowWidth, height});
        row->layoutIfNeeded();
        EXPECT_EQ(row->calculateScreenshotSize(), c.thumbnail);
        // The top is the switch area of 57, the line and an inset of 18. The thumbnail stays at
        // the left inset whatever its size.
        EXPECT_EQ(row->includedScreenShotImageView()->frame(),
                  gfx::Rect(18, 57 + sw + 18, c.thumbnail.width, c.thumbnail.height));
        EXPECT_EQ(row->horizontalSeparatorView()->frame(), gfx::Rect(0, 57, c.rowWidth, sw));
        // The switch, 51 wide, hangs on the right inset and so moves with the row's width: x is
        // 251 in a row of 320 and 31 in one of 100.
        EXPECT_EQ(row->includeScreenShotSwitch()->frame(), gfx::Rect(c.rowWidth - 18 - 51, 13, 51, 31));
    }

    // A new image lays the row out again by itself.
    row->setFrame({0, 0, 320, height});
    // The frame is the one the last case left and the test calls no `setNeedsLayout`, so the new
    // thumbnail size depends on the image's change asking for a layout.
    row->includedScreenShotImageView()->setImage(giveFeedbackTestImage(320, 568));
    row->layoutIfNeeded();
    EXPECT_EQ(row->includedScreenShotImageView()->bounds().size, gfx::Size(41, 73));
    const auto description = row->descriptionLabel()->frame();
    EXPECT_EQ(description.origin.x, 18 + 41 + 18) << "right of the thumbnail";
    // Half a point of slack allows for a label origin that was rounded to a whole or half point.
    EXPECT_NEAR(description.midY(), row->includedScreenShotImageView()->frame().midY(), 0.5);
}

// What the edition's layout gives for one view size and keyboard.
struct GiveFeedbackLayoutCase {
    // Only used to name the case in a failure, through SCOPED_TRACE.
    const char* name;
    sys::UserInterfaceIdiom idiom;
    // `margin` is the height the keyboard takes from the bottom of the view; 0 means no keyboard.
    double width, height, margin;
    // Expected, with sw the separator width.
    double rowsTop;            // the rating row's top (wide) or the include row's top (tall)
    // The description starts at y 0 in every case, so its height is also the line where it ends.
    double descriptionHeight;  // as a function of the rows: given below per case
    // Tall: the rating row's top when the keyboard lifts it alone; unset, right above the include row.
    double ratingTop = -1;
};

TEST_F(QRNGiveFeedbackViews, TheEditionsLayoutPutsTheRowsAtTheBottomOnPhonesAndPadsBothWays) {
    // Written as a constant because the table is built before any scene exists. Each case then
    // asserts that the factory's separator width really is this value, so a different screen scale
    // stops the test instead of shifting every number.
    const double sw = 0.5;
    const double include = 166 + sw;
    const auto phone = sys::UserInterfaceIdiom::Phone;
    const auto pad = sys::UserInterfaceIdiom::Pad;
    // Tall: the include row at rowsTop, the line above it, the rating row (71 high) above that,
    // the first line above it, and the description up to there (or above the keyboard).
    // Wide: one 160-point band at rowsTop; the description ends at the first line above it.
    const GiveFeedbackLayoutCase cases[] = {
        {"phone tall", phone, 320, 500, 0, 500 - include, std::trunc(500 - include - sw - 71 - sw)},
        // The keyboard would cut the rating row: it sits on the keyboard, the include row stays under.
        {"phone tall, keyboard over the rating row's foot", phone, 320, 500, 200, 500 - include, 228, 300 - 71},
        {"phone tall, keyboard over the rating row's head", phone, 320, 523, 216, 523 - include, 235, 307 - 71},
        // The keyboard would cut the include row: both rows rise to sit on it, as on a pad.
        {"phone tall, keyboard over the include row", phone, 320, 500, 60, 440 - include,
         std::trunc(440 - include - sw - 71 - sw)},
        {"phone tall, keyboard over the description", phone, 320, 500, 300, 500 - include, 200},
        {"pad tall, rows rise with the keyboard", pad, 768, 955, 264, 955 - include - 264,
         std::trunc(955 - include - 264 - sw - 71 - sw)},
        {"pad tall", pad, 768, 955, 0, 955 - include, std::trunc(955 - include - sw - 71 - sw)},
        {"phone wide", phone, 568, 245, 0, 85, 85 - sw},
        {"phone wide, keyboard over the description", phone, 568, 245, 162, 85, 83},
        {"phone wide, keyboard cutting the band lifts it", phone, 568, 245, 40, 45, 45 - sw},
        {"pad wide", pad, 1024, 699, 0, 539, 539 - sw},
        {"pad wide, band above the keyboard", pad, 1024, 699, 352, std::trunc(699 - 160 - 352.0), 187 - sw},
        {"square takes the tall arrangement", phone, 400, 400, 0, 400 - include,
         std::trunc(400 - include - sw - 71 - sw)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, since the idiom belongs to the device and cannot be changed
        // on an existing one.
        GiveFeedbackViewsScene scene(c.idiom);
        ASSERT_EQ(QRNViewFactory::separatorWidth(), sw);
        // The layout is handed in directly, so the result does not depend on which layout the
        // current theme would choose.
        auto view = QRNGiveFeedbackView::make(std::make_shared<QRNZEVGiveFeedbackViewLayout>());
        view->setFrame({0, 0, c.width, c.height});
        // No `layoutIfNeeded` follows: the frames are read straight after this call, so setting
        // the margin has to place the rows by itself. It also has to come after the frame, which
        // the margin is measured against.
        view->setContainerBottomMargin(c.margin);
        // Strictly wider than high. The 400 x 400 case therefore takes the tall branch, as its
        // name says.
        const bool wide = c.width > c.height;
        auto rating = view->ratingRowView();
        auto includeRow = view->includeScreenShotRowView();
        if (wide) {
            EXPECT_NE(rating->style(), 0) << "the title above the stars";
            // The rating row's width is read back, not predicted, and the neighbours are checked
            // against it. Only its bounds are fixed, by the two checks at the end of this branch.
            const double rw = rating->frame().size.width;
            EXPECT_EQ(rating->frame(), gfx::Rect(0, c.rowsTop, rw, 160));
            // In the wide arrangement this view is an upright line, half a point wide, between the
            // two rows lying side by side. The other separator belongs to the tall arrangement,
            // where it is a lying line between stacked rows. The one not in use is made
            // transparent and stays in the view.
            EXPECT_EQ(view->horizontalSeparatorView()->frame(), gfx::Rect(rw, c.rowsTop, sw, 160));
            EXPECT_EQ(includeRow->frame(), gfx::Rect(rw + sw, c.rowsTop, c.width - rw - sw, 160));
            EXPECT_EQ(view->firstSeparatorView()->frame(), gfx::Rect(0, c.rowsTop - sw, c.width, sw));
            EXPECT_EQ(view->horizontalSeparatorView()->alpha(), 1);
            EXPECT_EQ(view->verticalSeparatorView()->alpha(), 0);
            // 191 is the fitting width of the five stars and 36 the two insets of 18, so the row
            // needs at least 227.
            EXPECT_GE(rw, 191 + 36) << "the stars and the insets fit";
            EXPECT_LT(rw, c.width / 2);
        } else {
            EXPECT_EQ(rating->style(), 0) << "the title beside the stars";
            EXPECT_EQ(includeRow->frame(), gfx::Rect(0, c.rowsTop, c.width, include));
            EXPECT_EQ(view->verticalSeparatorView()->frame(), gfx::Rect(0, c.rowsTop - sw, c.width, sw));
            // A case without its own rating top expects the row directly above the include row's
            // line: for "phone tall" 333.5 - 0.5 - 71 = 262. The default of -1 can mark this
            // because no expected top in the table is negative.
            const double ratingTop = c.ratingTop >= 0 ? c.ratingTop : c.rowsTop - sw - 71;
            EXPECT_EQ(rating->frame(), gfx::Rect(0, ratingTop, c.width, 71));
            EXPECT_EQ(view->firstSeparatorView()->frame(), gfx::Rect(0, ratingTop - sw, c.width, sw));
            EXPECT_EQ(view->horizontalSeparatorView()->alpha(), 0);
            EXPECT_EQ(view->verticalSeparatorView()->alpha(), 1);
            const auto stars = rating->ratingView()->frame();
            EXPECT_EQ(stars.maxX(), c.width - 18) << "the stars at the right inset";
            EXPECT_LT(rating->titleLabel()->frame().maxX(), stars.origin.x) << "the title clear of the stars";
        }
        // Holds for both arrangements: the description takes the full width from the top and gives
        // way in height alone.
        EXPECT_EQ(view->descriptionContainerView()->frame(), gfx::Rect(0, 0, c.width, c.descriptionHeight));
    }
}

TEST_F(QRNGiveFeedbackViews, TheBaseThemesLayoutSlidesTheRowsUpOnlyForTheKeyboard) {
    GiveFeedbackViewsScene scene;
    const double sw = QRNViewFactory::separatorWidth();
    // The base theme answers this layout (its stars come from the edition).
    auto layout = QRNBaseTheme().layoutForGiveFeedbackView();
    // `typeid` compares the exact dynamic type, so a layout derived from this class would not
    // pass, as it would with a dynamic cast.
    ASSERT_EQ(typeid(*layout), typeid(QRNGiveFeedbackViewLayout));
    auto view = QRNGiveFeedbackView::make(layout);
    struct Case {
        const char* name;
        double width, height, keyboard;
        double ratingTop;
    };
    // The style goes first because the row's height depends on it, and everything below is
    // computed from that height.
    view->ratingRowView()->setStyle(1);
    const double ratingHeight = view->ratingRowView()->sizeThatFits({320, 500}).height;
    // 39 + 32 is 71, the height of the row with the title beside the stars, so a title above them
    // must make it higher.
    EXPECT_GT(ratingHeight, 39 + 32) << "the title above the stars";
    const double rows = ratingHeight + 166 + sw;
    // The description keeps at least 100 points above the keyboard. When the rows leave that much
    // they stay at the top. With a keyboard of 300 only 200 points are visible, so the rating
    // row's top becomes 100 less the height of both rows, a negative number: the rows slide partly
    // out of the view and the description still gets 200 - 100 = 100.
    const Case cases[] = {
        {"no keyboard: on top", 320, 500, 0, 0},
        {"a keyboard that leaves 100 points", 320, 500, 500 - rows - 100, 0},
        {"a keyboard over the description", 320, 500, 300, 500 - 300 - rows - 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setFrame({0, 0, c.width, c.height});
        view->makeSpaceForKeyboardWithHeight(c.keyboard);
        view->layoutIfNeeded();
        EXPECT_EQ(view->ratingRowView()->frame(), gfx::Rect(0, c.ratingTop, c.width, ratingHeight));
        EXPECT_EQ(view->includeScreenShotRowView()->frame(),
                  gfx::Rect(0, c.ratingTop + ratingHeight, c.width, 166 + sw));
        // The lower edge of both rows, where the description begins. It runs from there down to
        // the keyboard's top, or to the view's bottom when there is none.
        const double below = c.ratingTop + rows;
        EXPECT_EQ(view->descriptionContainerView()->frame(),
                  gfx::Rect(0, below, c.width, c.height - c.keyboard - below));
    }

    view->setFrame({0, 0, 568, 300});
    // The view is reused from the last case, so the keyboard's space has to be given back before
    // the wide arrangement is measured.
    view->makeSpaceForKeyboardWithHeight(0);
    view->layoutIfNeeded();
    // Read back, not predicted. The include row is then expected to fill the rest of the left half
    // below it, with 568 split into two halves of 284.
    const double wideRating = view->ratingRowView()->frame().size.height;
    EXPECT_EQ(view->ratingRowView()->frame(), gfx::Rect(0, 0, 284, wideRating));
    EXPECT_EQ(view->includeScreenShotRowView()->frame(), gfx::Rect(0, wideRating, 284, 300 - wideRating));
    EXPECT_EQ(view->descriptionContainerView()->frame(), gfx::Rect(284, 0, 284, 300)) << "the right half";
}

TEST_F(QRNGiveFeedbackViews, ThePreviewFitsTheScreenshotAndCentresIt) {
    GiveFeedbackViewsScene scene;
    struct Case {
        const char* name;
        gfx::Size screen, image;
        gfx::Rect expected;
    };
    // The smaller of the two scale factors wins. 1024 x 768 on 320 x 568 is scaled by 0.3125 to
    // 320 x 240, and (568 - 240) / 2 = 164. The portrait image becomes 180.3 wide, shown as 180,
    // but the leftover comes from the unrounded width: 387.7 is cut to 387 and its half to 193,
    // where the rounded width would give 194.
    const Case cases[] = {
        {"landscape image on a portrait screen", {320, 568}, {1024, 768}, {0, 164, 320, 240}},
        {"portrait image on a landscape screen", {568, 320}, {320, 568}, {193, 0, 180, 320}},
        // The factor in single precision makes the height a hair above 320: 247 left, halved.
        {"square image on a portrait screen", {320, 568}, {100, 100}, {0, 123, 320, 320}},
        {"a half-point height rounds up, the leftover halves down", {321, 568}, {1000, 500}, {0, 203, 321, 161}},
        {"no image", {320, 568}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is given at construction, so each case makes its own preview. A null image is
        // allowed and leaves an empty frame at the origin.
        auto preview = QRNScreenShotFullScreenView::make(
            c.image.width > 0 ? giveFeedbackTestImage(c.image.width, c.image.height) : nullptr);
        preview->setFrame({{0, 0}, c.screen});
        preview->layoutIfNeeded();
        EXPECT_EQ(preview->screenShotImageView()->frame(), c.expected);
        // The backdrop covers the whole screen whatever the image's size, including when there is
        // no image.
        EXPECT_EQ(preview->backgroundView()->frame(), gfx::Rect({0, 0}, c.screen));
        EXPECT_EQ(preview->backgroundView()->alpha(), 0) << "the backdrop starts transparent";
        EXPECT_EQ(preview->accessibilityLabel(), "Full Screen Screenshot View");
    }
}

}  // namespace
