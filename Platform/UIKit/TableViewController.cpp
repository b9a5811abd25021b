/*
 * Ties a view controller to one table: setTableView stores the table, makes the controller its
 * data source and delegate and installs it as the view, and loadView goes through the same method
 * for the table it creates. The data source answers come from static_, and an index outside it
 * yields 0, null or nullopt instead of an access. The table may not exist until the view loads, so
 * other methods test table_, and a refresh control set early is added by setTableView.
 */
#include "Platform/UIKit/TableViewController.h"

#include "Platform/UIKit/RefreshControl.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/TableView.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

// Asking for view() first makes sure the view is loaded, so that loadView has filled table_ before
// it is returned.
std::shared_ptr<TableView> TableViewController::tableView() {
    (void)view();
    return table_;
}

void TableViewController::setTableView(std::shared_ptr<TableView> table) {
    table_ = std::move(table);
    if (!table_) return;
    // The controller must already be owned by a shared_ptr here, so this cannot run from a
    // constructor.
    auto self = std::dynamic_pointer_cast<TableViewController>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    if (refreshControl_) table_->addSubview(refreshControl_);
    setView(table_);
}

void TableViewController::loadView() { setTableView(TableView::make(Screen::mainScreen()->bounds(), style_)); }

void TableViewController::setRefreshControl(std::shared_ptr<RefreshControl> control) {
    if (refreshControl_) refreshControl_->removeFromSuperview();
    refreshControl_ = std::move(control);
    if (refreshControl_ && table_) table_->addSubview(refreshControl_);
}

void TableViewController::setStaticSections(std::vector<StaticSection> sections) {
    static_ = std::move(sections);
    if (table_) table_->reloadData();
}

// With no static sections this is 0, not the data source's default of 1, so a subclass with
// dynamic rows must override it too.
long TableViewController::numberOfSectionsInTableView(TableView&) { return static_cast<long>(static_.size()); }

long TableViewController::numberOfRowsInSection(TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(static_.size())) return 0;
    return static_cast<long>(static_[static_cast<size_t>(section)].cells.size());
}

TableViewCellPtr TableViewController::cellForRowAtIndexPath(TableView&, const IndexPath& path) {
    if (path.section < 0 || path.section >= static_cast<long>(static_.size())) return nullptr;
    auto& cells = static_[static_cast<size_t>(path.section)].cells;
    if (path.row < 0 || path.row >= static_cast<long>(cells.size())) return nullptr;
    return cells[static_cast<size_t>(path.row)];
}

std::optional<std::string> TableViewController::titleForHeaderInSection(TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(static_.size())) return std::nullopt;
    return static_[static_cast<size_t>(section)].title;
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!clearsSelection_ || !table_) return;
    if (auto selected = table_->indexPathForSelectedRow()) table_->deselectRowAtIndexPath(*selected, animated);
}

void TableViewController::setEditing(bool editing, bool animated) {
    ViewController::setEditing(editing, animated);
    if (table_) table_->setEditing(editing, animated);
}

}  // namespace ui
