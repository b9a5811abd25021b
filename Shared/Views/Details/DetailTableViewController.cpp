/*
 * Builds row texts from feed elements and serves them to a table as label and value. The free
 * functions make the sections that tableData_ holds; it starts as an empty array, so the table has
 * no sections until it is filled. loadView makes the table and registers its cell builder, and
 * viewDidLoad then connects the table to this object. The data source methods check each index
 * before use, so a path outside the data gives an empty result.
 */
#include "Shared/Views/Details/DetailTableViewController.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Shared/Application/UIFont+System.h"

namespace vko {

std::string detailRow(const char* format, const xml::Element& element) { return base::format(format, element.text()); }

std::vector<std::string> detailRowPieces(const std::string& rowText) { return base::split(rowText, ":"); }

// "data" is the key that numberOfRowsInSection and rowTextAt read back, so the three must agree on
// it.
base::Value detailSection(const std::vector<std::string>& rows) {
    base::Value data = base::Value::array();
    for (const auto& row : rows) data.push_back(row);
    base::Value section = base::Value::object();
    section["data"] = std::move(data);
    return section;
}

// The order of the list is the order on the screen. A Model element with the text "42A" becomes
// "Model:42A", shown as "Model" with the detail "42A".
base::Value modelAndSerialSection(const xml::Element& model) {
    return detailSection({
        detailRow("Serial Number:%@", model.childNamed("SerialNumber")),
        detailRow("Machine Type:%@", model.childNamed("MachineType")),
        detailRow("Model:%@", model.childNamed("Model")),
    });
}

DetailTableViewController::DetailTableViewController(std::string cellIdentifier, std::vector<std::string> headers)
    : cellIdentifier_(std::move(cellIdentifier)), headers_(std::move(headers)) {}

void DetailTableViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(gfx::Color::whiteColor());
    auto table = ui::TableView::make(root->bounds());
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // cellForRowAtIndexPath dequeues by this same identifier, so the builder must be registered
    // before the table asks for rows.
    table->registerCellBuilder(cellIdentifier_, [](const std::string& identifier) {
        auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Value1, identifier);
        cell->textLabel()->setFont(systemFontOfSize(16));
        cell->detailTextLabel()->setFont(systemFontOfSize(16));
        return cell;
    });
    root->addSubview(table);
    // A weak reference: the root view owns the table. tableView() can therefore be null, which
    // viewDidLoad checks.
    tableView_ = table;
    setView(root);
}

void DetailTableViewController::viewDidLoad() {
    auto table = tableView();
    if (table) {
        table->setSeparatorInset({0, 10, 0, 15});
        table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
        table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    }
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::makeWithTitle("", ui::BarButtonItemStyle::Plain, nullptr, nullptr));
}

// The data, not the headers, sets the number of sections; a header without a section is not shown.
long DetailTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(tableData_.size());
}

long DetailTableViewController::numberOfRowsInSection(ui::TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(tableData_.size())) return 0;
    // A section without a "data" array yields null here and counts as having no rows.
    const base::Value* rows = base::arrayFor(tableData_[static_cast<size_t>(section)], "data");
    return rows ? static_cast<long>(rows->size()) : 0;
}

std::optional<std::string> DetailTableViewController::titleForHeaderInSection(ui::TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(headers_.size())) return std::string();
    return headers_[static_cast<size_t>(section)];
}

// The range checks come before the casts to size_t, where a negative number would turn into a huge
// index.
std::string DetailTableViewController::rowTextAt(const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(tableData_.size())) return {};
    const base::Value* rows = base::arrayFor(tableData_[static_cast<size_t>(indexPath.section)], "data");
    if (!rows || indexPath.row < 0 || indexPath.row >= static_cast<long>(rows->size())) return {};
    const auto& row = (*rows)[static_cast<size_t>(indexPath.row)];
    // A row that holds something other than a string reads as empty text.
    return row.is_string() ? row.get<std::string>() : std::string();
}

ui::TableViewCellPtr DetailTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(cellIdentifier_, indexPath);
    if (!cell) return cell;
    auto pieces = detailRowPieces(rowTextAt(indexPath));
    // Missing pieces become empty strings. They are still set below, so a reused cell does not
    // keep the texts of its former row.
    std::string text = pieces.empty() ? std::string() : pieces[0];
    std::string detail = pieces.size() > 1 ? pieces[1] : std::string();
    cell->textLabel()->setText(text);
    cell->detailTextLabel()->setText(detail);
    cell->setAccessibilityLabel(text);
    // Called last, so that a derived screen's changes to the cell are not overwritten.
    configureCell(*cell, indexPath, detail);
    return cell;
}

}  // namespace vko
