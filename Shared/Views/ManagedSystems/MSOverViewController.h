#pragma once
// MSOverViewController: the menu of one managed system: two ring charts above its rows, which
// open the system's performance plots, its logical partitions and its detail screen. Whoever opens
// it sets `vko` and `system` first.

#include "Platform/Components/Charts/RingChartView.h"
#include "Platform/Components/XML/Element.h"
#include "Platform/UIKit/TableViewController.h"
#include "Shared/Views/SceneHandOff.h"

#include <memory>

namespace vko {

class MSOverViewController : public ui::TableViewController, public ApplianceScene {
public:
    static constexpr double HeaderHeight = 150;

    MSOverViewController();

    void viewDidLoad() override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The `ManagedSystem` element of an entry of the appliance's "ManagedSystem" feed.
    xml::Element system;
    std::shared_ptr<charts::RingChartView> firstRing;
    std::shared_ptr<charts::RingChartView> secondRing;
};

}  // namespace vko
