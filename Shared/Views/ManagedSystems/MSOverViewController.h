#pragma once
// MSOverViewController: the menu of one managed system: two ring charts above its rows, which
// open the system's performance plots, its logical partitions and its detail screen. Whoever opens
// it sets `vko` and `system` first.

#include "Platform/Components/Charts/RingChartView.h"
#include "Platform/Components/XML/Element.h"
#include "Platform/UIKit/TableViewController.h"
#include "Shared/Controllers/REST/VKO.h"
#include "Shared/Views/Lists/SceneInputs.h"

#include <memory>

namespace vko {

class MSOverViewController : public ui::TableViewController, public SceneInputsReceiver {
public:
    static constexpr double HeaderHeight = 150;

    MSOverViewController();

    void receiveSceneInputs(const SceneInputs& inputs) override {
        vko = inputs.vko;
        system = inputs.rootXML;
    }
    void viewDidLoad() override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    VKOPtr vko;
    // The `ManagedSystem` element of an entry of the appliance's "ManagedSystem" feed.
    xml::Element system;
    std::shared_ptr<charts::RingChartView> firstRing;
    std::shared_ptr<charts::RingChartView> secondRing;
};

}  // namespace vko
