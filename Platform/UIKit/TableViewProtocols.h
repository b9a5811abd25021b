#pragma once
// What a table view asks of its data source and tells its delegate, and its styles, in a header of
// their own so that a header that only adopts them needs not the table and its cells.

#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/ScrollViewDelegate.h"

#include <optional>
#include <string>

namespace ui {

enum class TableViewStyle : int { Plain = 0, Grouped = 1 };

// Its values are in TableViewCell.h.
enum class TableViewCellEditingStyle : int;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfRowsInSection(TableView& tableView, long section) = 0;
    // The cell to show for the row (dequeued or made); none leaves the row empty.
    virtual TableViewCellPtr cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
    virtual long numberOfSectionsInTableView(TableView& tableView) {
        (void)tableView;
        return 1;
    }
    // None or the empty text: the section has no header.
    virtual std::optional<std::string> titleForHeaderInSection(TableView& tableView, long section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    virtual bool canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return true;
    }
    // The user confirmed a deletion (or insertion); the data source changes its data and tells
    // the table (deleteRowsAtIndexPaths).
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) {
        (void)tableView;
        (void)style;
        (void)indexPath;
    }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // By default the table's rowHeight.
    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    // Just before the cell is shown for the row (each time it comes into view).
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {
        (void)tableView;
        (void)cell;
        (void)indexPath;
    }
    // After a tap selected the row (not after selectRowAtIndexPath).
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    // By default Delete.
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
};

}  // namespace ui
