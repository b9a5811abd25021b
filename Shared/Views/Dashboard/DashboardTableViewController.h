#pragma once
// DashboardTableViewController: the "Dashboard" tab, one summary over every appliance: how many
// are online of all, the attention-LED and serviceable-event sums, and two pie charts of managed
// systems and logical partitions by state. It fetches nothing: each time it is shown it waits,
// without blocking the main thread, until every appliance's refresh chain has ended (each end
// posts "VKOFetchDidEnd"), then builds its figures from the feeds in the records.

#include "Platform/Components/Charts/PieChartView.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableViewController.h"
#include "Shared/Controllers/REST/FeedFigures.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vko {

class DashboardTableViewController : public ui::TableViewController, public charts::ChartViewDelegate {
public:
    static constexpr const char* SceneIdentifier = "dashboardView";
    static constexpr double ChartAnimationDuration = 1.5;

    DashboardTableViewController();
    ~DashboardTableViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Waits for every refresh to end, then builds (or shows the empty state).
    void waitForRequestToEnd();
    void createDashboard();
    void UILoadingContent();
    void UIShowContent();

    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // True while the dashboard waits for refreshes.
    bool isWaiting() const { return waiting_; }

    std::shared_ptr<ui::Label> vkoOnlineStatus, vkoOnlineCount;
    std::shared_ptr<ui::Label> attentionLEDStatus, attentionLEDCount;
    std::shared_ptr<ui::Label> totalEventsStatus, totalEventsCount;
    std::shared_ptr<ui::Label> VKOOverviewLabel, managedSystemLabel, lparLabel;
    std::shared_ptr<ui::ActivityIndicatorView> manSysLoadingIndicator, lParLoadingIndicator;
    std::shared_ptr<charts::PieChartView> manSysPieChart, lparPieChart;

private:
    void fetchEnded();
    bool allFetchesEnded() const;
    std::vector<std::shared_ptr<ui::Label>> labels() const;
    void setUpChart(charts::PieChartView& chart);
    void setChartData(charts::PieChartView& chart, const StateTally& counts, const std::vector<gfx::Color>& colors,
                      double fontSize);

    bool waiting_ = false;
};

}  // namespace vko
