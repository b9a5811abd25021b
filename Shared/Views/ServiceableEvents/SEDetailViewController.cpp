/*
 * Turns one event element into text rows and shows them in a grouped table. eventDetailSections
 * builds everything up front as "label~value" strings, and cellForRowAtIndexPath splits them again
 * at the "~". The data goes one way: rootXML, then tableData, then cells. rootXML has to be set
 * before the view loads, because viewDidLoad fills tableData once and a later change to the
 * element isn't picked up. Section 0 is the event itself and each following section is one
 * replaceable unit.
 */
#include "Shared/Views/ServiceableEvents/SEDetailViewController.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"

#include <cstdlib>

namespace vko {

namespace {

// The text at the path, "(null)" when there is none (a missing value shows as the platform does).
std::string valueAt(const xml::Element& element, std::string_view path) {
    return element.childWithPath(path).text().value_or("(null)");
}

}  // namespace

// Missing text and text that doesn't start with a number both count as 0 and show the epoch rather
// than an error. In UTC "5400" reads "01:30 01/01".
std::string eventTimeText(const std::optional<std::string>& seconds) {
    double value = seconds ? std::strtod(seconds->c_str(), nullptr) : 0;
    base::DateFormatter formatter;
    // "hh" is the 12-hour clock and the pattern has no day-half mark, so 01:30 and 13:30 read
    // alike. Day comes before month.
    formatter.setDateFormat("hh:mm dd/MM");
    return formatter.stringFromDate(base::Date(value));
}

std::vector<std::vector<std::string>> eventDetailSections(const xml::Element& event) {
    // Describes one row: the format with its label before the "~", the dotted path of the value
    // below the element, and whether the value goes through eventTimeText.
    struct Row {
        const char* format;
        const char* path;
        bool time;
    };
    // The order here is the order on screen. Three rows set the time flag; the others show the
    // element's text as it stands.
    static const Row mainRows[] = {
        {"Problem Number~%@", "problemNumber", false},
        {"Call Home Intended~%@", "callHomeEnabled", false},
        {"Prob Mgmt Hardware Record~%@", "problemManagementHardwareRecord", false},
        {"Approval State~%@", "ApprovalState", false},
        {"Reference Code~%@", "referenceCode", false},
        {"Reference Code Extension~%@", "referenceCodeExtension", false},
        {"System Reference Code~%@", "systemReferenceCode", false},
        {"Status~%@", "problemState", false},
        {"Firmware Fix~%@", "firmwareFix", false},
        {"First Reported Time~%@", "firstReportedTimestamp", true},
        {"Last Reported Time~%@", "lastReportedTimestamp", true},
        {"Data Event Time~%@", "primaryTimestamp", true},
        {"Reporting Console Name~%@", "reportingConsoleNode.hostName", false},
        {"Reporting MTMS~%@", "reportingConsoleNode.managedTypeModelSerial.Model", false},
        {"Failing MTMS~%@", "failingManagedSystemNode.managedTypeModelSerial.Model", false},
        {"Event Text~%@", "shortDescription", false},
        {"Event Severity~%@", "eventSeverity", false},
        {"Notification Type~%@", "notificationType", false},
        {"Duplicate Count~%@", "duplicateCount", false},
        {"Mgmt Console Name~%@", "analyzingConsoleNode.hostName", false},
        {"Mgmt Console MTMS~%@", "analyzingConsoleNode.managedTypeModelSerial.Model", false},
    };
    // Paths are relative to one FieldReplaceableUnit. The replaced timestamp has no time flag, so
    // it is shown as received.
    static const Row unitRows[] = {
        {"Part Number~%@", "partNumber", false},
        {"Class~%@", "class", false},
        {"Description~%@", "fieldReplaceableUnitDescription", false},
        {"Location Code~%@", "locationCode", false},
        {"Previously Replaced~%@", "previouslyReplaced", false},
        {"Replaced Timestamp~%@", "replacedTimestamp", false},
        {"Replacement Group~%@", "replacementGroup", false},
    };
    // Takes either table by reference, so the loop knows each array's length without a count being
    // passed.
    auto rowsOf = [](const xml::Element& element, const auto& rows) {
        std::vector<std::string> texts;
        for (const auto& row : rows) {
            // A missing plain value becomes "(null)", giving for example "Status~(null)", so every
            // table entry yields a row and row numbers don't shift between events.
            std::string value =
                row.time ? eventTimeText(element.childWithPath(row.path).text()) : valueAt(element, row.path);
            texts.push_back(base::format(row.format, value));
        }
        return texts;
    };
    // The event's own rows go in first, so there is at least one section even when no unit is
    // listed.
    std::vector<std::vector<std::string>> sections{rowsOf(event, mainRows)};
    for (const auto& unit : event.childNamed("fieldReplaceableUnits").childrenNamed("FieldReplaceableUnit")) {
        sections.push_back(rowsOf(unit, unitRows));
    }
    return sections;
}

void SEDetailViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(gfx::Color::whiteColor());
    tableView = ui::TableView::make(root->bounds(), ui::TableViewStyle::Grouped);
    // The table is made with the root's bounds at this moment and follows later size changes
    // through this mask.
    tableView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Has to be registered under the identifier that cellForRowAtIndexPath dequeues. Value1 puts
    // the label on the left and the value on the right.
    tableView->registerCellBuilder(CellIdentifier, [](const std::string& identifier) {
        auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Value1, identifier);
        cell->textLabel()->setFont(systemFontOfSize(14));
        cell->detailTextLabel()->setFont(systemFontOfSize(14));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    });
    root->addSubview(tableView);
    setView(root);
}

void SEDetailViewController::viewDidLoad() {
    VKOLog("SEDetailViewController instantiation");
    tableView->setSeparatorInset({0, 10, 0, 15});
    // The table exists by now because loadView runs before viewDidLoad.
    tableView->setDataSource(sharedAs<ui::TableViewDataSource>());
    tableView->setDelegate(sharedAs<ui::TableViewDelegate>());
    setTitle("Event Details");
    populateEventDetails();
    // The back item applies to screens pushed on top of this one, whose back button then has no
    // title.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::makeWithTitle("", ui::BarButtonItemStyle::Plain, nullptr, nullptr));
}

void SEDetailViewController::populateEventDetails() { tableData = eventDetailSections(rootXML); }

long SEDetailViewController::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(tableData.size()); }

long SEDetailViewController::numberOfRowsInSection(ui::TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(tableData.size())) return 0;
    return static_cast<long>(tableData[static_cast<size_t>(section)].size());
}

// Only the first unit's section carries the FRU heading. With three units the headings are "Main
// Information", "Associated FRUs" and two empty ones.
std::optional<std::string> SEDetailViewController::titleForHeaderInSection(ui::TableView&, long section) {
    if (section == 0) return std::string("Main Information");
    if (section == 1) return std::string("Associated FRUs");
    return std::string();
}

ui::TableViewCellPtr SEDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    // Section and row are both checked before indexing; an index outside tableData returns the
    // cell unfilled.
    if (!cell || indexPath.section < 0 || indexPath.section >= static_cast<long>(tableData.size())) return cell;
    const auto& rows = tableData[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return cell;
    // "Status~Open" gives "Status" for the left label and "Open" for the right one. The size
    // checks below keep a row with fewer parts from being read past its end.
    auto parts = base::split(rows[static_cast<size_t>(indexPath.row)], "~");
    cell->textLabel()->setText(parts.empty() ? "" : parts[0]);
    cell->detailTextLabel()->setText(parts.size() > 1 ? parts[1] : "");
    return cell;
}

}  // namespace vko
