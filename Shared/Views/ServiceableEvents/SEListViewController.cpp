/*
 * Lists serviceable events from the feed, with a search over their titles. The applier from
 * contentBuilder fills SEList, and filterContentForSearchText derives filteredSEList from it. The
 * main table and the search results table share the same data source methods, so each of these
 * asks listOf which list belongs to the table at hand. Selecting a row hands that event's element
 * to the detail scene, which needs no fetch of its own.
 */
#include "Shared/Views/ServiceableEvents/SEListViewController.h"

#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Views/Lists/FeedEntries.h"
#include "Shared/Views/Lists/HeaderTitleView.h"

namespace vko {

namespace {

// The labels are found again by tag when a row is filled, so the tags set here and those read in
// cellForRowAtIndexPath have to match.
ui::TableViewCellPtr makeEventCell(const std::string& identifier) {
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, identifier);
    auto title = std::make_shared<ui::Label>(gfx::Rect{15, 6, 290, 22});
    title->setTag(SETitleTag);
    title->setFont(systemFontOfSize(16));
    // The width of 290 is only a starting value; the mask lets the label grow with the cell.
    title->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    auto time = std::make_shared<ui::Label>(gfx::Rect{15, 28, 290, 18});
    time->setTag(SETimeTag);
    time->setFont(systemFontOfSize(12));
    time->setTextColor(gfx::Color::grayColor());
    time->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    cell->contentView()->addSubview(title);
    cell->contentView()->addSubview(time);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

}  // namespace

// Approval state "Open" and problem number 12 give "Open (#12)". Cells, accessibility labels and
// the search all use this text, so a change here also changes what a search finds.
std::string serviceableEventTitle(const xml::Element& event) {
    return textAt(event, "ApprovalState") + base::format(" (#%@)", textAt(event, "problemNumber"));
}

SEListViewController::SEListViewController()
    : FeedListViewController(Settings{.screenName = "SEListViewController",
                                      .headerTitle = "Serviceable Events",
                                      .feedType = "ServiceableEvent",
                                      .schema = "sem",
                                      .tableInsets = {0, 15, 0, 17},
                                      .resultsInsets = {0, 15, 0, 17},
                                      .endsRefreshingAfterFetch = true,
                                      .ownFetchName = "fetchServiceableEvents"}) {}

FeedListViewController::Builder SEListViewController::contentBuilder() {
    return [](const xml::Element& root) -> Applier {
        VKOLog("SEListViewController: Creating SE list");
        auto events = contentElementsOfFeed(root, "ServiceableEvent");
        // The applier holds the parsed events and replaces SEList whole. The cast holds because
        // this builder is made for an SEListViewController.
        return [events](FeedListViewController& screen) { static_cast<SEListViewController&>(screen).SEList = events; };
    };
}

void SEListViewController::resetLists() {
    SEList.clear();
    // Cleared together with SEList, so the results table can't go on showing events of the old
    // list.
    filteredSEList.clear();
}

void SEListViewController::registerCells(ui::TableView& table) {
    table.registerCellBuilder(CellIdentifier, makeEventCell);
}

// Returns a reference to the member list, not a copy, so it is valid only until that list is next
// changed.
const std::vector<xml::Element>& SEListViewController::listOf(const ui::TableView& table) const {
    return isSearchResultsTable(table) ? filteredSEList : SEList;
}

// Starts again from SEList each time, so shortening the text brings events back. The match ignores
// case and looks at the title alone: "#12" finds "Open (#12)", while a report time finds nothing.
// The second argument is unused.
void SEListViewController::filterContentForSearchText(const std::string& text, const std::string&) {
    filteredSEList.clear();
    for (const auto& event : SEList) {
        if (base::contains(serviceableEventTitle(event), text, base::CaseSensitivity::Insensitive)) {
            filteredSEList.push_back(event);
        }
    }
}

long SEListViewController::numberOfRowsInSection(ui::TableView& table, long) {
    return static_cast<long>(listOf(table).size());
}

ui::TableViewCellPtr SEListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    // Without an appliance, or with no usable stored entry for this feed, the header shows "N/A"
    // and the cell goes back unfilled.
    auto stored = vko ? vko->restDataEntry(settings().feedType) : std::nullopt;
    if (!stored || stored->isNA()) {
        setHeaderTitle(*this, settings().headerTitle, "N/A");
        return cell;
    }
    const auto& list = listOf(table);
    // The row is checked against the list of the asking table, as the two lists can differ in
    // length.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return cell;
    const auto& event = list[static_cast<size_t>(indexPath.row)];
    auto title = serviceableEventTitle(event);
    // A cell without this tagged label is simply left without the text.
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(SETitleTag))) label->setText(title);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(SETimeTag))) {
        // Shown as received, unlike the detail screen, which formats the same field as a time.
        label->setText(textAt(event, "lastReportedTimestamp"));
    }
    cell->setAccessibilityLabel(title);
    return cell;
}

// The time label ends at 28 + 18 = 46, which leaves 6 points below it, the same as above the
// title.
double SEListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 52; }

void SEListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // Picks the list the same way the cells do, so a tap in the search results opens the event
    // shown there and not the one at that row of the full list.
    const auto& list = listOf(table);
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(list.size())) {
        pushScene(*this, "serviceableEventsDetail", {.rootXML = list[static_cast<size_t>(indexPath.row)]});
    }
    // Runs whether or not a scene was pushed, so the row doesn't stay highlighted.
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vko
