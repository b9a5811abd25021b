/*
 * Fills a single section with a partition's name, ID and type; the two concrete screens differ
 * only in the title and log texts they hand to the shared base. The XML element must be set before
 * the view loads, as the rows are built from it there.
 */
#include "Shared/Views/Details/PartitionDetailViewControllers.h"

#include "Shared/Application/VKOLog.h"

namespace vko {

// The pointers are kept, not the characters, so the texts must outlive the controller; both
// subclasses pass literals.
PartitionDetailViewController::PartitionDetailViewController(const char* screenTitle, const char* instantiationLine,
                                                             const char* populateLine)
    : DetailTableViewController(CellIdentifier, {"Main Information"}),
      screenTitle_(screenTitle),
      instantiationLine_(instantiationLine),
      populateLine_(populateLine) {}

void PartitionDetailViewController::viewDidLoad() {
    VKOLog("%@", instantiationLine_);
    DetailTableViewController::viewDidLoad();
    setTitle(screenTitle_);
    populatePartitionDetails();
}

void PartitionDetailViewController::populatePartitionDetails() {
    tableData_ = base::Value::array();
    // Null for LPDetailViewController, which therefore logs nothing here.
    if (populateLine_) VKOLog("%@", populateLine_);
    tableData_.push_back(detailSection({
        detailRow("Name:%@", rootXML.childNamed("PartitionName")),
        detailRow("ID:%@", rootXML.childNamed("PartitionID")),
        detailRow("Type:%@", rootXML.childNamed("PartitionType")),
    }));
}

LPDetailViewController::LPDetailViewController()
    : PartitionDetailViewController("Partition Details", "LPDetailViewController instantiation", nullptr) {}

ZUMRDetailViewController::ZUMRDetailViewController()
    : PartitionDetailViewController("ZUMR Details", "ZUMRDetailViewController instantiation",
                                    "ZUMRDetailViewController: Fetching main items") {}

}  // namespace vko
