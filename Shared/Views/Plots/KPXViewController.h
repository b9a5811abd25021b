#pragma once
// KPXViewController: a managed system's processor or memory use over the samples of the
// appliance's performance metrics (scene "kpxDataView"): a line chart of total, allocated and used,
// the last sample's three values, and the samples' time range as the navigation subtitle. Each
// change of the segment control fetches the metrics again.

#include "Platform/Components/Charts/LineChartView.h"
#include "Platform/Components/Promise/Promise.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/ViewController.h"
#include "Shared/Controllers/REST/VKO.h"
#include "Shared/Views/Lists/SceneInputs.h"

#include <memory>
#include <optional>
#include <string>

namespace vko {

class KPXViewController : public ui::ViewController, public charts::ChartViewDelegate, public SceneInputsReceiver {
public:
    static constexpr const char* SceneIdentifier = "kpxDataView";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void receiveSceneInputs(const SceneInputs& inputs) override;

    void selectedSegmentedIndex(ui::Control& sender);
    void setCustomNavigationBar();
    void setHeaderTitle(const std::string& title, const std::string& subtitle);

    void fetchKPXData();
    // A metrics time: "2015-06-01T09:21:00.GMT+01:00", "...:00.GMT", "...:00.Z" or ISO with
    // milliseconds ("2024-03-05T09:03:30.000+01:00"); none when it does not read as one.
    static std::optional<base::Date> dateFromString(const std::string& text);
    // The success and failure ends of the fetch.
    void showMetrics(const base::Value& document);
    void showFailure(const promise::Reason& reason);
    void calculateGraphValuesFromJSON(const base::Value& samples);
    void startLoadingIndicators();
    void stopLoadingIndicators();

    VKOPtr vko;
    std::string systemID;
    std::optional<std::string> sysName;

    std::weak_ptr<charts::LineChartView> chartView;
    std::weak_ptr<ui::SegmentedControl> typeSegmentedControl;
    std::weak_ptr<ui::Label> fetchingLabel;
    std::weak_ptr<ui::ActivityIndicatorView> fetchingActivityView;
    std::weak_ptr<ui::Label> totalLabel, allocatedLabel, usedLabel;
    std::weak_ptr<ui::ActivityIndicatorView> totalIndicator, allocatedIndicator, usedIndicator;

private:
    std::string screenTitle() const { return sysName.value_or(""); }

    // The captions beside the three values.
    std::shared_ptr<ui::Label> captions_[3];
};

}  // namespace vko
