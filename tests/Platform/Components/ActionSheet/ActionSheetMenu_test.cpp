/*
 * Shows action sheets in a test window and drives them with simulated taps and a clock that the
 * tests move by hand. The fixture opens a three-item menu and waits for its slide-in; its handler
 * notes the chosen index and whether the sheet had already left the window. The tests then check
 * what a tap closes, which input is refused with a log line, and which colours and titles appear.
 * A tap only starts the closing slide, so results are read after the clock has moved on.
 */
#include "Platform/Components/ActionSheet/ActionSheetMenu.h"

#include "tests/Platform/Components/ComponentTesting.h"

namespace {

using actionsheet::ActionSheetMenu;
using actionsheet::Style;

class ActionSheets : public component_testing::ComponentTest {
protected:
    ActionSheets() {
        window = makeWindow();
        window->makeKeyWindow();
    }
    std::shared_ptr<ActionSheetMenu> showSystemMenu() {
        auto menu = actionsheet::showMenu(Style::Dark, "Managed System",
                                          {"System Information", "Performance Monitoring", "Logical Partitions"}, {}, 0,
                                          [this](long index) {
                                              chosen.push_back(index);
                                              // Runs after showSystemMenu has returned, so
                                              // lastMenu is already set by then; the handler
                                              // itself is handed nothing but the index.
                                              menuWasGoneWhenCalled = !lastMenu->superview();
                                          });
        lastMenu = menu;
        advance(actionsheet::SlideDuration);
        return menu;
    }
    ui::WindowPtr window;
    std::vector<long> chosen;
    std::shared_ptr<ActionSheetMenu> lastMenu;
    bool menuWasGoneWhenCalled = false;
};

TEST_F(ActionSheets, ATappedItemClosesTheSheetThenHandsItsIndexToTheHandler) {
    auto menu = showSystemMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->superview(), window);
    EXPECT_EQ(menu->frame(), window->bounds());
    ASSERT_EQ(menu->itemButtons().size(), 3u);
    EXPECT_TRUE(host.tap(menu->itemButtons()[1]));
    EXPECT_TRUE(chosen.empty()) << "not while the sheet is closing";
    advance(actionsheet::SlideDuration);
    // The handler may come one turn after the slide has ended, so a zero-length step follows
    // before the index is read.
    advance(0);
    EXPECT_EQ(chosen, std::vector<long>({1}));
    EXPECT_TRUE(menuWasGoneWhenCalled);
    EXPECT_FALSE(menu->isShown());
}

TEST_F(ActionSheets, CancelAndTheBackdropCallNothing) {
    auto menu = showSystemMenu();
    EXPECT_TRUE(host.tap(menu->cancelButton()));
    advance(1);
    EXPECT_FALSE(menu->superview());

    menu = showSystemMenu();
    EXPECT_TRUE(host.tap({160, 40})) << "above the sheet";
    advance(1);
    EXPECT_FALSE(menu->superview());
    // A tap on the sheet's title is no choice and no cancel.
    menu = showSystemMenu();
    gfx::Point title = menu->sheetView()->convertPointToView({100, 20}, nullptr);
    EXPECT_TRUE(host.tap(title));
    advance(1);
    EXPECT_EQ(menu->superview(), window);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ActionSheets, BadInputCallsNothingAndLogsOneLine) {
    auto menu = showSystemMenu();
    // Drops whatever showing the menu logged, so that the counts below belong to the bad calls
    // alone.
    takeLog();
    // With three items the valid indexes are 0 to 2, so 3 is the first one past the end.
    for (long index : {3L, 100L, -1L}) {
        menu->chooseItem(index);
        EXPECT_EQ(takeLog().size(), 1u) << index;
    }
    advance(1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(menu->isShown()) << "a bad index leaves the menu open";

    // A second show of a shown menu, a menu without items, no view, a zero-sized view.
    EXPECT_FALSE(menu->showInView(window));
    EXPECT_EQ(takeLog().size(), 1u);
    auto empty = ActionSheetMenu::make(Style::Dark, "Nothing", {}, {}, 0, [this](long i) { chosen.push_back(i); });
    EXPECT_FALSE(empty->showInView(window));
    EXPECT_EQ(takeLog().size(), 1u);
    auto other = ActionSheetMenu::make(Style::Dark, "T", {"A"}, {}, 0, [](long) {});
    EXPECT_FALSE(other->showInView(nullptr));
    EXPECT_EQ(takeLog().size(), 1u);
    auto zero = makeView({10, 10, 0, 0});
    window->addSubview(zero);
    EXPECT_FALSE(other->showInView(zero));
    EXPECT_EQ(takeLog().size(), 1u);
    EXPECT_TRUE(zero->subviews().empty());
}

TEST_F(ActionSheets, TheDarkStyleDrawsLightTextOnADarkSheetAndMarksTheSelectedItem) {
    auto menu = showSystemMenu();
    auto image = host.snapshot();
    auto row = menu->itemButtons()[2]->convertRectToView(menu->itemButtons()[2]->bounds(), nullptr);
    // Four points in from the row's left edge lies beside the title, so this pixel is the sheet's
    // own dark grey.
    EXPECT_TRUE(uikit_testing::pixelIs(image, int(row.minX()) + 4, int(row.midY()), gfx::Color::withWhite(0.13), 0.05));
    bool light = false;
    // Where the glyphs fall depends on the font, so the row's middle line is searched for a light
    // pixel instead of testing one fixed point.
    for (int x = int(row.minX()); x < int(row.maxX()); ++x) {
        if (image->colorAt(x, int(row.midY())).red > 0.7) light = true;
    }
    EXPECT_TRUE(light) << "the item's title";
    // showSystemMenu passes 0 as the selected index, so item 0 has the tint colour and item 1 must
    // not.
    EXPECT_EQ(menu->itemButtons()[0]->titleColorForState(ui::ControlStateNormal), ui::View::defaultTintColor());
    EXPECT_NE(menu->itemButtons()[1]->titleColorForState(ui::ControlStateNormal), ui::View::defaultTintColor());
    // The dimmed backdrop shows above the sheet.
    EXPECT_TRUE(uikit_testing::pixelIs(image, 160, 40, gfx::Color::withWhite(0.6), 0.05));
}

TEST_F(ActionSheets, SubtitlesGoUnderTheirItemsAndManyItemsScroll) {
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i) items.push_back("Item " + std::to_string(i));
    auto menu = ActionSheetMenu::make(Style::Light, "Many", items, {"first"}, 0, [](long) {});
    ASSERT_TRUE(menu->showInView(window));
    advance(actionsheet::SlideDuration);
    // The subtitle list is shorter than the item list: item 0 gets its subtitle after a line
    // break, item 1 keeps its bare title.
    EXPECT_EQ(menu->itemButtons()[0]->currentTitle(), "Item 0\nfirst");
    EXPECT_EQ(menu->itemButtons()[1]->currentTitle(), "Item 1");
    EXPECT_GE(menu->sheetView()->frame().minY(), 0) << "the sheet stays on screen";
}

}  // namespace
