#pragma once
// MCViewController: the identity of an appliance's management console (scene
// "managementConsoleView"): its name, machine type, model and serial, version and build level, from
// the appliance's "ManagementConsole" feed. It reuses the feed of the appliance's last refresh or,
// while that refresh has not ended, fetches the feed itself and stores it for the other screens.

#include "Shared/Controllers/REST/VKO.h"
#include "Shared/Views/Lists/SceneInputs.h"
#include "Shared/Views/Details/DetailTableViewController.h"

#include <memory>
#include <string>

namespace vko {

class MCViewController : public DetailTableViewController, public SceneInputsReceiver {
public:
    static constexpr const char* SceneIdentifier = "managementConsoleView";
    static constexpr const char* CellIdentifier = "mcInformation";
    static constexpr const char* FeedType = "ManagementConsole";
    // The empty state's words, for a feed that failed or could not be fetched.
    static constexpr const char* NoDataText = "No data: the console's information could not be fetched.";

    MCViewController();

    // The table hidden, the indicator running and the empty-state label hidden until the feed is in.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void receiveSceneInputs(const SceneInputs& inputs) override { vko = inputs.vko; }

    void setCustomNavigationBar();
    void setHeaderTitle(const std::string& title, const std::string& subtitle);

    void fetchSystemInformation();
    // The indicator stops and the empty state says there is no data.
    void showNoData();
    // Appends the three sections of the feed's first entry and shows the table.
    void populateTableViewFromXML(const xml::Element& root);
    // The first entry's publication time as the subtitle; empty when it does not read as a time.
    void parseTimeStampFromXML(const xml::Element& root);

    VKOPtr vko;
    std::weak_ptr<ui::Label> contentLabel;
    std::weak_ptr<ui::ActivityIndicatorView> fetchingActivityIndicator;
};

}  // namespace vko
