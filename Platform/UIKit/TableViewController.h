#pragma once
// A controller whose view is a table that takes it as data source and delegate. A dynamic table
// answers through the subclass's overrides; a static one (cells laid out beforehand, as a scene
// builder makes them) answers from its sections. Entering editing puts the table in edit mode; a
// refresh control set on it is added to the table; the selection is cleared each time the screen
// is about to appear, unless told not to.

#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    struct StaticSection {
        std::optional<std::string> title;
        std::vector<TableViewCellPtr> cells;
    };

    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);

    std::shared_ptr<TableView> tableView();
    void setTableView(std::shared_ptr<TableView> table);

    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool on) { clearsSelection_ = on; }

    const std::shared_ptr<RefreshControl>& refreshControl() const { return refreshControl_; }
    void setRefreshControl(std::shared_ptr<RefreshControl> control);

    // Makes the table static: these sections and cells, in order.
    void setStaticSections(std::vector<StaticSection> sections);
    const std::vector<StaticSection>& staticSections() const { return static_; }

    // The static sections' answers; a dynamic table overrides these.
    long numberOfSectionsInTableView(TableView& tableView) override;
    long numberOfRowsInSection(TableView& tableView, long section) override;
    TableViewCellPtr cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(TableView& tableView, long section) override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

private:
    TableViewStyle style_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<RefreshControl> refreshControl_;
    std::vector<StaticSection> static_;
    bool clearsSelection_ = true;
};

}  // namespace ui
