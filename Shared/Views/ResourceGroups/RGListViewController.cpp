/*
 * Shows resource groups in two stages. The applier from contentBuilder stores the parsed groups
 * and calls lookUpMemberStates, which gathers member links, fetches their states on the global
 * queue and comes back to the main queue to store groupCounts and reload the table. groupCounts
 * runs parallel to groups by row and is empty until then, so cells show dashes. lookupGeneration_
 * ties an answer to the list it was asked for. The order good, off, alert, error is shared by
 * stateCountIndex, StateCounts and the cell's dots and labels, so it has to change in all of them
 * together.
 */
#include "Shared/Views/ResourceGroups/RGListViewController.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Format.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Controllers/REST/LookupCancellation.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Lists/FeedEntries.h"

#include <unordered_map>

namespace vko {

// The match is exact and case-sensitive, so "Running" gives none. Two words share each of the
// first two slots, which lets systems and partitions add to the same tally.
std::optional<size_t> stateCountIndex(const std::string& state) {
    if (state == "operating" || state == "running") return 0;
    if (state == "not available" || state == "not activated") return 1;
    if (state == "alert") return 2;
    if (state == "error") return 3;
    return std::nullopt;
}

// Compares exactly, case included: "Red" gives "rg_red", while "red" gives none.
std::optional<std::string> groupColorImageName(const std::string& color) {
    static const std::pair<const char*, const char*> table[] = {
        {"Cyan", "rg_cyan"},     {"Green", "rg_green"},   {"Red", "rg_red"},
        {"Purple", "rg_purple"}, {"Blue", "rg_blue"},     {"Grey", "rg_grey"},
        {"Yellow", "rg_yellow"}, {"Orange", "rg_orange"}, {"Pink", "rg_pink"},
    };
    for (const auto& [name, image] : table) {
        if (color == name) return std::string(image);
    }
    return std::nullopt;
}

RGListCell::RGListCell(std::string reuseIdentifier)
    : ui::TableViewCell(Private{}, ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      groupNameLabel(std::make_shared<ui::Label>()),
      goodCountLabel(std::make_shared<ui::Label>()),
      offCountLabel(std::make_shared<ui::Label>()),
      alertCountLabel(std::make_shared<ui::Label>()),
      errorCountLabel(std::make_shared<ui::Label>()),
      resourceCountLabel(std::make_shared<ui::Label>()),
      groupTag(std::make_shared<ui::ImageView>()) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    groupNameLabel->setFont(systemFontOfSize(17));
    resourceCountLabel->setFont(systemFontOfSize(12));
    resourceCountLabel->setTextColor(gfx::Color::grayColor());
    resourceCountLabel->setTextAlignment(gfx::TextAlignment::Right);
    contentView()->addSubview(groupTag);
    contentView()->addSubview(groupNameLabel);
    contentView()->addSubview(resourceCountLabel);
    // Index i means the same state in both arrays, and countDots_ keeps that order for
    // layoutSubviews.
    const gfx::Color dots[] = {dashboardGreen(), dashboardGrey(), dashboardYellow(), dashboardRed()};
    const std::shared_ptr<ui::Label> labels[] = {goodCountLabel, offCountLabel, alertCountLabel, errorCountLabel};
    for (size_t i = 0; i < 4; ++i) {
        auto dot = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
        dot->setBackgroundColor(dots[i]);
        // Half of the 10-point side, which turns the square view into a round dot.
        dot->layer()->setCornerRadius(5);
        countDots_.push_back(dot);
        contentView()->addSubview(dot);
        labels[i]->setFont(systemFontOfSize(14));
        contentView()->addSubview(labels[i]);
    }
    // A new cell starts with dashes, so it never shows blank counts before the first lookup has
    // answered.
    clearStateCounts();
}

void RGListCell::layoutSubviews() {
    // The base class lays out first, because the frames below are worked out from the content
    // view's bounds.
    ui::TableViewCell::layoutSubviews();
    auto size = contentView()->bounds().size;
    groupTag->setFrame({12, 12, 8, size.height - 24});
    groupNameLabel->setFrame({30, 10, size.width - 140, 24});
    resourceCountLabel->setFrame({size.width - 112, 12, 100, 20});
    const std::shared_ptr<ui::Label> labels[] = {goodCountLabel, offCountLabel, alertCountLabel, errorCountLabel};
    // Four equal columns share the width right of the 30-point margin. At a width of 375 a column
    // is 86.25, so the dots stand at 30, 116.25, 202.5 and 288.75, and the first label starts at
    // 46 and is 66.25 wide.
    double column = (size.width - 30) / 4;
    for (size_t i = 0; i < 4; ++i) {
        double x = 30 + column * static_cast<double>(i);
        countDots_[i]->setFrame({x, 48, 10, 10});
        labels[i]->setFrame({x + 16, 43, column - 20, 20});
    }
}

void RGListCell::setResourceCount(long count) {
    resourceCountLabel->setText(count == 1 ? std::string("1 Resource") : base::format("%li Resources", count));
}

void RGListCell::setGroupColor(const std::string& color) {
    auto image = groupColorImageName(color);
    // A colour without a picture sets a null image, which clears what a reused cell showed before.
    groupTag->setImage(image ? bundleImageNamed(*image) : nullptr);
}

void RGListCell::setStateCounts(const StateCounts& counts) {
    goodCountLabel->setText(std::to_string(counts[0]));
    offCountLabel->setText(std::to_string(counts[1]));
    alertCountLabel->setText(std::to_string(counts[2]));
    errorCountLabel->setText(std::to_string(counts[3]));
}

void RGListCell::clearStateCounts() {
    for (const auto& label : {goodCountLabel, offCountLabel, alertCountLabel, errorCountLabel}) label->setText("-");
}

RGListViewController::RGListViewController()
    : FeedListViewController(Settings{.screenName = "RGListViewController",
                                      .headerTitle = "Resource Groups",
                                      .feedType = "Group",
                                      .zone = PublishedZone::UTC,
                                      .searchable = false,
                                      .createsRestData = false}) {}

// The returned builder only parses; the applier it hands back carries the parsed groups and is the
// part that touches the screen. The static_cast holds because this builder is made for an
// RGListViewController.
FeedListViewController::Builder RGListViewController::contentBuilder() {
    return [](const xml::Element& root) -> Applier {
        auto found = contentElementsOfFeed(root, "Group");
        return [found](FeedListViewController& screen) {
            auto& list = static_cast<RGListViewController&>(screen);
            list.groups = found;
            // Has to follow the assignment above, since the links are read from groups.
            list.lookUpMemberStates();
        };
    };
}

void RGListViewController::resetLists() {
    groups.clear();
    groupCounts.clear();
    // Lookups still running for the cleared list then fail the generation check, so they can't put
    // counts back.
    ++lookupGeneration_;
}

void RGListViewController::registerCells(ui::TableView& table) {
    table.registerCellBuilder(RGListCell::Identifier,
                              [](const std::string& identifier) { return std::make_shared<RGListCell>(identifier); });
}

std::vector<std::string> RGListViewController::memberStateLinks(const xml::Element& group) {
    std::vector<std::string> links;
    const std::pair<const char*, const char*> kinds[] = {{"AssociatedLogicalPartitions", "/quick/PartitionState"},
                                                         {"AssociatedVirtualIOServers", "/quick/PartitionState"},
                                                         {"AssociatedManagedSystems", "/quick/State"}};
    for (const auto& [members, suffix] : kinds) {
        for (const auto& link : group.childNamed(members).childrenNamed("link")) {
            // The suffix is appended to the member's own href, so "x/7" under
            // AssociatedManagedSystems becomes "x/7/quick/State".
            if (auto href = link.attributeNamed("href")) links.push_back(*href + suffix);
        }
    }
    return links;
}

void RGListViewController::lookUpMemberStates() {
    // The number is taken before the work starts and travels with it, to be compared when the
    // answers arrive.
    const unsigned long generation = ++lookupGeneration_;
    groupCounts.clear();
    std::vector<std::vector<std::string>> members;
    // The links are gathered here, one entry per group in row order, so the background block works
    // on its own copy and never reads groups.
    for (const auto& group : groups) members.push_back(memberStateLinks(group));
    auto record = vko;
    auto lookups = lookupCancellation();
    // Held weakly, so a slow lookup doesn't keep a closed screen alive.
    auto self = weakAs<RGListViewController>();
    base::dispatch::async(base::dispatch::globalQueue(), [self, generation, members, record, lookups] {
        // A member of several groups is asked once.
        std::vector<std::string> links;
        std::unordered_map<std::string, size_t> index;
        for (const auto& group : members) {
            for (const auto& link : group) {
                // links.size() is the position the link is about to take, and a repeated link
                // keeps its first one. Groups {A, B} and {B, C} give links A, B, C, and the second
                // group later reads states 1 and 2.
                if (index.try_emplace(link, links.size()).second) links.push_back(link);
            }
        }
        // The states are used as soon as this call returns, which is why it runs off the main
        // queue. Indexing below relies on one answer per link, in the order of links.
        auto states = RESTHandler::sharedInstance()->fetchDataFromAtomLinks(links, record, lookups);
        // After a cancel nothing is tallied, so the rows keep their dashes.
        if (lookups->isCancelled()) return;
        std::vector<StateCounts> counts;
        for (const auto& group : members) {
            StateCounts tally{0, 0, 0, 0};
            for (const auto& link : group) {
                const auto& state = states[index.at(link)];
                if (!state) continue;
                // A member without an answer or with an unlisted state adds nothing, so a tally
                // can sum to less than the resource count. "running", "alert" and "starting" give
                // {1, 0, 1, 0}.
                if (auto at = stateCountIndex(*state)) ++tally[*at];
            }
            counts.push_back(tally);
        }
        // Views and groupCounts are touched on the main queue only from here.
        base::dispatch::async(base::dispatch::mainQueue(), [self, generation, counts] {
            auto list = self.lock();
            // If a lookup started as generation 3 and the list has since moved to 4, its counts
            // are dropped; they would otherwise land by row number on other groups.
            if (!list || list->lookupGeneration_ != generation) return;
            list->groupCounts = counts;
            list->tableView->reloadData();
        });
    });
}

long RGListViewController::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(groups.size()); }

ui::TableViewCellPtr RGListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RGListCell>(
        table.dequeueReusableCellWithIdentifier(RGListCell::Identifier, indexPath));
    // A row outside groups gets the cell as dequeued, and a cell of another type comes back as
    // null.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(groups.size())) return cell;
    const auto row = static_cast<size_t>(indexPath.row);
    const auto& group = groups[row];
    cell->groupNameLabel->setText(textAt(group, "GroupName"));
    cell->setAccessibilityLabel(textAt(group, "GroupName"));
    cell->setGroupColor(textAt(group, "GroupColor"));
    size_t members = 0;
    // Counts every link element, including one without href that memberStateLinks leaves out.
    for (const char* kind : {"AssociatedLogicalPartitions", "AssociatedVirtualIOServers", "AssociatedManagedSystems"})
        members += group.childNamed(kind).childrenNamed("link").size();
    cell->setResourceCount(static_cast<long>(members));
    // Either branch writes all four labels, so a reused cell can't keep another group's counts.
    if (row < groupCounts.size()) {
        cell->setStateCounts(groupCounts[row]);
    } else {
        cell->clearStateCounts();
    }
    return cell;
}

double RGListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return RGListCell::RowHeight;
}

}  // namespace vko
