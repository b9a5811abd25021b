/*
 * Turns a managed system's XML element into four table sections and makes one row a link. The
 * element arrives through receiveSceneInputs and must be there before the view loads, since
 * viewDidLoad reads the title and the rows from it. configureCell and didSelectRowAtIndexPath both
 * recognise the reference-code row by its fixed position, and a tap builds the address from the
 * app setting and the row's text.
 */
#include "Shared/Views/Details/MSDetailViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Shared/Application/VKOLog.h"

namespace vko {

namespace {

// The text that marks a missing value in a row: such a reference code gets no arrow and opens
// nothing.
constexpr const char* NullValue = "(null)";

bool isReferenceCodeRow(const ui::IndexPath& indexPath) {
    return indexPath.section == MSDetailViewController::ReferenceCodeSection &&
           indexPath.row == MSDetailViewController::ReferenceCodeRow;
}

// Gives the empty text for a row without a second piece; referenceCodeDocumentationURL refuses
// that as a code.
std::string secondPieceOf(const std::string& rowText) {
    auto pieces = detailRowPieces(rowText);
    return pieces.size() > 1 ? pieces[1] : std::string();
}

}  // namespace

std::optional<std::string> referenceCodeDocumentationURL(const std::string& base, const std::string& code) {
    auto baseParts = base::URLComponents::fromString(base);
    // The emptiness test comes before back(), which is undefined on an empty string. A "?" or "#"
    // in the base would put the appended code into the query or fragment rather than the path.
    if (!baseParts || baseParts->scheme != "https" || base.empty() || base.back() != '/' ||
        base.find_first_of("?#") != std::string::npos || code.empty())
        return std::nullopt;
    // Space and slash are not unreserved, so "A/B 1" is appended as "A%2FB%201" and stays one
    // segment.
    std::string url = base + base::addingPercentEncoding(code, base::AllowedCharacters::unreserved());
    auto parts = base::URLComponents::fromString(url);
    if (!parts || parts->scheme != "https" || parts->host != baseParts->host || parts->port != baseParts->port)
        return std::nullopt;
    return url;
}

MSDetailViewController::MSDetailViewController()
    : DetailTableViewController(CellIdentifier, {"Main Information", "Model & Serial Information",
                                                 "Processor Information", "Memory Information"}) {}

void MSDetailViewController::viewDidLoad() {
    VKOLog("MSDetailViewController instantiation");
    DetailTableViewController::viewDidLoad();
    setTitle(rootXML.childNamed("SystemName").text().value_or(""));
    populateSystemDetails();
}

void MSDetailViewController::populateSystemDetails() {
    // Starting from a new array lets this run again without doubling the sections.
    tableData_ = base::Value::array();
    const auto& system = rootXML;
    VKOLog("DeltaVKOViewController: Fetching Main Items");
    // The reference code must stay third here, at index 2, or ReferenceCodeRow points to another
    // row.
    tableData_.push_back(detailSection({
        detailRow("IP Address:%@", system.childNamed("PrimaryIPAddress")),
        detailRow("Status:%@", system.childNamed("State")),
        detailRow("Reference Code:%@", system.childNamed("ReferenceCode")),
        detailRow("Attention LED On:%@", system.childNamed("PhysicalSystemAttentionLEDState")),
    }));
    VKOLog("DeltaVKOViewController: Fetching MTSM");
    tableData_.push_back(modelAndSerialSection(system.childNamed("MachineTypeModelAndSerialNumber")));
    VKOLog("DeltaVKOViewController: Fetching Processor Information");
    tableData_.push_back(detailSection(
        {detailRow("Available Processing Units:%@",
                   system.childWithPath("AssociatedSystemProcessorConfiguration.ConfigurableSystemProcessorUnits"))}));
    VKOLog("DeltaVKOViewController: Fetching Memory Information");
    auto memory = system.childWithPath("AssociatedSystemMemoryConfiguration.ConfigurableSystemMemory").text();
    // A size of 4096 reads "Available Memory:4096 MB"; a missing one is written apart so that no
    // unit follows it.
    tableData_.push_back(detailSection(
        {memory ? base::format("Available Memory:%@ MB", memory) : std::string("Available Memory:(null)")}));
}

void MSDetailViewController::configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath,
                                           const std::string& detail) {
    if (isReferenceCodeRow(indexPath) && detail != NullValue) {
        cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return;
    }
    cell.setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void MSDetailViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    std::string code = secondPieceOf(rowTextAt(indexPath));
    if (isReferenceCodeRow(indexPath) && code != NullValue) {
        const base::Value* setting =
            base::Bundle::mainBundle()->objectForInfoDictionaryKey(ReferenceCodeDocumentationKey);
        // A setting that is absent or not a string gives no address, and the tap then only
        // deselects the row.
        auto url = setting && setting->is_string() ? referenceCodeDocumentationURL(setting->get<std::string>(), code)
                                                   : std::nullopt;
        if (url) ui::Application::shared().openURL(*url);
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vko
