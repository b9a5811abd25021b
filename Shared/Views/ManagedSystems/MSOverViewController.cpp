/*
 * Presents one managed system as a fixed menu of three sections under two ring charts. The
 * constructor lays out the static rows, viewDidLoad puts the system's name into one of them and
 * adds the rings, and a tap pushes a scene. Rows are addressed by section and row number in
 * viewDidLoad and in didSelectRowAtIndexPath, so the order built in the constructor binds both.
 * The system element must be set before the view loads, as the name is read once there.
 */
#include "Shared/Views/ManagedSystems/MSOverViewController.h"

#include "Platform/UIKit/TableView.h"
#include "Shared/Views/FormRows.h"
#include "Shared/Views/VKOs/VKOOverviewTableViewController.h"

namespace vko {

namespace {

// A row that opens nothing also shows no highlight when tapped.
ui::TableViewCellPtr menuRow(const std::string& title, bool opens) {
    auto cell = titledRow(title, opens);
    if (!opens) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

// The value is drawn against a total of 100, so 90 fills nine tenths of the ring.
std::shared_ptr<charts::RingChartView> makeRing(const gfx::Rect& frame, double current, gfx::Color stroke) {
    auto ring = charts::RingChartView::make(frame, 100, current, false);
    ring->setBackgroundColor(gfx::Color::clearColor());
    ring->setStrokeColor(stroke);
    ring->strokeChart();
    return ring;
}

}  // namespace

MSOverViewController::MSOverViewController() : ui::TableViewController(ui::TableViewStyle::Grouped) {
    setStaticSections(
        {{std::string("Performance"), {menuRow("Processor and Memory Plots", true)}},
         {std::string("Partitions"), {menuRow("Managed System", false), menuRow("Logical Partitions", true)}},
         {std::string("Details"), {menuRow("System Information", true)}}});
}

void MSOverViewController::viewDidLoad() {
    setTitle("Managed System");
    // The row above the partitions names the system they belong to.
    if (auto name = system.childNamed("SystemName").text()) staticSections()[1].cells[0]->textLabel()->setText(*name);
    // An empty header of HeaderHeight pushes the rows down to make room for the rings, which end
    // at 28 + 110 = 138 of its 150.
    tableView()->setTableHeaderView(
        std::make_shared<ui::View>(gfx::Rect{0, 0, view()->bounds().width(), HeaderHeight}));
    // The rings overlap: the first spans x from 15 to 125 and the second from 85 to 195. The
    // second is added later and so lies on top.
    firstRing = makeRing({15, 28, 110, 110}, 90, gfx::Color(245 / 255.0, 94 / 255.0, 78 / 255.0));
    secondRing = makeRing({85, 28, 110, 110}, 60, gfx::Color(77 / 255.0, 186 / 255.0, 122 / 255.0));
    view()->addSubview(firstRing);
    view()->addSubview(secondRing);
}

void MSOverViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // The tested pairs are the rows built with opens set to true. The name row, section 1 row 0,
    // matches none and is only deselected.
    if (indexPath.section == 0 && indexPath.row == 0) {
        pushScene(
            *this, "kpxDataView",
            SceneInputs{.vko = vko,
                        .systemID = system.childNamed("Metadata").childNamed("Atom").childNamed("AtomID").text()});
    } else if (indexPath.section == 1 && indexPath.row == 1) {
        pushScene(*this, "logicalPartitionsView",
                  SceneInputs{.vko = vko, .partitionName = system.childNamed("SystemName").text()});
    } else if (indexPath.section == 2 && indexPath.row == 0) {
        pushScene(*this, "managedSystemInfo", SceneInputs{.rootXML = system});
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vko
