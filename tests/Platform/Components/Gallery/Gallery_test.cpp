// Renders each screen component as a screen would show it, to a PNG in the build folder's
// "gallery" folder, for a person to look at; each picture must hold more than its backdrop.

#include "Platform/Components/ActionSheet/ActionSheetMenu.h"
#include "Platform/Components/Charts/LineChartView.h"
#include "Platform/Components/Charts/PieChartView.h"
#include "Platform/Components/Charts/RingChartView.h"
#include "Platform/Components/CyclingLabel/CyclingLabel.h"
#include "Platform/Components/Intro/IntroView.h"
#include "Platform/Components/SemiModal/SemiModal.h"
#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Platform/Components/Toast/Toast.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

// Gives each test a key window to fill. A test builds its screen, advances the clock to the moment
// worth showing and ends with save, which writes and checks the picture.
class Gallery : public uikit_testing::UIKitTest {
protected:
    Gallery() {
        window = makeWindow();
        window->makeKeyWindow();
    }
    // Writes the screen and checks it is not one flat colour.
    void save(const std::string& name) {
        // No time passes here, so a picture of a running animation keeps the moment the test
        // chose.
        advance(0);
        std::filesystem::create_directories(GALLERY_DIR);
        std::string path = std::string(GALLERY_DIR) + "/" + name + ".png";
        // A failed ASSERT returns from save only; the test that called it carries on with its next
        // line.
        ASSERT_TRUE(host.writeSnapshot(path)) << path;
        auto image = host.snapshot();
        // The top left pixel stands for the backdrop, so a component that covers that corner is
        // itself what the other pixels are compared with.
        gfx::Color first = image->colorAt(0, 0);
        int differing = 0;
        // Every fourth pixel in each direction gives 80 * 142 = 11360 samples. More than 100 of
        // them must differ from the corner, which is under one percent, so a few lines of text can
        // be enough.
        for (int y = 0; y < 568; y += 4) {
            for (int x = 0; x < 320; x += 4) {
                if (!uikit_testing::colorNear(image->colorAt(x, y), first, 0.05)) ++differing;
            }
        }
        EXPECT_GT(differing, 100) << name << " looks blank";
    }
    // Adds the label above whatever the window already holds and returns it, so that a caller can
    // go on to change its colour.
    std::shared_ptr<ui::Label> caption(const std::string& text, gfx::Rect frame, double size = 17) {
        auto label = std::make_shared<ui::Label>(frame);
        label->setText(text);
        label->setFont(gfx::Font::systemFont(size));
        window->addSubview(label);
        return label;
    }
    ui::WindowPtr window;
};

// Draws a white outline of a tick or a star, in a 24 by 24 image, for the buttons on the left of a
// swipe cell.
gfx::ImagePtr glyph(bool tick) {
    auto context = gfx::Context::makeBitmap({24, 24}, 1, false);
    context->setStrokeColor(gfx::Color::whiteColor());
    context->setLineWidth(3);
    context->beginPath();
    if (tick) {
        context->moveTo(4, 12);
        context->addLineTo(10, 18);
        context->addLineTo(20, 6);
    } else {
        // A star.
        for (int i = 0; i < 10; ++i) {
            // Even points lie on the outer radius 11 and odd ones on the inner radius 5, 36
            // degrees apart, starting straight up. Point 0 is (12, 1) and point 1 is about (14.9,
            // 8.0), so the ten points make five tips.
            double r = i % 2 ? 5 : 11;
            double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            double x = 12 + std::cos(a) * r, y = 12 + std::sin(a) * r;
            if (i == 0) {
                // A new path has no current point, so the first corner has to be a move before
                // lines can be added.
                context->moveTo(x, y);
            } else {
                context->addLineTo(x, y);
            }
        }
        // Joins the tenth point back to the first. The tick stays open, so only the star is
        // closed.
        context->closePath();
    }
    context->strokePath();
    return context->makeImage();
}

TEST_F(Gallery, Toast) {
    caption("Report a Problem", {8, 60, 304, 24}, 18);
    caption("Describe the problem", {8, 100, 304, 24}, 14)->setTextColor(gfx::Color::lightGrayColor());
    toast::showToast(window, "Description must have at least 10 chars.", 3, toast::Position::Top);
    // The second toast goes into a view that covers just the lower part of the window, from y 300
    // to 568, so the picture shows a toast placed and wrapped within the view it is given.
    auto bottom = std::make_shared<ui::View>(gfx::Rect{0, 300, 320, 268});
    window->addSubview(bottom);
    toast::showToast(bottom, "A longer message wraps onto a second line within the margins of the view it is in.", 3,
                     toast::Position::Bottom, gfx::TextAlignment::Left);
    // Lets one full fade pass, so that the toasts are not caught while still fading in.
    advance(toast::FadeDuration);
    save("toast");
}

TEST_F(Gallery, CyclingLabel) {
    window->setBackgroundColor(gfx::Color::rgb(0x2C3E50));
    std::vector<std::shared_ptr<cycling::CyclingLabel>> digits;
    const char* start[] = {"0", "7", "0", "0"};
    for (int i = 0; i < 4; ++i) {
        // The left edges are 20, 92, 174 and 246. The extra 10 from the third digit on widens the
        // gap in the middle to 18 points, from 156 to 174, which makes room for the colon.
        auto label =
            std::make_shared<cycling::CyclingLabel>(gfx::Rect{20.0 + i * 72 + (i >= 2 ? 10 : 0), 200, 64, 110});
        label->setFont(gfx::Font::named("AvenirNext-Medium", 90));
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setTextColor(gfx::Color::whiteColor());
        label->setTransitionDuration(0.5);
        label->setText(start[i]);
        window->addSubview(label);
        digits.push_back(label);
    }
    auto colon = caption(":", {150, 215, 20, 80}, 70);
    colon->setTextColor(gfx::Color::whiteColor());
    // The effect has to be set before the text, because setText is what starts the transition. The
    // last digit goes from 0 to 1 upwards and the second from 7 to 6 downwards.
    digits[3]->setTransitionEffect(cycling::TransitionEffect::SlideUp);
    digits[3]->setText("1");
    digits[1]->setTransitionEffect(cycling::TransitionEffect::SlideDown);
    digits[1]->setText("6");
    // Half of the 0.5 transition, so both the old and the new digits are partly in view.
    advance(0.25);
    caption("mid-transition: 07:00 to 06:01", {20, 340, 280, 20}, 13)->setTextColor(gfx::Color::whiteColor());
    save("cycling_label");
}

TEST_F(Gallery, ActionSheet) {
    caption("Managed Systems", {8, 60, 304, 24}, 18);
    auto menu = actionsheet::showMenu(actionsheet::Style::Dark, "Managed System",
                                      {"System Information", "Performance Monitoring", "Logical Partitions"}, {}, 0,
                                      [](long) {});
    // Stops the test when no menu came up, instead of saving a picture of the bare screen.
    ASSERT_TRUE(menu);
    // The picture is taken once the slide has had its full time. Nothing is tapped, so the
    // callback has nothing to do.
    advance(actionsheet::SlideDuration);
    save("action_sheet");
}

// Supplies four rows of swipe cells to the SwipeCell test. It depends on that test having
// registered a builder for "row" that makes SwipeTableCell objects.
class Rows : public ui::TableViewDataSource {
public:
    long numberOfRowsInSection(ui::TableView&, long) override { return 4; }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell =
            std::static_pointer_cast<swipe::SwipeTableCell>(table.dequeueReusableCellWithIdentifier("row", path));
        // Rows count from 0 and the names from 1, so row 0 reads "Appliance 1". Everything is set
        // on each call, because a dequeued cell may still hold the content of another row.
        cell->textLabel()->setText("Appliance " + std::to_string(path.row + 1));
        cell->detailTextLabel()->setText("10.0.0." + std::to_string(path.row + 10));
        cell->setRightButtons({swipe::SwipeButton::make("Delete", gfx::Color::redColor()),
                               swipe::SwipeButton::make("Edit", gfx::Color::lightGrayColor())});
        cell->rightSwipeSettings().transition = swipe::Transition::Static;
        cell->setLeftButtons({swipe::SwipeButton::make(glyph(true), gfx::Color::rgb(0x2980B9)),
                              swipe::SwipeButton::make(glyph(false), gfx::Color::rgb(0xC0392B))});
        // Index 0 is the tick, the first of the two left buttons set above.
        cell->leftExpansion().buttonIndex = 0;
        return cell;
    }
};

TEST_F(Gallery, SwipeCell) {
    auto table = ui::TableView::make({0, 20, 320, 548});
    table->setRowHeight(92);
    table->registerCellBuilder(
        "row", [](const std::string& id) { return swipe::SwipeTableCell::make(ui::TableViewCellStyle::Subtitle, id); });
    auto rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    window->addSubview(table);
    // The cells fetched below are used without a null check, so the table must have built its rows
    // by then. This gives it a pass to do so without any time going by.
    advance(0);
    std::static_pointer_cast<swipe::SwipeTableCell>(table->cellForRowAtIndexPath({0, 0}))
        ->showSwipe(swipe::Side::Right, false);
    // The row comes first in forRow, so this is the second row of section 0, opened on the other
    // side from the first.
    std::static_pointer_cast<swipe::SwipeTableCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)))
        ->showSwipe(swipe::Side::Left, false);
    // The third row half-pulled to the left.
    host.touchDown({gfx::Point{300, 20 + 92 * 2 + 46}});
    // Six moves of 10 points take the finger from 300 to 240, a pull of 60 points.
    for (int x = 290; x >= 240; x -= 10) host.touchMove({gfx::Point{double(x), 20 + 92 * 2 + 46}});
    // Saved while the finger is still down, since lifting it would end the drag that holds the row
    // half open.
    save("swipe_cell");
    host.touchUp();
}

TEST_F(Gallery, SemiModal) {
    auto list = std::make_shared<ui::ViewController>();
    window->setRootViewController(list);
    list->view()->setBackgroundColor(gfx::Color::whiteColor());
    for (int i = 0; i < 6; ++i) {
        auto label = std::make_shared<ui::Label>(gfx::Rect{15, 70.0 + i * 50, 290, 30});
        label->setText("Appliance " + std::to_string(i + 1));
        list->view()->addSubview(label);
    }
    auto editor = std::make_shared<ui::ViewController>();
    editor->view()->setFrame({0, 0, 320, 224});
    editor->view()->setBackgroundColor(gfx::Color::withWhite(0.97));
    const char* fields[] = {"Name", "Address", "User ID", "Password"};
    for (int i = 0; i < 4; ++i) {
        // The fields start at y 50, 90, 130 and 170 with 8 points between them. The last ends at
        // 202, inside the editor's height of 224.
        auto field = std::make_shared<ui::Label>(gfx::Rect{15, 50.0 + i * 40, 290, 32});
        field->setText(fields[i]);
        field->setTextColor(gfx::Color::lightGrayColor());
        field->setBackgroundColor(gfx::Color::whiteColor());
        field->layer()->setBorderWidth(1);
        field->layer()->setBorderColor(gfx::Color::withWhite(0.85));
        editor->view()->addSubview(field);
    }
    auto title = std::make_shared<ui::Label>(gfx::Rect{0, 10, 320, 30});
    title->setText("Add VKO");
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setFont(gfx::Font::boldSystemFont(17));
    editor->view()->addSubview(title);
    advance(0);
    ASSERT_TRUE(semimodal::presentSemiViewController(list, editor, {.pushesBack = false}));
    // The editor has to finish arriving before it is resized, so each of the two animations gets
    // its own full wait.
    advance(semimodal::AnimationDuration);
    // Keeps the width and makes the editor 42 points taller, from 224 to 266, so the picture shows
    // the result of a resize and not just of the presentation.
    semimodal::resizeSemiView(list, {320, 266});
    advance(semimodal::AnimationDuration);
    save("semi_modal");
}

TEST_F(Gallery, LineChart) {
    auto chart = std::make_shared<charts::LineChartView>(gfx::Rect{0, 40, 320, 360});
    chart->setDescriptionText("");
    chart->setNoDataText("No performance data available.");
    chart->setDrawGridBackground(false);
    chart->xAxis().labelPosition = charts::XAxisLabelPosition::Bottom;
    chart->xAxis().spaceBetweenLabels = 1;
    chart->xAxis().drawGridLines = false;
    chart->leftAxis().startAtZero = false;
    chart->leftAxis().gridLineDashLengths = {5, 5};
    chart->leftAxis().drawLimitLinesBehindData = true;
    chart->rightAxis().enabled = false;
    chart->legend().form = charts::LegendForm::Line;
    charts::ChartData data;
    // The three sets start without entries; the loop below fills them side by side.
    charts::DataSet total{"Total Memory", {}, {gfx::Color::orangeColor()}, 1, 0, false};
    charts::DataSet allocated{"Memory Allocated", {}, {gfx::Color::greenColor()}, 1, 0, false};
    charts::DataSet used{"Memory Used", {}, {gfx::Color::blueColor()}, 1, 0, false};
    for (long i = 0; i < 40; ++i) {
        // Sample 12 is left out of the labels and of all three sets, so each set ends with 39
        // entries and their index jumps from 11 to 13.
        if (i == 12) continue;  // a sample with a null value
        data.xLabels.push_back(std::to_string(i));
        total.entries.push_back({262.144, i});
        // This curve stays between 90 and 150 and the next between 180 and 220, with the total
        // flat at 262.144, so the three lines never cross.
        allocated.entries.push_back({120 + 30 * std::sin(i / 5.0), i});
        used.entries.push_back({200 + 20 * std::cos(i / 3.0), i});
    }
    // The sets are copied here, so they must be complete by now; entries added to total, allocated
    // or used afterwards would not reach the chart.
    data.dataSets = {total, allocated, used};
    chart->setData(data);
    window->addSubview(chart);
    chart->animateX(2.5, charts::Easing::EaseInOutQuart);
    // Runs just past the 2.5 second animation, so that the lines are drawn to their full length.
    advance(2.6);
    save("line_chart");
}

TEST_F(Gallery, PieChart) {
    auto chart = std::make_shared<charts::PieChartView>(gfx::Rect{0, 20, 320, 330});
    chart->setDescriptionText("");
    chart->setUsePercentValues(false);
    chart->setHoleTransparent(true);
    chart->setHoleRadiusPercent(0.54);
    // Reaches 0.04 further out than the hole, which leaves a narrow band around it.
    chart->setTransparentCircleRadiusPercent(0.58);
    chart->setRotationAngle(0);
    chart->setDrawSliceText(false);
    chart->legend().position = charts::LegendPosition::AboveChartLeft;
    chart->legend().xEntrySpace = 0.8;
    chart->legend().yEntrySpace = 0.8;
    chart->legend().yOffset = 18;
    charts::ChartData data;
    data.xLabels = {"operating", "error", "standby", "power off", "not available", "pending"};
    // There are five colours for six entries, so the picture also shows how the chart colours an
    // entry beyond the end of the list.
    charts::DataSet set{"",
                        {},
                        {gfx::Color::rgb(0x4274B9), gfx::Color::rgb(0xE32226), gfx::Color::rgb(0x50B048),
                         gfx::Color::rgb(0x919191), gfx::Color::rgb(0xFFC81D)}};
    // The counts add up to 16, so the first slice takes 7 / 16 of the circle, or 157.5 degrees.
    // Each count belongs to the label at the same index.
    double counts[] = {7, 2, 3, 1, 1, 2};
    for (long i = 0; i < 6; ++i) set.entries.push_back({counts[i], i});
    data.dataSets = {set};
    data.valueFormatter = charts::decimalFormatter(1);
    data.valueTextColor = gfx::Color::whiteColor();
    data.valueFont = gfx::Font::named("HelveticaNeue", 12);
    chart->setData(data);
    // An empty list means that no slice is picked out.
    chart->highlightValues({});
    window->addSubview(chart);
    chart->animateXY(1.5, 1.5, charts::Easing::EaseOutBack);
    // EaseOutBack overshoots its goal before settling, so a picture taken before 1.5 seconds could
    // show the pie beyond its final state.
    advance(1.6);
    save("pie_chart");
}

TEST_F(Gallery, RingChart) {
    caption("Managed System", {8, 160, 304, 24}, 18);
    auto first = charts::RingChartView::make({15, 28, 110, 110}, 100, 90, false);
    // The second ring's frame starts at x 85 while the first reaches 125. Clear backgrounds keep
    // the overlapping square of one from hiding part of the other.
    first->setBackgroundColor(gfx::Color::clearColor());
    first->setStrokeColor(gfx::Color::rgb(0xF55E4E));
    first->strokeChart();
    window->addSubview(first);
    auto second = charts::RingChartView::make({85, 28, 110, 110}, 100, 60, false);
    second->setBackgroundColor(gfx::Color::clearColor());
    second->setStrokeColor(gfx::Color::rgb(0x4DBA7A));
    second->strokeChart();
    window->addSubview(second);
    // The first two rings finish before the third is even made, so the next 0.5 seconds leave only
    // the third one partway.
    advance(charts::RingChartView::Duration + 0.1);
    auto half = charts::RingChartView::make({110, 260, 100, 100}, 100, 75, true);
    half->strokeChart();
    window->addSubview(half);
    advance(0.5);
    caption("clockwise, counting (0.5 s of 1 s)", {60, 370, 250, 20}, 13);
    save("ring_chart");
}

TEST_F(Gallery, Intro) {
    std::vector<intro::IntroPagePtr> pages;
    for (int i = 1; i <= 6; ++i) {
        // Each page is a picture the size of the whole screen, numbered from ts1 to ts6 so that
        // one can tell which page is showing.
        auto context = gfx::Context::makeBitmap({320, 568}, 1, true);
        gfx::Gradient gradient{{gfx::Color::rgb(0x1B4F72), gfx::Color::rgb(0x5DADE2)}, {0, 1}};
        context->drawLinearGradient(gradient, {0, 0}, {0, 568});
        gfx::TextStyle style;
        style.font = gfx::Font::boldSystemFont(40);
        style.color = gfx::Color::whiteColor();
        style.alignment = gfx::TextAlignment::Center;
        // The text has to follow the gradient, which would otherwise paint over it.
        context->drawText("ts" + std::to_string(i), gfx::Rect{0, 240, 320, 60}, style);
        auto page = std::make_shared<intro::IntroPage>();
        page->bgImage = context->makeImage();
        pages.push_back(page);
    }
    auto overlay = intro::IntroView::make(window->bounds(), pages);
    overlay->pageControl()->setPageIndicatorTintColor(gfx::Color::lightGrayColor());
    overlay->pageControl()->setCurrentPageIndicatorTintColor(gfx::Color::rgb(0x007AFF));
    overlay->skipButton()->setTitleColor(gfx::Color::rgb(0x007AFF), ui::ControlStateNormal);
    ASSERT_TRUE(overlay->showInView(window, 0.3));
    // Matches the 0.3 given to showInView, so the overlay has fully appeared before it is
    // scrolled.
    advance(0.3);
    // No time passes between this and the picture, so the other page has to be in place at once.
    overlay->scrollToPage(1, false);
    save("intro");
}

}  // namespace
