// The tutorial's page frame and shake page on their own: the portrait and landscape arrangements,
// the phone frame around the miniature (also with pictures too narrow for it), annotations pinned
// to labelled controls of a small test screen before and after a rotation and kept inside the
// page, the shake page's layouts, and the shake loop on the virtual clock.

#include "Norvella/UI/Reporting/Tutorial/QRNAnimationChain.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageLayout.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageShakeAnimation.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageView.h"
#include "Platform/UIKit/PageControl.h"
#include "tests/Norvella/UI/Reporting/Tutorial/TutorialTestSupport.h"
#include "tests/support/TempHome.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialAnnotationsDataSource.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageAnnotation.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageViewLayout.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/Graphics/Context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace qrn;
using namespace tutorialtest;

// Lays out the tutorial's page views at chosen sizes and compares the resulting frames with
// numbers worked out in the tests. A small screen with two labelled views serves as the miniature,
// so that a note's place can be checked against a point converted from a known control. Frames are
// read after setFrame and layoutIfNeeded, and notes need layoutAnnotations after that, because
// their pins follow the laid-out miniature. The shake loop and the animation chain are stepped on
// the headless host's clock. The closing test instead opens the whole tutorial in a TutorialScene
// on the gallery's devices, in both orientations.
gfx::ImagePtr tutorialPagesPicture(double width, double height) {
    return gfx::Context::makeBitmap({width, height}, 1, false)->makeImage();
}

// A screen with two labelled controls at known places.
class AnnotatedTestScreen : public ui::ViewController {
public:
    // The controls are placed in the screen's own unscaled coordinates; the page then shrinks the
    // whole view, so a test has to convert their points before comparing them with anything on the
    // page.
    void loadView() override {
        auto view = std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds());
        view->setBackgroundColor(gfx::Color::whiteColor());
        button = std::make_shared<ui::View>(gfx::Rect{20, 40, 100, 50});
        button->setAccessibilityLabel("Test Button");
        field = std::make_shared<ui::View>(gfx::Rect{10, 200, 300, 100});
        field->setAccessibilityLabel("Test Field");
        view->addSubview(button);
        view->addSubview(field);
        setView(view);
    }
    // Null until loadView has run, so a test must have the page build its view before it reads
    // them.
    ui::ViewPtr button, field;
};

// Puts together by hand what injection would otherwise supply, which is why awakeFromInjection is
// called here. The layout and the child are set before a caller asks for tutorialPageView.
std::shared_ptr<QRNTutorialPageViewController> annotatedTestPage(std::shared_ptr<AnnotatedTestScreen> screen) {
    auto page = std::make_shared<QRNTutorialPageViewController>();
    auto layout = std::make_shared<QRNTutorialPageViewLayout>();
    layout->awakeFromInjection();
    page->viewLayout = layout;
    page->childViewController = screen;
    return page;
}

// The first pair is a unit point on the note, the second a unit point on the labelled control.
// Values above 1 lie outside the control: 1.2 on the button, 100 wide, is x 120, that is 20 points
// past its right edge.
base::Value annotationEntry(const char* label, double ax, double ay, double vx, double vy) {
    return base::Value{{"imageName", "tutorialFeedbackRatingAnnotation"},
                       {"anchorPoint", {{"x", ax}, {"y", ay}}},
                       {"annotatedView", label},
                       {"annotatedViewAnchorPoint", {{"x", vx}, {"y", vy}}}};
}

class QRNTutorialPagesTest : public testsupport::TempHomeTest {
protected:
    // The theme is shared by the whole process, so TearDown clears it again and the next test does
    // not inherit it.
    void SetUp() override { QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>()); }
    void TearDown() override { QRNThemeManager::setCurrentTheme(nullptr); }
    host::HeadlessHost host;
};

TEST_F(QRNTutorialPagesTest, TheMiniatureAndItsFrameFollowTheOrientation) {
    struct Case {
        const char* name;
        gfx::Size page;
        // The height is 16/9 of the width, rounded: 320 gives 568.9 and so 569, 400 gives 711, 768
        // gives 1365. Sideways the shorter side is the width, so 568 x 320 has the same box as 320
        // x 568.
        gfx::Size centerBox;  // the unscaled box: the page's width (its height sideways), the frame's screen shape
        bool beside;          // the caption right of the picture
    } cases[] = {
        {"portrait", {320, 568}, {320, 569}, false},       {"square is portrait", {400, 400}, {400, 711}, false},
        {"landscape", {568, 320}, {320, 569}, true},       {"pad portrait", {768, 1024}, {768, 1365}, false},
        {"pad landscape", {1024, 768}, {768, 1365}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<AnnotatedTestScreen>();
        auto page = annotatedTestPage(screen);
        auto view = page->tutorialPageView();
        view->titleLabel()->setText("Found a bug? Let us know");
        view->setFrame({{0, 0}, c.page});
        view->layoutIfNeeded();
        auto center = view->centerView();
        ASSERT_EQ(center, screen->view());
        EXPECT_EQ(center->bounds().size, c.centerBox);
        // The frame includes the scaling and the bounds do not, so the frame's width over the
        // box's width is the scale in use. With the limit of 0.7, a box 320 wide is shown at most
        // 224 wide.
        gfx::Rect visible = center->frame();
        EXPECT_LE(visible.size.width / c.centerBox.width, 0.7 + 1e-9)
            << "never larger than the page controller's scale";
        EXPECT_NEAR(visible.size.width / visible.size.height, c.centerBox.width / c.centerBox.height, 1e-6)
            << "not distorted";
        // The frame's screen area starts on the miniature's top-left corner, is as wide and as high.
        gfx::Rect frame = view->decorationView()->frame();
        // The frame picture is 231 wide, of which 51 are side borders, leaving 180 for the screen.
        // A miniature 180 wide gives a ratio of 1; one 90 wide gives 0.5, a left border of 13.5
        // and a top border of 49.
        double ratio = visible.size.width / (231 - 51);
        EXPECT_NEAR(frame.origin.x + 27 * ratio, visible.origin.x, 1.0);
        EXPECT_NEAR(frame.origin.y + 98 * ratio, visible.origin.y, 1.0);
        EXPECT_NEAR(frame.size.width, 231 * ratio, 1.0);
        EXPECT_NEAR(frame.maxY() - 95 * ratio, visible.maxY(), 1.0);
        // Between the caption and the page dots.
        gfx::Rect title = view->titleLabel()->frame();
        EXPECT_FALSE(frame.intersects(title));
        if (c.beside)
            EXPECT_LE(frame.maxX(), title.minX());
        else
            EXPECT_GE(frame.minY(), title.maxY());
        EXPECT_GE(frame.minY(), 0);
        EXPECT_GE(frame.minX(), 0);
        EXPECT_LE(frame.maxX(), c.page.width);
        // The lowest 60 points are kept free for the dots: on a page 568 high the frame has to end
        // at 508 or above.
        EXPECT_LE(frame.maxY(), c.page.height - 60);
        // Back to front: caption, miniature, frame.
        const auto& subviews = view->subviews();
        ASSERT_GE(subviews.size(), 3u);
        // The order matters for drawing: the frame comes after the miniature, so its borders lie
        // over the miniature's edges. The fixed indices hold because this test adds no notes.
        EXPECT_EQ(subviews[0], view->titleLabel());
        EXPECT_EQ(subviews[1], center);
        EXPECT_EQ(subviews[2], view->decorationView());
    }
}

TEST_F(QRNTutorialPagesTest, TheCaptionSitsAboveInPortraitAndBesideInLandscape) {
    auto page = annotatedTestPage(std::make_shared<AnnotatedTestScreen>());
    auto view = page->tutorialPageView();
    view->titleLabel()->setText("Provide insightful feedback for developers");
    view->setFrame({0, 0, 320, 568});
    view->layoutIfNeeded();
    auto title = view->titleLabel()->frame();
    EXPECT_EQ(title.origin.y, 85);
    EXPECT_LE(title.size.width, 320 - 32);
    EXPECT_NEAR(title.origin.x + title.size.width / 2, 160, 0.5);

    // The same view is resized and not built anew, so this also checks that constraints from the
    // portrait arrangement do not linger in the landscape one.
    view->setFrame({0, 0, 568, 320});
    view->layoutIfNeeded();
    title = view->titleLabel()->frame();
    // Of the 568 points the miniature's strip takes 320 and the right margin 28, which leaves 220
    // for the caption. Its right edge therefore ends at 540.
    EXPECT_LE(title.size.width, 568 - 320 - 28) << "confined to the strip beside the miniature";
    EXPECT_NEAR(title.origin.x + title.size.width, 568 - 28, 0.5);
    EXPECT_NEAR(title.origin.y + title.size.height / 2, 160, 0.5);
}

TEST_F(QRNTutorialPagesTest, AFramePictureNoWiderThanItsBordersGivesNoFrame) {
    // The side borders take 51 points, so the width left for the screen is zero or negative up to
    // 51 and is 1 at 52. As the frame's scale divides by that width, 51 is the exact limit to
    // test, and 52 has to give a large but finite frame.
    for (double width : {0.0, 40.0, 51.0, 52.0}) {
        SCOPED_TRACE(width);
        auto page = annotatedTestPage(std::make_shared<AnnotatedTestScreen>());
        auto view = page->tutorialPageView();
        // Width 0 stands for no picture at all, as a bitmap without width would not be a useful
        // case.
        view->decorationView()->setImage(width > 0 ? tutorialPagesPicture(width, 100) : nullptr);
        view->setFrame({0, 0, 320, 568});
        view->layoutIfNeeded();
        gfx::Size size = view->decorationView()->frame().size;
        if (width <= 51) {
            EXPECT_EQ(size, gfx::Size(0, 0));
        } else {
            EXPECT_GT(size.width, 0);
            EXPECT_TRUE(std::isfinite(view->decorationView()->frame().origin.x));
        }
    }
}

TEST_F(QRNTutorialPagesTest, TheSameCenterViewTwiceIsNotReAdded) {
    auto view = QRNTutorialPageView::makeWithLayout(nullptr);
    auto center = std::make_shared<ui::View>();
    view->setCenterView(center);
    // A marker added after the center view. If setting the same center view again took it out and
    // put it back, the marker would no longer be where it was among the subviews.
    auto other = std::make_shared<ui::View>();
    view->addSubview(other);
    view->setCenterView(center);
    EXPECT_EQ(view->subviews().back(), other) << "not moved below the frame again";
    // A layout given another kind of view keeps nothing and lays out nothing.
    QRNTutorialPageViewPortraitLayout layout;
    auto plain = std::make_shared<ui::View>();
    layout.configureView(*plain);
    EXPECT_FALSE(layout.tutorialView());
}

TEST_F(QRNTutorialPagesTest, RelativeInsetsRoundHalvesAwayFromZero) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
    // On a side of 10 the products are 0.5, -0.5, 1.5 and 2.5, which become 1, -1, 2 and 3.
    // Rounding halves to even would give 0, 0, 2 and 2 instead.
    EXPECT_EQ(qrn_insetsForViewSizeFromRelativeInsets(*view, {0.05, -0.05, 0.15, 0.25}), gfx::EdgeInsets(1, -1, 2, 3));
}

TEST_F(QRNTutorialPagesTest, AnnotationsSitOnTheirLabelledControlsAlsoAfterARotation) {
    auto screen = std::make_shared<AnnotatedTestScreen>();
    auto page = annotatedTestPage(screen);
    QRNTutorialAnnotationsDataSource source;
    // The first note hangs by the middle of its left edge, the second by the middle of its top
    // edge, so the two pins differ in both directions.
    auto annotations = source.annotationsWithData(base::Value::array(
        {annotationEntry("Test Button", 0, 0.5, 1.2, 0.6), annotationEntry("Test Field", 0.5, 0, 0.52, 0.1)}));
    ASSERT_EQ(annotations.size(), 2u);
    page->addAnnotations(annotations);
    auto view = page->tutorialPageView();
    EXPECT_EQ(view->subviews().back(), annotations[1]->annotationView) << "on top, in order";
    // One page goes through the three sizes in turn, so a pin left over from the previous size
    // would show up as a wrong position.
    for (gfx::Size size : {gfx::Size{320, 568}, gfx::Size{568, 320}, gfx::Size{768, 1024}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        view->setFrame({{0, 0}, size});
        view->layoutIfNeeded();
        // Has to follow the layout pass: the pins are converted from the controls, whose place on
        // the page changes with the miniature's scale and origin.
        page->layoutAnnotations(annotations);
        struct Pin {
            ui::ViewPtr control;
            gfx::Point unit;
        } pins[] = {{screen->button, {1.2, 0.6}}, {screen->field, {0.52, 0.1}}};
        for (std::size_t i = 0; i < 2; ++i) {
            gfx::Size c = pins[i].control->frame().size;
            // The offset is rounded in the control's own coordinates before the conversion applies
            // the miniature's scale. The button, 100 x 50, gives (120, 30) and the field, 300 x
            // 100, gives (156, 10).
            gfx::Point expected = pins[i].control->convertPointToView(
                {std::round(c.width * pins[i].unit.x), std::round(c.height * pins[i].unit.y)}, view.get());
            auto annotationView = annotations[i]->annotationView;
            gfx::Rect frame = annotationView->frame();
            bool inside = frame.origin.x >= 0 && frame.origin.y >= 0 &&
                          frame.origin.x + frame.size.width <= size.width &&
                          frame.origin.y + frame.size.height <= size.height;
            EXPECT_TRUE(inside);
            // A note touching the left or right edge may have been pushed inside, which moves it
            // off its pin, so the exact position is compared just for notes clear of both edges.
            if (frame.origin.x > 0 && frame.origin.x + frame.size.width < size.width) {
                // A view's center is where its layer's anchor point lies, not the middle of its
                // frame, so this compares the note's pinned point with the point on the control.
                EXPECT_NEAR(annotationView->center().x, expected.x, 0.01) << i;
                EXPECT_NEAR(annotationView->center().y, expected.y, 0.01) << i;
            }
        }
    }
}

TEST_F(QRNTutorialPagesTest, AnAnnotationOverhangingAnySideIsBroughtInside) {
    // The page is 320 x 480. A note from 285 to 335 is 15 too far right and moves to 270; one
    // ending at 488 moves up by 8. A note wider than the page cannot fit, so its left edge wins:
    // it starts at 0 and still ends at 400. Sizes stay as they were.
    struct Case {
        const char* name;
        gfx::Rect before, after;
    } cases[] = {
        {"inside", {10, 10, 50, 20}, {10, 10, 50, 20}},
        {"right by 15", {285, 10, 50, 20}, {270, 10, 50, 20}},
        {"bottom by 8", {10, 468, 50, 20}, {10, 460, 50, 20}},
        {"left", {-12, 10, 50, 20}, {0, 10, 50, 20}},
        {"top", {10, -5, 50, 20}, {10, 0, 50, 20}},
        {"wider than the page", {-10, 10, 400, 20}, {0, 10, 400, 20}},
    };
    auto page = std::make_shared<QRNTutorialPageViewController>();
    page->view()->setFrame({0, 0, 320, 480});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto annotation = std::make_shared<ui::View>(c.before);
        page->view()->addSubview(annotation);
        page->moveOutboundingAnnotationView(*annotation);
        EXPECT_EQ(annotation->frame(), c.after);
    }
    // A control that is not there leaves the pin at the page's origin, brought inside.
    QRNTutorialAnnotationsDataSource source;
    auto lost = source.annotationsWithData(base::Value::array({annotationEntry("Nowhere", 0.5, 0.5, 1, 1)}));
    page->addAnnotations(lost);
    page->layoutAnnotations(lost);
    // Pinned by its middle to the origin, the note would hang out by half its size to the left and
    // at the top; bringing it inside moves both edges to 0.
    EXPECT_EQ(lost[0]->annotationView->frame().origin, gfx::Point(0, 0));
}

TEST_F(QRNTutorialPagesTest, TheAnnotationTableHasTwoEntriesPerReportKind) {
    QRNTutorialAnnotationsDataSource source;
    // A kind without an entry in the table gives an empty list and no failure; 1 is the bug report
    // and 2 the feedback.
    EXPECT_TRUE(source.annotationsForIssueType(0).empty());
    auto bug = source.annotationsForIssueType(1);
    auto feedback = source.annotationsForIssueType(2);
    ASSERT_EQ(bug.size(), 2u);
    ASSERT_EQ(feedback.size(), 2u);
    EXPECT_EQ(bug[0]->annotatedViewLabel, "Add Screenshot");
    EXPECT_EQ(bug[0]->annotatedViewAnchorPoint, gfx::Point(1.2, 0.6));
    EXPECT_EQ(bug[1]->anchorPoint, gfx::Point(0.756, 0));
    EXPECT_EQ(feedback[0]->annotatedViewLabel, "Rate App View");
    EXPECT_EQ(feedback[1]->annotatedViewLabel, "Problem Description");
    // The table's anchor has to reach the layer as well, because positioning by center goes
    // through the layer's anchor point.
    EXPECT_EQ(feedback[1]->annotationView->layer()->anchorPoint(), gfx::Point(0.013, 0.62));
    auto again = source.annotationsForIssueType(2);
    // A view can have just one superview, so a second call must build new notes; shared ones would
    // be pulled off the page that already shows them.
    EXPECT_NE(again[0], feedback[0]);
    EXPECT_NE(again[0]->annotationView, feedback[0]->annotationView);
    // Missing numbers are 0, a missing label none.
    auto bare = source.annotationsWithData(base::Value::array({base::Value::object()}));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0]->anchorPoint, gfx::Point(0, 0));
    EXPECT_FALSE(bare[0]->annotatedViewLabel);
}

// Each note's pointer ends at the anchor its table entry pins: painted next to it, clear beyond it
// (away from the note's middle), so the note lies beside the control it points at, not over it.
TEST_F(QRNTutorialPagesTest, EachNotePointsFromItsTableAnchor) {
    const auto& table = QRNTutorialAnnotationsTable::annotationsData();
    // The table is keyed by the report kind written as text, the same 1 and 2 that
    // annotationsForIssueType takes as numbers.
    for (const char* kind : {"1", "2"}) {
        for (const auto& entry : table[kind]) {
            std::string name = base::stringFor(entry, "imageName").value_or("");
            SCOPED_TRACE(name);
            auto image = QRNTutorialImageNamed(name);
            ASSERT_TRUE(image);
            const double scale = image->scale();
            const gfx::Size size = image->size();
            const auto* unit = base::dictionaryFor(entry, "anchorPoint");
            ASSERT_TRUE(unit);
            // The unit anchor times the picture's size in points; painted turns points into pixels
            // by the picture's scale.
            gfx::Point tip{base::numberFor(*unit, "x").value_or(0) * size.width,
                           base::numberFor(*unit, "y").value_or(0) * size.height};
            // A point outside the picture counts as clear. That is needed for the check beyond the
            // anchor, since an anchor on the picture's edge puts that point outside.
            auto painted = [&](double x, double y) {
                int px = static_cast<int>(x * scale), py = static_cast<int>(y * scale);
                if (px < 0 || py < 0 || px >= image->pixelWidth() || py >= image->pixelHeight()) return false;
                return image->colorAt(px, py).alpha > 0.5;
            };
            // The middle of what is painted.
            double sx = 0, sy = 0, n = 0;
            for (double y = 0; y < size.height; y += 1)
                for (double x = 0; x < size.width; x += 1)
                    if (painted(x, y)) sx += x, sy += y, n += 1;
            // Guards the division below: a fully transparent picture has no middle.
            ASSERT_GT(n, 0);
            gfx::Point middle{sx / n, sy / n};
            double dx = middle.x - tip.x, dy = middle.y - tip.y, length = std::hypot(dx, dy);
            // Makes the vector from the tip to the middle one point long, so that the multiple of
            // 5 further down is a distance in points.
            dx /= length, dy /= length;
            bool near = false;
            // Looks at the tip first and then in growing squares around it, in half-point steps,
            // up to 3 points off in x and y. The anchor may thus miss the stroke by a little, and
            // the search ends at the first painted spot.
            for (double r = 0; r <= 3 && !near; r += 0.5)
                for (double ox = -r; ox <= r && !near; ox += 0.5)
                    for (double oy = -r; oy <= r && !near; oy += 0.5) near = painted(tip.x + ox, tip.y + oy);
            EXPECT_TRUE(near) << "nothing painted at the anchor " << tip.x << ", " << tip.y;
            // Steps 5 points from the tip, away from the middle. For a tip at (0, 10) with the
            // middle straight to its right, that is (-5, 10), outside the picture and so clear.
            EXPECT_FALSE(painted(tip.x - 5 * dx, tip.y - 5 * dy)) << "painted beyond the anchor";
        }
    }
}

// The pictures are plain bitmaps of known size, so the expected sizes below follow from their
// proportions and not from the real artwork. Passing false leaves both image views without one.
std::shared_ptr<QRNTutorialShakePageView> shakeTestView(bool pictures) {
    auto view = QRNTutorialShakePageView::make();
    view->topLabel->setText("How to report\nbugs or feedback?");
    view->bottomLabel->setText("It's very simple.\nFirst - shake your\ndevice.");
    if (pictures) {
        view->deviceImageView->setImage(tutorialPagesPicture(110, 200));
        view->deviceShadowImageView->setImage(tutorialPagesPicture(120, 16));
    }
    return view;
}

TEST_F(QRNTutorialPagesTest, TheShakePageStacksInPortraitAndSplitsInLandscape) {
    auto view = shakeTestView(true);
    view->setFrame({0, 0, 568, 320});
    view->layoutIfNeeded();
    auto container = view->deviceImageContainerView->frame();
    EXPECT_EQ(container.size, gfx::Size(192, 192));
    // The container is centred in the right half: (284 - 192) / 2 = 46 to the right edge and (320
    // - 192) / 2 = 64 from the top.
    EXPECT_EQ(568 - (container.origin.x + container.size.width), 46);
    EXPECT_EQ(container.origin.y, 64);
    EXPECT_LE(view->topLabel->frame().origin.x + view->topLabel->frame().size.width, 284)
        << "captions in the left half";
    EXPECT_EQ(view->bottomLabel->frame().origin.y,
              view->topLabel->frame().origin.y + view->topLabel->frame().size.height + 40);
    EXPECT_EQ(view->annotationsImageView->frame(), container) << "the marks cover the container";
    // 70 % of 192 is 134.4, rounded to 134; the 110 x 200 picture then gives a width of 73.7,
    // rounded to 74.
    EXPECT_EQ(qrn_size(*view->deviceImageView), gfx::Size(74, 134)) << "70 % of the container's height, aspect kept";
    // 115 is 60 % of the container's 192, rounded; the 120 x 16 picture keeps its shape with a
    // height of 15.
    EXPECT_EQ(qrn_size(*view->deviceShadowImageView), gfx::Size(115, 15));
    EXPECT_EQ(qrn_y(*view->deviceShadowImageView), 192) << "hanging below the container";

    // The view is reused after the landscape pass, and the square size shows that equal sides take
    // the stacked arrangement.
    for (gfx::Size size : {gfx::Size{320, 568}, gfx::Size{400, 400}}) {
        SCOPED_TRACE(size.width);
        view->setFrame({{0, 0}, size});
        view->layoutIfNeeded();
        double H = size.height;
        // Shares of the height are rounded one by one, so the expectations round them one by one
        // too. For 568 the box is 170, the top 85, the gaps 45 and the bottom inset 57; for 400
        // they are 120, 60, 32 and 40.
        double D = std::round(0.3 * H);
        auto top = view->topLabel->frame();
        auto box = view->deviceImageContainerView->frame();
        auto bottom = view->bottomLabel->frame();
        EXPECT_EQ(top.origin.y, std::round(0.15 * H));
        EXPECT_EQ(box.size, gfx::Size(D, D));
        EXPECT_EQ(box.origin.y, top.origin.y + top.size.height + std::round(0.08 * H));
        EXPECT_EQ(bottom.origin.y, box.origin.y + D + std::round(0.08 * H));
        EXPECT_LE(bottom.origin.y + bottom.size.height, H - std::round(0.10 * H)) << "within the bottom inset";
    }
}

TEST_F(QRNTutorialPagesTest, ALongLowerCaptionIsCutAndMissingPicturesLeaveOnlyTheCaptions) {
    auto view = shakeTestView(false);
    std::string longText;
    // 750 characters, far more than fit below the box at a width of 320, so the height limit has
    // to come into play.
    for (int i = 0; i < 30; ++i) longText += "shake it again and again ";
    view->bottomLabel->setText(longText);
    view->setFrame({0, 0, 320, 480});
    view->layoutIfNeeded();
    auto bottom = view->bottomLabel->frame();
    // The bottom inset is 10 % of 480, so the caption must end at 432 or above instead of growing
    // with its text.
    EXPECT_LE(bottom.origin.y + bottom.size.height, 480 - 48);
    EXPECT_EQ(qrn_size(*view->deviceImageView), gfx::Size(0, 0));
    EXPECT_EQ(qrn_size(*view->deviceShadowImageView), gfx::Size(0, 0));
    EXPECT_GT(view->topLabel->frame().size.height, 0);
}

TEST_F(QRNTutorialPagesTest, TheShakeLoopRunsSixStepsAPauseAndRestsWhenStopped) {
    auto device = std::make_shared<ui::View>(gfx::Rect{0, 0, 50, 100});
    auto shadow = std::make_shared<ui::View>(gfx::Rect{0, 100, 60, 10});
    auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    window->addSubview(device);
    window->addSubview(shadow);
    window->makeKeyAndVisible();
    auto animation = std::make_shared<QRNTutorialShakePageShakeAnimation>();
    const double swing = QRNTutorialShakePageShakeAnimation::SwingAngle;
    const double rest = QRNTutorialShakePageShakeAnimation::RestAngle;
    animation->animateDeviceImage(device, shadow);
    // The loop is already running, so this call must neither start a second one nor swap the
    // views; the samples below would show either on the first device.
    animation->animateDeviceImage(std::make_shared<ui::View>(),
                                  std::make_shared<ui::View>());  // one loop, the first views
    // Sampled in the middle of each step: the target of that step.
    struct Sample {
        // A step takes 0.2 s, so six fill 1.2 s and the pause lasts until 2.2. The samples at 1.5
        // and 2.1 fall in the pause, and 2.3 is in the first step of the next cycle.
        double at, angle, stretch;
    } samples[] = {{0.1, swing, 1.2}, {0.3, rest, 1.0}, {0.5, swing, 1.2}, {0.7, rest, 1.0},  {0.9, swing, 1.2},
                   {1.1, rest, 1.0},  {1.5, rest, 1.0}, {2.1, rest, 1.0},  {2.3, swing, 1.2}, {2.5, rest, 1.0}};
    double now = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.at);
        // The host moves its clock on by a duration, so the sample's absolute time is turned into
        // the distance from the previous one.
        host.advance(s.at - now);
        now = s.at;
        // Reads the view's own transform, which holds the step's target from the moment the step
        // starts; hence the full swing at 0.1 and not half of it.
        EXPECT_NEAR(tutorialRotation(*device), s.angle, 1e-9);
        EXPECT_NEAR(shadow->transform().a, s.stretch, 1e-9);
    }
    // In radians, about 14 degrees to the negative side.
    EXPECT_NEAR(rest, -0.244, 0.0005);

    // Stopped in the pause and started again at once: still one loop.
    host.advance(1.2 - 0.5 + 0.2);  // 3.4: the next cycle's sixth step is done at 3.4
    host.advance(0.2);              // in the pause
    // The clock is at 3.6 and the pause would have ended at 4.4. Stopping puts both views in their
    // resting state at once, without waiting for a step to finish.
    animation->stopAnimation();
    EXPECT_NEAR(tutorialRotation(*device), rest, 1e-9);
    EXPECT_TRUE(shadow->transform().isIdentity());
    animation->animateDeviceImage(device, shadow);
    // The new loop: steps for 1.2 s, then a pause of 1.0 s in which nothing swings.
    host.advance(1.3);
    // Restarted at 3.6, the new loop pauses from 4.8 to 5.8, and the checks run from 4.9 to 5.6.
    // Had the old pause still woken its loop at 4.4, that loop would be swinging at 4.9 and the
    // first check would fail.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(tutorialRotation(*device), rest, 1e-9);
        host.advance(0.1);
    }
    animation->stopAnimation();
    // Longer than a whole cycle of 2.2 s, so a restart left waiting would have run by now.
    host.advance(3);
    EXPECT_NEAR(tutorialRotation(*device), rest, 1e-9) << "stopped for good";
    EXPECT_FALSE(animation->isRunning());
    window->setHidden(true);
}

TEST_F(QRNTutorialPagesTest, TheAnimationChainRunsEachLinkOnceInOrderThenItsCompletion) {
    std::vector<std::string> ran;
    auto chain = std::make_shared<QRNAnimationChain>();
    // A link has an identity of its own, which is how the chain can tell that the same one was
    // queued twice.
    auto twice = QRNAnimationChain::link([&](QRNAnimationChain::Next next) {
        ran.push_back("a");
        next();
    });
    QRNAnimationChain::Next pending;
    chain->startWithBlock(twice)
        ->continueWithBlock(QRNAnimationChain::link([&](QRNAnimationChain::Next next) {
            ran.push_back("b");
            // Keeps the continuation instead of calling it, so the chain stands still after b
            // until the test calls pending.
            pending = next;
        }))
        ->continueWithBlock(twice);
    chain->completeWithDelay(0.5, [&] { ran.push_back("done"); });
    std::weak_ptr<QRNAnimationChain> weak = chain;
    // Runs a and b before returning, as a calls its continuation at once and b holds on to its
    // own.
    chain->perform();
    // Drops the test's own reference, so what keeps the chain alive from here is the continuation
    // stored in pending.
    chain.reset();
    EXPECT_TRUE(weak.lock()) << "a pending step keeps the chain";
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"})) << "the same link queued twice runs once";
    pending();
    // Gives up that last hold while the completion is still waiting for its 0.5 s, so the delayed
    // completion has to survive without help from the test.
    pending = nullptr;
    // The delay counts from the end of the links: 0.4 s after pending nothing has been added, and
    // at 0.6 s the completion has run.
    host.advance(0.4);
    EXPECT_EQ(ran.size(), 2u);
    host.advance(0.2);
    EXPECT_EQ(ran.back(), "done");

    // Empty: the completion after its delay; without one nothing.
    auto empty = std::make_shared<QRNAnimationChain>();
    bool finished = false;
    empty->completeWithDelay(0.1, [&] { finished = true; })->perform();
    host.advance(0.2);
    EXPECT_TRUE(finished);
    // There is no expectation here: coming back from perform with neither links nor a completion
    // is the whole check.
    std::make_shared<QRNAnimationChain>()->perform();
}

// The page's own captions, not those of the miniature screen.
void tutorialPageCaptions(const ui::ViewPtr& view, const ui::View* miniature,
                          std::vector<std::shared_ptr<ui::Label>>& found) {
    // Returning here skips the whole subtree, not just the one view. For a page without a
    // miniature the pointer is null, which no view equals, so the whole page is walked.
    if (view.get() == miniature || view->isHidden()) return;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) found.push_back(label);
    for (const auto& subview : view->subviews()) tutorialPageCaptions(subview, miniature, found);
}

class QRNTutorialPagesOnScreen : public testsupport::TempHomeTest {};

// On a phone and a pad, both ways, every page's captions show their whole text, and a demo
// page's phone picture and its notes stay on the screen and clear of the caption and the dots.
TEST_F(QRNTutorialPagesOnScreen, TextsWholeAndThePhonePictureBetweenCaptionAndDots) {
    for (const auto& device : qrntest::GalleryDevices) {
        for (bool landscape : {false, true}) {
            SCOPED_TRACE(std::string(device.name) + (landscape ? " landscape" : " portrait"));
            // A new scene for each device and orientation, so no page position or layout carries
            // over from the previous one.
            TutorialScene scene(device.idiom, landscape);
            auto tutorial = scene.openDirectly();
            ASSERT_TRUE(tutorial);
            auto screen = tutorial->view();
            gfx::Rect bounds = screen->bounds();
            std::size_t count = tutorial->tutorialDataSource->viewControllers.size();
            // This scene is given no welcome message, and the shake page and the demo pages make
            // up the four. A changed count fails here, before the loop measures anything.
            ASSERT_EQ(count, 4u);
            for (std::size_t index = 0; index < count; ++index) {
                SCOPED_TRACE(index);
                tutorial->setViewControllers({scene.page(index)}, ui::PageViewControllerNavigationDirection::Forward,
                                             false);
                // The page is swapped in without animation; the second on the clock lets layout
                // and any delayed work settle before frames are read.
                scene.host.advance(1.0);
                auto page = scene.page(index);
                // Null for a page that is not a demo page, such as the shake page; such a page has
                // its captions checked and the rest skipped.
                auto demo = std::dynamic_pointer_cast<QRNTutorialPageViewController>(page);
                const ui::View* miniature = demo ? demo->tutorialPageView()->centerView().get() : nullptr;
                std::vector<std::shared_ptr<ui::Label>> captions;
                tutorialPageCaptions(page->view(), miniature, captions);
                ASSERT_FALSE(captions.empty());
                for (const auto& caption : captions) {
                    if (!caption->text() && !caption->attributedText()) continue;
                    gfx::Rect frame = caption->convertRectToView(caption->bounds(), screen.get());
                    SCOPED_TRACE(caption->text().value_or(""));
                    // The caption's own width with a height that is in effect unlimited gives the
                    // room its full text needs. Half a point of slack covers rounding.
                    gfx::Size needed = qrn_textSizeConstrainedToSize(*caption, {frame.size.width, 10000});
                    EXPECT_LE(needed.height, frame.size.height + 0.5) << "a line is cut";
                    // A frame can be tall enough while a line limit still drops text, so the drawn
                    // area is measured with the label's own numberOfLines as well.
                    gfx::Rect drawn = caption->textRectForBounds(caption->bounds(), caption->numberOfLines());
                    EXPECT_GE(drawn.size.height, needed.height - 0.5) << "a line is not drawn";
                    EXPECT_TRUE(bounds.contains(frame));
                }
                if (!demo) continue;
                auto view = demo->tutorialPageView();
                gfx::Rect dots = tutorial->pageControl->frame();
                gfx::Rect title = view->titleLabel()->convertRectToView(view->titleLabel()->bounds(), screen.get());
                gfx::Rect phone = view->convertRectToView(view->decorationView()->frame(), screen.get());
                // The miniature is scaled by a transform, so its frame is converted from the page
                // view's coordinates; its bounds would give the unscaled size.
                gfx::Rect shown = view->convertRectToView(view->centerView()->frame(), screen.get());
                EXPECT_GT(phone.size.width, 0);
                EXPECT_TRUE(bounds.contains(phone));
                EXPECT_TRUE(phone.contains(shown)) << "the miniature inside its frame";
                // The picture's bottom border is 95 for a screen 180 wide, so it shrinks with the
                // miniature: shown 90 wide, the border is 47.5.
                EXPECT_NEAR(phone.maxY() - shown.maxY(), 95 * shown.size.width / 180, 1.0)
                    << "the frame hugs the miniature";
                EXPECT_LE(phone.maxY(), dots.minY());
                EXPECT_FALSE(phone.intersects(title));
                for (const auto& subview : view->subviews()) {
                    // The caption, the miniature and the frame are subviews too, so the notes are
                    // picked out by type.
                    if (!std::dynamic_pointer_cast<QRNTutorialPageAnnotationView>(subview)) continue;
                    gfx::Rect note = view->convertRectToView(subview->frame(), screen.get());
                    EXPECT_TRUE(bounds.contains(note));
                    EXPECT_FALSE(note.intersects(dots)) << "a note over the page dots";
                }
            }
        }
    }
    // The windows' jump-ins of these tutorials are nobody else's to count.
    wiringtest::Journal::shared().clear();
}

}  // namespace
