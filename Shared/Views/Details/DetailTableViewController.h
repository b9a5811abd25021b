#pragma once
// What the console's read-only detail screens share: a table filling the screen whose sections are
// dictionaries {"data": [row texts]}, each row text "Label:value" made from one element of a feed.
// A cell shows the row text split at every ":": the first piece as its text, the second as its
// detail. The managed-system, partition, virtual-I/O-server and management-console screens derive
// from it and differ in their rows, headers and cell identifier.

#include "Platform/Components/XML/Element.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace vko {

// The row text of a format such as "IP Address:%@" with an element's text ("(null)" for no
// element or no text).
std::string detailRow(const char* format, const xml::Element& element);
// The pieces of a row text split at every ":".
std::vector<std::string> detailRowPieces(const std::string& rowText);
// {"data": rows}.
base::Value detailSection(const std::vector<std::string>& rows);
// The serial number, machine type and model of a MachineTypeModelAndSerialNumber element.
base::Value modelAndSerialSection(const xml::Element& model);

class DetailTableViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    // The sections' headers in order; a section number beyond them has an empty header.
    DetailTableViewController(std::string cellIdentifier, std::vector<std::string> headers);

    void loadView() override;
    // The table's separators from 10 to 15 points inside, the table made this screen's, and the
    // back button of screens pushed above it a bare arrow.
    void viewDidLoad() override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The row text at a path; empty for a path that is not there.
    std::string rowTextAt(const ui::IndexPath& indexPath) const;

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    // An array of sections.
    const base::Value& tableData() const { return tableData_; }

protected:
    // A cell of the screen's identifier has its texts; a screen may add to it.
    virtual void configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath, const std::string& detail) {
        (void)cell;
        (void)indexPath;
        (void)detail;
    }

    base::Value tableData_ = base::Value::array();
    std::weak_ptr<ui::TableView> tableView_;

private:
    std::string cellIdentifier_;
    std::vector<std::string> headers_;
};

}  // namespace vko
