/*
 * Follows one search from focusing the bar to closing it again. A single controller is the list
 * screen, the data source and delegate of both tables, and the delegate of the search; it tells
 * the tables apart by address. Typed text reaches it as a search string, it refills the filtered
 * texts, and the results table shows those while the list keeps its own rows. A tap on a result
 * pushes a detail controller titled with the text of that row.
 */
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/SearchDisplayController.h"

#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TableViewController.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using uikit_testing::UIKitTest;
using Texts = std::vector<std::string>;

// A list screen: the same data source and delegate serve the list and the search results.
class Systems : public ui::TableViewController, public ui::SearchDisplayDelegate {
public:
    long numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    long numberOfRowsInSection(ui::TableView& table, long) override { return static_cast<long>(rows(table).size()); }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText(rows(table)[static_cast<size_t>(path.row)]);
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        auto detail = std::make_shared<ui::ViewController>();
        detail->setTitle(rows(table)[static_cast<size_t>(path.row)]);
        navigationController()->pushViewController(detail, false);
    }
    // Matching is a case-sensitive substring test, so "beta" keeps beta-2 and beta-3, and an empty
    // string would keep all four. Returning true asks for the results table to be reloaded from
    // the new texts.
    bool shouldReloadTableForSearchString(ui::SearchDisplayController&, const std::string& text) override {
        asked.push_back(text);
        filtered.clear();
        for (auto& s : all) {
            if (s.find(text) != std::string::npos) filtered.push_back(s);
        }
        return true;
    }
    // Until the test has assigned the search controller, any table gets the full list. The result
    // refers to a member, so a reference to the filtered texts sees the next search's changes.
    const Texts& rows(ui::TableView& table) const {
        return search && &table == search->searchResultsTableView().get() ? filtered : all;
    }
    Texts all{"alpha-1", "beta-2", "beta-3", "gamma-4"};
    Texts filtered;
    Texts asked;
    std::shared_ptr<ui::SearchDisplayController> search;
};

class UISearch : public UIKitTest {};

TEST_F(UISearch, TypingFiltersIntoTheResultsTableAndATapOpensTheResult) {
    auto list = std::make_shared<Systems>();
    auto nav = ui::NavigationController::make(list);
    auto bar = ui::SearchBar::make({0, 0, 320, 0});
    bar->sizeToFit();
    EXPECT_EQ(bar->frame().size.height, ui::SearchBar::Height);
    list->tableView()->setTableHeaderView(bar);
    list->search = ui::SearchDisplayController::make(bar, list);
    list->search->setDelegate(list);
    list->search->setSearchResultsDataSource(list);
    list->search->setSearchResultsDelegate(list);
    makeWindow()->setRootViewController(nav);
    advance(0);

    ASSERT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(bar->searchField()->isFirstResponder());
    EXPECT_TRUE(list->search->isActive());
    auto results = list->search->searchResultsTableView();
    EXPECT_FALSE(results->superview()) << "no results table before there is text";

    host.typeText("beta");
    // Looks at the last string only, since typing may ask the delegate more than once on the way
    // to the full word.
    EXPECT_EQ(list->asked.back(), "beta");
    EXPECT_EQ(results->superview(), list->tableView());
    EXPECT_EQ(results->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4) << "the list itself keeps all";
    advance(0);

    // Row 1 tells the two lists apart: it is beta-3 among the results but beta-2 in the full list,
    // so the title proves the tap was answered from the filtered texts.
    ASSERT_TRUE(host.tap(results->cellForRowAtIndexPath({0, 1})));
    EXPECT_EQ(nav->topViewController()->title(), "beta-3");

    list->search->setActive(false);
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(results->superview());
    EXPECT_FALSE(bar->searchField()->isFirstResponder());
}

}  // namespace
