// The two test-cycle screens: the list (Done once a row is chosen, the last choice wins) and the ID
// entry (Done once there is text, the ID read as a number of the locale, Cancel choosing nothing,
// the focus taken back when the SDK window asks).

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/TableView.h"
#include "Quillory/PreProduction/TestCycles/QLYTestCyclesViewController.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/Quillory/PreProduction/Login/QLYLoginScreensTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace qly;

namespace {

// Keeps the cycles in the order they arrive, so a test can see a repeated or missing call as well
// as a wrong cycle.
class RecordingCycleDelegate : public QLYTestCyclesViewControllerDelegate {
public:
    void didSelectTestCycle(const std::shared_ptr<QLYTestCycle>& cycle) override { chosen.push_back(cycle); }
    std::vector<std::shared_ptr<QLYTestCycle>> chosen;
};

class QLYTestCycleScreensTest : public qlylogintest::QLYScreenTest {
protected:
    // The delegate is set before the screen is shown. The fixture keeps its own reference to it,
    // so it lives as long as the test whatever the screen holds.
    std::shared_ptr<QLYTestCyclesViewController> showList() {
        auto screen = std::make_shared<QLYTestCyclesViewController>(cycles);
        screen->testCyclesDelegate = cycleDelegate;
        show(screen);
        return screen;
    }
    std::shared_ptr<QLYOfflineTestCycleViewController> showEntry() {
        auto screen = std::make_shared<QLYOfflineTestCycleViewController>();
        screen->setTestCyclesDelegate(cycleDelegate);
        show(screen);
        return screen;
    }

    // The order matters: row n of the list is expected to show cycles[n], and the tests compare
    // against these very objects.
    std::vector<std::shared_ptr<QLYTestCycle>> cycles{QLYTestCycle::testCycleWithName("Smoke", base::Value(12)),
                                                      QLYTestCycle::testCycleWithName("Regression", base::Value(40))};
    std::shared_ptr<RecordingCycleDelegate> cycleDelegate = std::make_shared<RecordingCycleDelegate>();
};

TEST_F(QLYTestCycleScreensTest, TheListNeedsAChoiceAndSendsTheLastOne) {
    auto screen = showList();
    auto table = screen->contentView()->tableView();
    // Lays the rows out now, before their cells are read and tapped.
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    // Asks the table again on each use, so a check made after a tap sees the row's present cell
    // and not one kept from before.
    auto row = [&](long index) { return table->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)); };
    EXPECT_EQ(row(0)->textLabel()->text(), "Smoke");
    EXPECT_EQ(row(1)->textLabel()->text(), "Regression");
    EXPECT_EQ(screen->reportButton()->title(), "Done");
    EXPECT_FALSE(screen->reportButton()->isEnabled());

    ASSERT_TRUE(host.tap(row(0)));
    EXPECT_TRUE(screen->reportButton()->isEnabled());
    ASSERT_TRUE(host.tap(row(1)));
    EXPECT_EQ(screen->selectedTestCycle(), cycles[1]);
    EXPECT_EQ(table->indexPathForSelectedRow(), ui::IndexPath::forRow(1, 0)) << "the row stays selected";
    EXPECT_EQ(row(1)->accessoryType(), ui::TableViewCellAccessoryType::Checkmark) << "the chosen cycle is ticked";
    EXPECT_EQ(row(0)->accessoryType(), ui::TableViewCellAccessoryType::None) << "the tick moves";
    // Clearing the choice in code must switch Done off just as a missing tap does. The choice is
    // then put back, because Done needs it below.
    screen->setSelectedTestCycle(nullptr);
    EXPECT_FALSE(screen->reportButton()->isEnabled());
    screen->setSelectedTestCycle(cycles[1]);

    screen->reportButton()->press();
    // Two rows were tapped but one cycle arrives: a tap only changes the choice, and pressing Done
    // sends it. ElementsAre compares the whole list, so a second call would fail here.
    EXPECT_THAT(cycleDelegate->chosen, ::testing::ElementsAre(cycles[1]));
    EXPECT_FALSE(shown());
}

TEST_F(QLYTestCycleScreensTest, TheDoneTitleIsTheHostsOwnWhereItHasOne) {
    auto bundle = home.pathFor("Host.bundle");
    std::filesystem::create_directories(bundle);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the bundle path points to it.
    std::ofstream(bundle + "/Localizable.json") << R"({"Done":"Fertig"})";
    base::Bundle::setMainBundlePath(bundle);
    EXPECT_EQ(showList()->reportButton()->title(), "Fertig");
    EXPECT_EQ(showEntry()->reportButton()->title(), "Fertig");
    // The main bundle path is static and outlives this test, so it must not go on pointing into
    // this test's folder. The checks above are EXPECTs, which carry on after a failure, so this
    // line is still reached.
    base::Bundle::setMainBundlePath("");
}

TEST_F(QLYTestCycleScreensTest, TheEntryNeedsTextAndReadsTheIdAsANumber) {
    struct Case {
        const char* typed;
        std::optional<base::Value> cycleId;
    };
    // The whole text has to be a number: "12a" gives no ID at all, not 12. A fraction is kept, so
    // "12.5" is not cut to 12.
    const Case cases[] = {{"1234", base::Value(1234)}, {"12.5", base::Value(12.5)}, {"12a", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The delegate is shared by the three rounds; without this the size check below would
        // count earlier choices.
        cycleDelegate->chosen.clear();
        auto screen = showEntry();
        auto field = screen->contentView()->contentView()->testCycleText();
        EXPECT_EQ(field->keyboardType(), ui::KeyboardType::DecimalPad);
        EXPECT_TRUE(field->isFirstResponder()) << "the keypad is open as soon as the screen shows";
        EXPECT_FALSE(screen->reportButton()->isEnabled());
        // Types one character and deletes it again, to see Done go on and off. The field is then
        // empty, so the full text that follows is not doubled: "1234" and not "11234".
        ASSERT_TRUE(host.typeText(std::string(1, c.typed[0])));
        EXPECT_TRUE(screen->reportButton()->isEnabled()) << "by the first character";
        ASSERT_TRUE(host.deleteBackward());
        EXPECT_FALSE(screen->reportButton()->isEnabled());
        ASSERT_TRUE(host.typeText(c.typed));

        screen->reportButton()->press();
        // An ASSERT, because the lines below index the first element.
        ASSERT_EQ(cycleDelegate->chosen.size(), 1u);
        EXPECT_EQ(cycleDelegate->chosen[0]->name(), c.typed) << "named by the text, whatever it is";
        // For "12a" both sides are empty optionals: the cycle is still sent, with a name and no
        // ID.
        EXPECT_EQ(cycleDelegate->chosen[0]->cycleId(), c.cycleId);
        EXPECT_FALSE(shown());
    }
}

TEST_F(QLYTestCycleScreensTest, CancelChoosesNothing) {
    auto screen = showEntry();
    // With text in the field Done could be pressed, so the empty list below shows that Cancel
    // drops an entry that was ready to send.
    ASSERT_TRUE(host.typeText("77"));
    auto container = std::dynamic_pointer_cast<QLYNavigationBarContainerView>(screen->view());
    // The cast gives null if the screen's view is of another type; stopping here avoids using it.
    ASSERT_TRUE(container);
    auto item = container->navigationBar()->topItem();
    EXPECT_EQ(item->rightBarButtonItem(), screen->reportButton());
    ASSERT_TRUE(host.tap(item->leftBarButtonItem()->view())) << "Cancel sits on the bar";
    EXPECT_TRUE(cycleDelegate->chosen.empty());
    EXPECT_FALSE(shown());
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white 1; a grey of 0.6 gives about 0.32. Alpha is
// ignored, so a see-through colour must be blended first.
double testCycleLuminance(const gfx::Color& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}

// The text colour as drawn over the bar, against the bar.
double testCycleContrastOnBar(const gfx::Color& text, const gfx::Color& bar) {
    // Plain blending over an opaque bar: white at alpha 0.5 on a 0.6 grey is seen as 0.5 + 0.3 =
    // 0.8.
    gfx::Color seen(text.red * text.alpha + bar.red * (1 - text.alpha),
                    text.green * text.alpha + bar.green * (1 - text.alpha),
                    text.blue * text.alpha + bar.blue * (1 - text.alpha));
    // The WCAG contrast ratio, from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    // Dividing the larger by the smaller makes it the same for light on dark and dark on light.
    double a = testCycleLuminance(seen) + 0.05, b = testCycleLuminance(bar) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

TEST_F(QLYTestCycleScreensTest, TheBarButtonsAreWhiteAndADisabledDoneStaysReadableOnTheGreyBarAndLooksOff) {
    // Expects Done to be disabled on entry and calls enable() between the two colour readings. An
    // ASSERT in here leaves only this lambda, so the test goes on to the next screen.
    auto check = [&](ui::ViewController& screen, const ui::BarButtonItemPtr& done,
                     const std::function<void()>& enable) {
        auto container = std::dynamic_pointer_cast<QLYNavigationBarContainerView>(screen.view());
        ASSERT_TRUE(container);
        // The tint is optional, so it is checked before it is dereferenced.
        ASSERT_TRUE(container->navigationBar()->barTintColor());
        gfx::Color bar = *container->navigationBar()->barTintColor();
        auto button = std::dynamic_pointer_cast<ui::Button>(done->view());
        ASSERT_TRUE(button);
        ASSERT_FALSE(done->isEnabled());
        // Copied by value, so the disabled colour is still at hand after enable() has changed the
        // button.
        gfx::Color off = button->titleLabel()->textColor();
        EXPECT_GE(testCycleContrastOnBar(off, bar), 2.5) << "readable on the bar";
        enable();
        ASSERT_TRUE(done->isEnabled());
        gfx::Color on = button->titleLabel()->textColor();
        EXPECT_GE(testCycleContrastOnBar(on, bar), 1.5);
        // White like the report and sketch screens' buttons, Cancel too.
        EXPECT_EQ(on, gfx::Color::whiteColor());
        // A screen without a left button skips this part.
        if (auto cancel = container->navigationBar()->topItem()->leftBarButtonItem()) {
            auto cancelButton = std::dynamic_pointer_cast<ui::Button>(cancel->view());
            ASSERT_TRUE(cancelButton);
            EXPECT_EQ(cancelButton->titleLabel()->textColor(), gfx::Color::whiteColor());
        }
        // Adds up the differences of three channels and leaves alpha out: a plain 0.8 grey against
        // white gives 0.6 and passes, while white that is merely made see-through gives 0 and
        // fails.
        EXPECT_GT(std::abs(on.red - off.red) + std::abs(on.green - off.green) + std::abs(on.blue - off.blue), 0.5)
            << "plainly another look than the enabled one";
    };
    {
        SCOPED_TRACE("list");
        auto list = showList();
        auto table = list->contentView()->tableView();
        table->layoutIfNeeded();
        // If the tap fails, its ASSERT returns only to check(), which then stops at its own test
        // that Done is enabled.
        check(*list, list->reportButton(),
              [&] { ASSERT_TRUE(host.tap(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)))); });
    }
    {
        SCOPED_TRACE("entry");
        auto entry = showEntry();
        check(*entry, entry->reportButton(), [&] { ASSERT_TRUE(host.typeText("7")); });
    }
}

TEST_F(QLYTestCycleScreensTest, TheEntryTakesTheFocusBackWhenTheWindowAsks) {
    auto screen = showEntry();
    auto field = screen->contentView()->contentView()->testCycleText();
    // The field has the focus from the moment the screen shows. It must lose it first, or the last
    // check would pass without the notification doing anything.
    ASSERT_TRUE(field->resignFirstResponder());
    base::NotificationCenter::defaultCenter().post(QLYWindowMakeFirstResponderNotification, nullptr);
    // Read straight after the post, so the focus has to be back by the time post() returns.
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(QLYTestCycleScreensTest, TheEntryCardFitsItsTextAndFieldAtTheTop) {
    auto screen = showEntry();
    auto view = screen->contentView();
    auto content = view->contentView();
    auto label = content->descriptionLabel()->frame();
    EXPECT_EQ(label.origin, (gfx::Point{10, 10}));
    auto field = content->testCycleText()->frame();
    EXPECT_EQ(field.minY(), label.maxY() + 10);
    EXPECT_EQ(field.size.height, 33);
    EXPECT_EQ(field.size.width, label.size.width);
    auto card = view->containerView()->frame();
    EXPECT_EQ(card.origin, (gfx::Point{0, 0}));
    EXPECT_EQ(card.size.width, view->bounds().size.width);
    // Margin 10, label, gap 10, field 33, then 10 + 28 below the field: the label's height plus
    // 91. A label 40 high gives a card of 131. The 0.5 allows for a fractional text height.
    EXPECT_NEAR(card.size.height, label.size.height + 10 + 10 + 33 + 10 + 28, 0.5);
}

}  // namespace
