/*
 * Keeps the entries in a vector and answers the table's questions from it, with row n standing for
 * element n. Adding and deleting change the vector first and then tell the table. A chosen entry
 * takes one of two routes to the detail screen: a direct call on a pad, or the segue's destination
 * on a phone. Lookups by row go through objectAt, which turns an invalid path into null.
 */
#include "Mirelo/rovikMasterViewController.h"

#include "Mirelo/Entry.h"
#include "Mirelo/MainStoryboard.h"
#include "Mirelo/Rotation.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/SplitViewController.h"
#include "Platform/UIKit/StoryboardSegue.h"
#include "Platform/UIKit/TableView.h"

namespace mirelo {

void rovikMasterViewController::awakeFromNib() {
    // On a pad the selection stays, as it marks the entry shown alongside, and the popover gets
    // its own size.
    if (isPad()) {
        setClearsSelectionOnViewWillAppear(false);
        setContentSizeForViewInPopover(gfx::Size{320, 600});
    }
    ui::TableViewController::awakeFromNib();
}

void rovikMasterViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    navigationItem()->setLeftBarButtonItem(editButtonItem());
    auto self = sharedAs<rovikMasterViewController>();
    auto add = ui::BarButtonItem::makeWithSystemItem(
        ui::BarButtonSystemItem::Add, self,
        ui::BarButtonItem::method(self, &rovikMasterViewController::insertNewObject));
    add->setAccessibilityLabel("Add");
    navigationItem()->setRightBarButtonItem(add);
    // Cleared first, so the reference stays empty when there is no split view, as on a phone, or
    // when its last controller does not lead to a detail screen.
    detailViewController_.reset();
    if (auto split = splitViewController(); split && !split->viewControllers().empty()) {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(split->viewControllers().back());
        if (nav) detailViewController_ = std::dynamic_pointer_cast<rovikDetailViewController>(nav->topViewController());
    }
}

bool rovikMasterViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return allowsInterfaceOrientation(orientation);
}

unsigned rovikMasterViewController::supportedInterfaceOrientations() const { return allowedInterfaceOrientations(); }

void rovikMasterViewController::insertNewObject(ui::BarButtonItem&) {
    // The vector must grow before the table is told, because a UIKit-style table checks its new
    // row count against the rows announced: with two entries it must find three.
    objects_.insert(objects_.begin(), std::make_shared<Entry>());
    tableView()->insertRowsAtIndexPaths({ui::IndexPath::forRow(0, 0)}, ui::TableViewRowAnimation::Automatic);
}

long rovikMasterViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

long rovikMasterViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(objects_.size());
}

ui::TableViewCellPtr rovikMasterViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    // This relies on the scene's loader having registered a builder for the identifier.
    auto cell = tableView.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    auto object = objectAt(indexPath);
    if (cell && object) cell->textLabel()->setText(object->description());
    return cell;
}

bool rovikMasterViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return true; }

void rovikMasterViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                   const ui::IndexPath& indexPath) {
    // The lookup doubles as the range check for the erase below. With entries A, B and C, deleting
    // row 1 leaves A and C, and the table then removes the same row.
    if (style != ui::TableViewCellEditingStyle::Delete || !objectAt(indexPath)) return;
    objects_.erase(objects_.begin() + indexPath.row);
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
}

void rovikMasterViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto detail = detailViewController_.lock();
    // On a phone the cell's segue does this work. On a pad the weak reference may have lapsed, and
    // then the tap has no effect.
    if (!isPad() || !detail) return;
    if (auto object = objectAt(indexPath)) detail->setDetailItem(object);
}

void rovikMasterViewController::prepareForSegue(ui::StoryboardSegue& segue, const base::ObjectPtr&) {
    if (segue.identifier() != ShowDetailSegue) return;
    // The entry is found through the table's selection, so the row must still be selected when the
    // segue is prepared.
    auto selected = tableView()->indexPathForSelectedRow();
    auto detail = std::dynamic_pointer_cast<rovikDetailViewController>(segue.destinationViewController());
    if (selected && detail) detail->setDetailItem(objectAt(*selected));
}

base::ObjectPtr rovikMasterViewController::objectAt(const ui::IndexPath& indexPath) const {
    // The size is cast to a signed type to match the row. With three entries, rows 0 to 2 of
    // section 0 give an entry; row 3, row -1 or another section gives null.
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<long>(objects_.size())) {
        return nullptr;
    }
    return objects_[static_cast<size_t>(indexPath.row)];
}

}  // namespace mirelo
