/*
 * Pins down the geometry, colours and fade timing of the shared views. A test usually builds a
 * view under the theme its fixture installs, gives it a frame, forces a layout pass and reads the
 * resulting frames. Fades run on the fixture's virtual clock; the layer's presentation state shows
 * their progress, while the view's own alpha has its final value from the start. Device idiom,
 * screen scale and status bar orientation are surroundings the views consult, so they are set
 * before the view is built or laid out.
 */
#include "Norvella/UI/Presentation/QRNActivityIndicatorView.h"
#include "Norvella/UI/Presentation/QRNDashLineView.h"
#include "Norvella/UI/Presentation/QRNDeleteButton.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNTableViewCell.h"
#include "Norvella/UI/Presentation/QRNTextField.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIColor+QRNZEVColorPalette.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Rendering.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace qrn;

namespace {

class QRNSharedViewsTest : public ::testing::Test {
protected:
    QRNSharedViewsTest() { QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>()); }
    // Theme and orientation are process-wide. The navigation bar test ends in landscape, which
    // would give later tests a lower bar on a phone.
    ~QRNSharedViewsTest() override {
        QRNThemeManager::setCurrentTheme(nullptr);
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    }
    base::VirtualClock clock;
};

TEST_F(QRNSharedViewsTest, TheDeleteButtonIsA24PointCircleWhateverItsFrame) {
    auto button = QRNDeleteButton::make({5, 5, 50, 60});
    EXPECT_EQ(button->frame(), gfx::Rect(5, 5, 50, 60)) << "the given frame is set again";
    // The proposed size is ignored, whether larger or empty: the answer is the circle's size.
    EXPECT_EQ(button->sizeThatFits({100, 100}), (gfx::Size{24, 24}));
    EXPECT_EQ(button->sizeThatFits({0, 0}), (gfx::Size{24, 24}));
    EXPECT_EQ(QRNDeleteButton::make()->frame().size, (gfx::Size{24, 24}));

    auto& circle = button->crossImageView();
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->superview(), button);
    EXPECT_EQ(circle->frame().size, (gfx::Size{24, 24}));
    // Half of the 24-point side, which turns the square image view into a circle; clipping then
    // cuts the content to it.
    EXPECT_EQ(circle->layer()->cornerRadius(), 12);
    EXPECT_TRUE(circle->clipsToBounds());
    EXPECT_EQ(circle->contentMode(), ui::ContentMode::Center);
    EXPECT_EQ(circle->backgroundColor(), norvella_blue());
    EXPECT_EQ(circle->layer()->borderColor(), norvella_white());
    EXPECT_EQ(button->borderWidth(), 0) << "no border until a width is set";

    // Colour and border are passed on to the circle. Were the button to keep the colour itself,
    // its whole 50 by 60 frame would be painted instead of the round part.
    button->setBackgroundColor(norvella_red());
    button->setBorderWidth(2);
    EXPECT_EQ(circle->backgroundColor(), norvella_red());
    EXPECT_FALSE(button->backgroundColor()) << "the colour is the circle's";
    EXPECT_EQ(circle->layer()->borderWidth(), 2);
}

// An image alone or the visible flag alone is enough to keep the column. The text then starts at
// 19 + 40 + 10 = 69; without a column it starts at the inset of 19.
TEST_F(QRNSharedViewsTest, TableCellTextFollowsTheImageColumn) {
    struct Case {
        const char* what;
        bool image, imageVisible;
        double textX, imageSide;
    } cases[] = {
        {"no image", false, false, 19, 0},
        {"column kept", false, true, 69, 40},
        {"with image", true, false, 69, 40},
    };
    for (const auto& c : cases) {
        auto cell = std::make_shared<QRNTableViewCell>(ui::TableViewCellStyle::Default, "row");
        cell->setFrame({0, 0, 320, 60});
        cell->setImageVisible(c.imageVisible);
        // The picture is 30 points square but its view is 40, so the column's size comes from the
        // row (60 less 10 above and below) and not from the image.
        if (c.image) cell->imageView()->setImage(imagetest::solid(30, 30, norvella_green()));
        cell->textLabel()->setText("Tester");
        cell->layoutIfNeeded();
        auto image = cell->imageView()->frame();
        // Without a column the image view shrinks to nothing but keeps its origin at (19, 10).
        EXPECT_EQ(image, gfx::Rect(19, 10, c.imageSide, c.imageSide)) << c.what;
        auto text = cell->textLabel()->frame();
        EXPECT_EQ(text.origin.x, c.textX) << c.what;
        // The row is 60 high, so the label is centred on 30, with no rounding.
        EXPECT_EQ(text.origin.y, 30 - text.size.height / 2) << c.what;
    }
    EXPECT_EQ(QRNTableViewCell::leftEdgeInset(), 19);
    EXPECT_EQ(std::make_shared<QRNTableViewCell>(ui::TableViewCellStyle::Default, "")->backgroundColor(),
              gfx::Color::whiteColor());
}

TEST_F(QRNSharedViewsTest, TextFieldTextKeepsItsPadding) {
    auto field = std::make_shared<QRNTextField>(gfx::Rect{0, 0, 200, 40});
    // With no padding set, the text has the full bounds.
    EXPECT_EQ(field->textRectForBounds(field->bounds()), gfx::Rect(0, 0, 200, 40));
    field->setPadding({2, 10, 4, 6});
    // The padding is taken from the bounds passed in, including their origin: x 5 + 10, y 5 + 2,
    // width 200 - 10 - 6 = 184, height 40 - 2 - 4 = 34. Editing uses the same rectangle, so text
    // does not jump when the field gains focus.
    EXPECT_EQ(field->textRectForBounds({5, 5, 200, 40}), gfx::Rect(15, 7, 184, 34));
    EXPECT_EQ(field->editingRectForBounds({5, 5, 200, 40}), gfx::Rect(15, 7, 184, 34));
}

TEST_F(QRNSharedViewsTest, DashLinePatternByScaleAndItsStrokeOnTheTopEdge) {
    for (double scale : {1.0, 2.0, 3.0}) {
        // The pattern is fixed when the line is built, so the scale has to be in force first.
        imagetest::DeviceScope device = imagetest::DeviceScope::atScale(scale);
        auto line = std::make_shared<QRNDashLineView>(QRNDashLineDirectionVertical);
        // Scale 2 is a case of its own: 0.5 and 1.5 points are 1 and 3 pixels there. Scale 3 uses
        // the same pattern as scale 1, so the rule is not simply "2 or more".
        EXPECT_EQ(line->lengthPattern(), scale == 2.0 ? (std::vector<double>{0.5, 1.5}) : (std::vector<double>{1, 1}))
            << scale;
        EXPECT_EQ(line->frame(), gfx::Rect());
        EXPECT_EQ(line->lineColor(), norvella_steel());
        EXPECT_EQ(line->backgroundColor(), norvella_transparent());
    }

    // A horizontal line 2 points high: the stroke is centred on the top edge, so only the top
    // row is painted, in dashes of 2 on and 2 off.
    auto line = std::make_shared<QRNDashLineView>(QRNDashLineDirectionHorizontal);
    line->setFrame({0, 0, 12, 2});
    line->setLineColor(norvella_red());
    line->setLengthPattern({2, 2});
    // One pixel for each point of the line, so a pixel column can be checked against the dash
    // pattern directly.
    auto context = gfx::Context::makeBitmapPixels(12, 2, 1, false);
    ui::renderLayerTree(*context, *line->layer(), ui::RenderValues::Model, false);
    auto image = context->makeImage();
    for (int x = 0; x < 12; ++x) {
        // Whole-number division groups the columns in pairs: 0 and 1 are painted, 2 and 3 blank, 4
        // and 5 painted again.
        bool painted = (x / 2) % 2 == 0;
        EXPECT_EQ(image->colorAt(x, 0).alpha > 0.9, painted) << x;
        EXPECT_LT(image->colorAt(x, 1).alpha, 0.1) << x;
    }
}

// The bar is lower only for a phone in landscape; a pad keeps 45 points when turned.
TEST_F(QRNSharedViewsTest, NavigationBarHeightByDeviceAndOrientation) {
    struct Case {
        const char* what;
        sys::UserInterfaceIdiom idiom;
        ui::InterfaceOrientation orientation;
        double barHeight;
    } cases[] = {
        {"phone, portrait", sys::UserInterfaceIdiom::Phone, ui::InterfaceOrientation::Portrait, 45},
        {"phone, landscape", sys::UserInterfaceIdiom::Phone, ui::InterfaceOrientation::LandscapeLeft, 30},
        {"pad, landscape", sys::UserInterfaceIdiom::Pad, ui::InterfaceOrientation::LandscapeRight, 45},
    };
    for (const auto& c : cases) {
        imagetest::DeviceScope device([&](sys::DeviceProfile& p) { p.idiom = c.idiom; });
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        auto content = std::make_shared<ui::View>();
        auto container = QRNNavigationBarContainerView::make(content);
        // The same wide frame serves the portrait case too, so the height must follow the device
        // and status bar and not the container's shape.
        container->setFrame({0, 0, 400, 300});
        container->layoutIfNeeded();
        EXPECT_EQ(container->navigationBar()->frame(), gfx::Rect(0, 0, 400, c.barHeight)) << c.what;
        // The separator takes no height of its own, so the content starts right at the bar's lower
        // edge: 255 points remain under a bar of 45, and 270 under one of 30.
        EXPECT_EQ(container->navigationBarSeparatorImageView()->frame(), gfx::Rect(0, c.barHeight, 400, 0)) << c.what;
        EXPECT_EQ(content->frame(), gfx::Rect(0, c.barHeight, 400, 300 - c.barHeight)) << c.what;
        EXPECT_EQ(container->subviews().back(), container->navigationBar()) << "the bar is in front";
    }
}

TEST_F(QRNSharedViewsTest, HidingTheBarMovesTheContentUpUnlessItFloats) {
    for (bool floating : {false, true}) {
        auto content = std::make_shared<ui::View>();
        auto container = QRNNavigationBarContainerView::make(content);
        container->setFloatingNavigationBar(floating);
        container->setFrame({0, 0, 320, 480});
        container->layoutIfNeeded();
        // A floating bar lies over the content, which then starts at the top. Otherwise the
        // content begins below the bar.
        EXPECT_EQ(content->frame().origin.y, floating ? 0 : 45) << floating;

        // The first argument is visibility, the second animation. The frames are read without a
        // layout call in between, so the setter has to bring them up to date itself.
        container->setNavigationBarVisible(false, false);
        EXPECT_EQ(container->navigationBar()->alpha(), 0) << floating;
        // A fixed bar collapses to nothing and so frees its space, while a floating one took no
        // space and keeps its height, merely turning transparent.
        EXPECT_EQ(container->navigationBar()->frame().size.height, floating ? 45 : 0) << floating;
        EXPECT_EQ(content->frame(), gfx::Rect(0, 0, 320, 480)) << floating;

        // Animated, the bar fades over the theme's 0.2 s.
        container->setNavigationBarVisible(true, true);
        EXPECT_EQ(container->navigationBar()->alpha(), 1);
        clock.advance(0.1);
        // Halfway through the fade. The wide tolerance leaves room for an easing curve that is not
        // exactly at one half.
        EXPECT_NEAR(container->navigationBar()->layer()->presentationState().opacity, 0.5, 0.2) << floating;
        // Makes 0.25 s in all, past the end of the fade, so the finished animation is also gone
        // before the check for leftover ones.
        clock.advance(0.15);
        EXPECT_EQ(container->navigationBar()->layer()->presentationState().opacity, 1) << floating;
        EXPECT_EQ(content->frame().origin.y, floating ? 0 : 45) << floating;

        // Asking for the state it has starts nothing.
        container->setNavigationBarVisible(true, true);
        EXPECT_TRUE(container->navigationBar()->layer()->animationKeys().empty()) << floating;
    }
}

TEST_F(QRNSharedViewsTest, ContentViewIsReplacedBelowTheBar) {
    auto first = std::make_shared<ui::View>();
    auto container = QRNNavigationBarContainerView::make(first);
    auto second = std::make_shared<ui::View>();
    container->setContentView(second);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->superview(), container);
    // The last subview is drawn in front, so new content has to be inserted under the bar and not
    // simply appended.
    EXPECT_EQ(container->subviews().back(), container->navigationBar());
    // Setting the view that is already there must neither lose it nor add it twice, so the count
    // stays at three.
    container->setContentView(second);
    EXPECT_EQ(container->subviews().size(), 3u);
}

TEST_F(QRNSharedViewsTest, LoadingOverlayFadesInOverTheViewAndLeavesAtOnce) {
    auto screen = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480});
    auto overlay = QRNActivityIndicatorView::make();
    EXPECT_EQ(overlay->backgroundColor(), norvella_zev_blue().withAlpha(0.94));
    EXPECT_EQ(overlay->loadingLabel()->textColor(), norvella_white());
    EXPECT_EQ(overlay->loadingLabel()->font()->pointSize(), 16);

    for (int round = 0; round < 2; ++round) {  // made once, shown again and again
        overlay->showInView(screen, "Logging in");
        EXPECT_EQ(overlay->superview(), screen);
        EXPECT_EQ(overlay->frame(), screen->bounds());
        EXPECT_EQ(overlay->autoresizingMask(),
                  unsigned(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight));
        EXPECT_TRUE(overlay->activityIndicatorView()->isAnimating());
        EXPECT_EQ(overlay->loadingText(), "Logging in");
        // The fade starts from nothing even in the second round, when the overlay has already been
        // fully visible once.
        EXPECT_EQ(overlay->layer()->presentationState().opacity, 0);
        clock.advance(0.2);
        EXPECT_EQ(overlay->layer()->presentationState().opacity, 1);

        // The spinner and label get their places in the layout pass, so it must run before their
        // frames are read.
        overlay->layoutIfNeeded();
        auto spinner = overlay->activityIndicatorView()->frame();
        // Positions are cut down to whole points: a spinner 37 wide would sit at 141, not 141.5.
        // The spinner alone is centred vertically; the label hangs 15 points below it.
        EXPECT_EQ(spinner.origin.x, std::trunc((320 - spinner.size.width) / 2));
        EXPECT_EQ(spinner.origin.y, std::trunc((480 - spinner.size.height) / 2));
        auto label = overlay->loadingLabel()->frame();
        EXPECT_GT(label.size.width, 0);
        EXPECT_EQ(label.origin.y, spinner.origin.y + spinner.size.height + 15);
        EXPECT_EQ(label.origin.x, std::trunc((320 - label.size.width) / 2));

        // Starts empty so that a callback that never ran can be told from one that ran: an empty
        // optional does not equal false.
        std::optional<bool> inTreeAtCallback;
        // No time passes before the check, so the callback runs during the call itself, after the
        // overlay has left its superview. Unlike showing, hiding has no fade to wait for.
        overlay->hideWithCallback([&] { inTreeAtCallback = overlay->superview() != nullptr; });
        EXPECT_EQ(inTreeAtCallback, false);
        EXPECT_FALSE(overlay->activityIndicatorView()->isAnimating());
        EXPECT_EQ(overlay->alpha(), 0);
    }
    // Showing without a text clears the one from the earlier rounds instead of keeping it.
    overlay->showInView(screen);
    EXPECT_FALSE(overlay->loadingText());
    overlay->hide();
    EXPECT_FALSE(overlay->superview());
}

}  // namespace
