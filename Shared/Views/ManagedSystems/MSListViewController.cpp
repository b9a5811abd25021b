/*
 * Shows managed systems as rows with a status picture, and opens a menu of three screens for the
 * tapped one. contentBuilder turns a feed document into elements and returns a second function
 * that stores them in MSList. filterContentForSearchText copies the matches to filteredMSList, and
 * listOf picks between the two by table, so rows, cells and taps read the same list. msStatusFor
 * chooses the picture together with the name's inset, which the cell turns into frames in
 * layoutSubviews.
 */
#include "Shared/Views/ManagedSystems/MSListViewController.h"

#include "Platform/Components/ActionSheet/ActionSheetMenu.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Views/Lists/FeedEntries.h"

namespace vko {

// The inset starts at 20, the value msStatusFor gives for a row without a picture.
MSListCell::MSListCell(std::string reuseIdentifier)
    : ui::TableViewCell(Private{}, ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      statusImage(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      statusLabel(std::make_shared<ui::Label>()),
      nameLeftConstraint(std::make_shared<LayoutConstraint>(20)) {
    nameLabel->setFont(systemFontOfSize(17));
    statusLabel->setFont(systemFontOfSize(13));
    statusLabel->setTextColor(gfx::Color::grayColor());
    contentView()->addSubview(statusImage);
    contentView()->addSubview(nameLabel);
    contentView()->addSubview(statusLabel);
}

void MSListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The constraint is tied to the cell here and not in the constructor, where no shared_ptr to
    // the cell exists yet for sharedAs to hand out.
    nameLeftConstraint->setView(sharedAs<ui::View>());
    auto size = contentView()->bounds().size;
    // The picture is centred vertically: in a content view 60 high it starts at (60 - 24) / 2 =
    // 18. It spans x from 12 to 36, so an inset of 45 clears it by 9, while an inset of 20 runs
    // over its place and needs the picture hidden.
    statusImage->setFrame({12, (size.height - 24) / 2, 24, 24});
    double left = nameLeftConstraint->constant();
    // The texts fill the width left of a right margin of 12: with an inset of 45 in a view 320
    // wide they get 320 - 45 - 12 = 263.
    nameLabel->setFrame({left, 8, size.width - left - 12, 24});
    statusLabel->setFrame({left, 32, size.width - left - 12, 18});
}

MSStatus msStatusFor(const std::string& state, const std::string& ledState) {
    bool bad = base::contains(state, "error") || base::contains(state, "incomplete");
    bool led = ledState == "true";
    // The combined case must be tested first, or either single test below would take it. A state
    // containing "error" with the LED at "true" gives ms_botherror; the same state with the LED at
    // "false" gives ms_stateerror.
    if (bad && led) return {"ms_botherror", 45};
    if (bad) return {"ms_stateerror", 45};
    if (led) return {"ms_lederror", 45};
    return {std::nullopt, 20};
}

MSListViewController::MSListViewController()
    : FeedListViewController(Settings{
          .screenName = "MSListViewController", .headerTitle = "Managed Systems", .feedType = "ManagedSystem"}) {}

FeedListViewController::Builder MSListViewController::contentBuilder() {
    // The work is in two steps: the outer function only reads the document and touches no screen,
    // and the inner one, given the screen, stores the result. The list is captured by value
    // because the inner function outlives the outer call.
    return [](const xml::Element& root) -> Applier {
        VKOLog("MSListViewController: Creating Managed System List");
        auto systems = contentElementsOfFeed(root, "ManagedSystem");
        return [systems](FeedListViewController& screen) {
            // The cast is unchecked, so this function must be applied to an MSListViewController
            // and no other screen.
            auto& list = static_cast<MSListViewController&>(screen);
            list.MSList = systems;
        };
    };
}

void MSListViewController::resetLists() {
    MSList.clear();
    filteredMSList.clear();
}

void MSListViewController::registerCells(ui::TableView& table) {
    table.registerCellBuilder(MSListCell::Identifier,
                              [](const std::string& identifier) { return std::make_shared<MSListCell>(identifier); });
}

// Row counts, cells and taps must all go through this choice, or a tap in the search results would
// open a system from the full list.
const std::vector<xml::Element>& MSListViewController::listOf(const ui::TableView& table) const {
    return isSearchResultsTable(table) ? filteredMSList : MSList;
}

void MSListViewController::filterContentForSearchText(const std::string& text, const std::string&) {
    filteredMSList.clear();
    for (const auto& system : MSList) {
        // The match is on any part of the name and ignores case: "prod" finds "Server-PROD1".
        if (base::contains(textAt(system, "SystemName"), text, base::CaseSensitivity::Insensitive)) {
            filteredMSList.push_back(system);
        }
    }
}

long MSListViewController::numberOfRowsInSection(ui::TableView& table, long) {
    auto stored = vko ? vko->restDataEntry(settings().feedType) : std::nullopt;
    // An entry marked NA hides the rows even if MSList still holds systems, and an empty MSList
    // gives no rows in the search table either.
    if ((stored && stored->isNA()) || MSList.empty()) return 0;
    return static_cast<long>(listOf(table).size());
}

ui::TableViewCellPtr MSListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MSListCell>(
        table.dequeueReusableCellWithIdentifier(MSListCell::Identifier, indexPath));
    const auto& list = listOf(table);
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return cell;
    const auto& system = list[static_cast<size_t>(indexPath.row)];
    std::string state = textAt(system, "State");
    auto status = msStatusFor(state, textAt(system, "PhysicalSystemAttentionLEDState"));
    // Both branches matter for a reused cell: the picture is shown or hidden on each fill, and its
    // image is replaced only when there is a new one to show.
    cell->statusImage->setHidden(!status.imageName);
    if (status.imageName) cell->statusImage->setImage(bundleImageNamed(*status.imageName));
    // The inset must change along with the picture's visibility; layoutSubviews reads it at the
    // next layout.
    cell->nameLeftConstraint->setConstant(status.nameInset);
    cell->nameLabel->setText(textAt(system, "SystemName"));
    cell->statusLabel->setText(state);
    // Green needs exactly "operating"; a longer or differently capitalised state stays grey.
    cell->statusLabel->setTextColor(state == "operating" ? successGreen() : gfx::Color::grayColor());
    cell->setAccessibilityLabel(textAt(system, "SystemName"));
    cell->setHidden(false);
    return cell;
}

double MSListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return RowHeight; }

void MSListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto& list = listOf(table);
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(list.size())) {
        // The element is copied and captured by value, since MSList can be refilled or cleared
        // while the menu is open. The screen is held weakly, so an open menu does not keep it
        // alive and a choice made after it is gone does nothing.
        auto system = list[static_cast<size_t>(indexPath.row)];
        auto self = weakAs<MSListViewController>();
        actionsheet::showMenu(actionsheet::Style::Dark, "Managed System", MenuItems, {}, 0, [self, system](long index) {
            if (auto screen = self.lock()) screen->openMenuItem(index, system);
        });
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

void MSListViewController::openMenuItem(long index, const xml::Element& system) {
    // The cases follow the order of MenuItems, so a change to that list must be made here too. Any
    // other index does nothing.
    switch (index) {
        case 0: pushScene(*this, "managedSystemInfo", {.rootXML = system}); break;
        case 1:
            pushScene(*this, "kpxDataView",
                      {.vko = vko,
                       .sysName = textAt(system, "SystemName"),
                       .systemID = textAt(system, "Metadata.Atom.AtomID")});
            break;
        case 2:
            // The system's name travels as partitionName, which makes the partition list show that
            // system's group alone.
            pushScene(*this, "logicalPartitionsView", {.vko = vko, .partitionName = textAt(system, "SystemName")});
            break;
        default: break;
    }
}

}  // namespace vko
