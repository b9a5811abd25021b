/*
 * Shows one appliance's console details as a three-section table, with a spinner until the feed is
 * in and a text when there is none. Loading the view starts the work: the feed comes from the
 * appliance's record or over REST, and both ways end in populateTableViewFromXML, which appends to
 * tableData_ and reveals the table, or in showNoData. The REST chain holds the record strongly and
 * the screen weakly, so it can finish after the screen is gone.
 */
#include "Shared/Views/Details/MCViewController.h"

#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Lists/FeedTimestamp.h"
#include "Shared/Views/Lists/HeaderTitleView.h"

#include <algorithm>

namespace vko {

MCViewController::MCViewController()
    : DetailTableViewController(CellIdentifier,
                                {"Main Information", "Model & Serial Information", "Version Information"}) {}

void MCViewController::loadView() {
    DetailTableViewController::loadView();
    auto root = view();
    auto table = tableView();
    table->setHidden(true);
    table->setBackgroundColor(gfx::Color::whiteColor());
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indicator->startAnimating();
    // Below the table, which covers the still running indicator once it shows.
    root->insertSubviewBelowSubview(indicator, table);
    // Held weakly: the root view owns its subviews, and the other methods lock these members
    // before use.
    fetchingActivityIndicator = indicator;

    auto label = std::make_shared<ui::Label>();
    label->setText(NoDataText);
    label->setFont(systemFontOfSize(17));
    label->setTextColor(gfx::Color::grayColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setHidden(true);
    root->insertSubviewBelowSubview(label, table);
    contentLabel = label;
}

void MCViewController::viewWillLayoutSubviews() {
    auto bounds = view()->bounds();
    if (auto indicator = fetchingActivityIndicator.lock())
        indicator->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    // The margins are 20 points a side, so a width of 320 leaves 280; below 40 the width is held
    // at 0 instead of going negative.
    if (auto label = contentLabel.lock())
        label->setFrame({20, 0, std::max(0.0, bounds.size.width - 40), bounds.size.height});
}

void MCViewController::viewDidLoad() {
    VKOLog("MCViewController instantiation");
    DetailTableViewController::viewDidLoad();
    // The sections are appended later, so the array must exist, empty, before the fetch that may
    // fill it at once from the stored feed.
    tableData_ = base::Value::array();
    setCustomNavigationBar();
    setHeaderTitle("Management Console", UpdatingSubtitle);
    fetchSystemInformation();
}

void MCViewController::setCustomNavigationBar() { vko::setCustomNavigationBar(*this); }

void MCViewController::setHeaderTitle(const std::string& title, const std::string& subtitle) {
    vko::setHeaderTitle(*this, title, subtitle);
}

void MCViewController::fetchSystemInformation() {
    if (!vko) return;
    auto stored = vko->restDataEntry(FeedType);
    // A request goes out while the refresh has not ended, or when the stored feed is neither
    // marked NA nor has its tree. After a finished refresh, a feed with a tree, an NA mark or no
    // entry at all is answered below without a request.
    if (!vko->completedFetch() || (stored && !stored->isNA() && !stored->hasTree())) {
        auto client = RESTHandler::sharedInstance();
        auto record = vko;
        auto self = weakAs<MCViewController>();
        client->login(record, false)
            .then([client, record](const Token& token) {
                return client->fetchDataOfType(FeedType, record, "uom", token);
            })
            .thenOnMain(
                [self, record](const xml::Element& root) {
                    // Stored before the screen is looked up, so the record gets the feed even if
                    // the screen has closed.
                    record->setRestDataEntry(FeedType, Feed(root));
                    if (auto screen = self.lock()) screen->populateTableViewFromXML(root);
                    return std::string("OK");
                },
                [self](const promise::Reason& reason) {
                    VKOLog("Error: %@ - > %@", reason.description(), "fetchSystemInformation");
                    if (auto screen = self.lock()) screen->showNoData();
                });
        return;
    }
    if (stored && stored->isNA()) {
        setHeaderTitle("Console Data", "N/A");
        showNoData();
        return;
    }
    // No entry after a finished refresh gives an empty element, and the sections are then built
    // from that.
    populateTableViewFromXML(stored ? stored->root() : xml::Element());
}

void MCViewController::showNoData() {
    if (auto indicator = fetchingActivityIndicator.lock()) indicator->stopAnimating();
    if (auto label = contentLabel.lock()) label->setHidden(false);
}

void MCViewController::parseTimeStampFromXML(const xml::Element& root) {
    setHeaderTitle("Management Console", publishedTimeOfFeed(root, PublishedZone::Device));
}

void MCViewController::populateTableViewFromXML(const xml::Element& root) {
    parseTimeStampFromXML(root);
    VKOLog("MCViewController: Fetching data");
    auto console = root.childWithPath("entry.content.ManagementConsole");
    VKOLog("MCViewController: Fetching Main items");
    // The order of the three pushes must match the section titles given to the constructor.
    tableData_.push_back(detailSection({detailRow("Console Name:%@", console.childNamed("ManagementConsoleName"))}));
    VKOLog("MCViewController: Fetching MTSM");
    tableData_.push_back(modelAndSerialSection(console.childNamed("MachineTypeModelAndSerialNumber")));
    VKOLog("MCViewController: Fetching processor information");
    auto version = console.childNamed("VersionInfo");
    // Version 9, release 2, maintenance 951, minor 0 and service pack SP1 read as
    // "Version:V9R2.951.0.SP1".
    tableData_.push_back(detailSection({
        base::format("Version:V%@R%@.%@.%@.%@", version.childNamed("Version").text(),
                     version.childNamed("Release").text(), version.childNamed("Maintenance").text(),
                     version.childNamed("Minor").text(), version.childNamed("ServicePackName").text()),
        detailRow("Build Level:%@", version.childNamed("BuildLevel")),
    }));
    if (auto table = tableView()) {
        table->setHidden(false);
        table->reloadData();
    }
}

}  // namespace vko
