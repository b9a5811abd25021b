#pragma once
// The pattern of the console app's list screens of one appliance feed (managed systems, logical
// partitions, serviceable events, virtual I/O servers, resource groups): the two-line title, a
// table with a search bar scrolled out of sight and its results table, a pull-to-refresh control,
// and three view states (loading, content, no content with a Refresh button and a line that says
// how to try again).
//
// The first fetch, started on a global queue, takes the feed the appliance's refresh stored when
// that refresh has ended ("NA": no content, no request), else fetches the feed itself. Every fetch
// of its own goes through the REST client: the saved token, then the feed. The content is built
// off the main thread (the grouping screens make blocking link lookups there) into new lists, and
// those lists, the header and the view state are put in place on the main thread, so a table
// never reads a list being filled and a slow appliance never holds up the screen. The link lookups
// of a screen end with it: once it leaves its navigation stack (or goes), none is sent any more
// and those under way are cut off.

#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/SearchDisplayDelegate.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Platform/UIKit/ViewController.h"
#include "Shared/Controllers/REST/VKO.h"
#include "Shared/Views/Lists/FeedTimestamp.h"
#include "Shared/Views/Lists/SceneInputs.h"

#include <functional>
#include <memory>
#include <string>

namespace vko {

inline constexpr const char* NoDataImageName = "nodata";
inline constexpr const char* NoDataText = "No data available";

class LookupCancellation;

class FeedListViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::SearchDisplayDelegate,
                               public SceneInputsReceiver {
public:
    struct Settings {
        // Logged with " instantiation" and named by the failure lines.
        std::string screenName = {};
        // The localised header title ("Managed Systems").
        std::string headerTitle = {};
        // The feed type in restData and its schema.
        std::string feedType = {};
        std::string schema = "uom";
        PublishedZone zone = PublishedZone::Device;
        gfx::EdgeInsets tableInsets{0, 10, 0, 15};
        gfx::EdgeInsets resultsInsets{0, 10, 0, 17};
        bool searchable = true;
        // The pull's spinner turns until the fetch has ended (else it stops at once).
        bool endsRefreshingAfterFetch = false;
        // A fetched feed is kept in restData; when the appliance has no restData yet, whether a
        // dictionary is made for it.
        bool createsRestData = true;
        // The method named in the log line of a failed own fetch ("fetchNewRESTData").
        std::string ownFetchName = "fetchNewRESTData";
    };

    explicit FeedListViewController(Settings settings);
    ~FeedListViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didMoveToParentViewController(ui::ViewController* parent) override;

    // The appliance (and, for subclasses, what else they take).
    void receiveSceneInputs(const SceneInputs& inputs) override;

    // The view states; each is applied on the main queue.
    void UILoadingData();
    void UIShowContent();
    void UINoContent();

    // The first fetch, on the calling thread (a global queue): the stored feed of a completed
    // appliance, else an own fetch.
    void fetchFirst();
    // An own fetch; `method` names it in the failure line.
    void fetchNewRESTData(const std::string& method);
    // The refresh control and the no-content state's Refresh button.
    void refreshTable(ui::RefreshControl& control);
    void refreshFromButton();
    // The Search button.
    void showSearchBar();

    // Whether the table asking is the search results table.
    bool isSearchResultsTable(const ui::TableView& table) const;
    bool shouldReloadTableForSearchString(ui::SearchDisplayController& controller, const std::string& text) override;
    // The bar scrolls into sight while the user searches.
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    virtual void filterContentForSearchText(const std::string& text, const std::string& scope) = 0;

    const Settings& settings() const { return settings_; }
    // Puts a built content in place (main thread): the lists, the header's time, the content state.
    void applyContent(const std::function<void(FeedListViewController&)>& apply, const std::string& subtitle);

    VKOPtr vko;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::ActivityIndicatorView> fetchingActivityIndicator;
    std::shared_ptr<ui::ImageView> noDataImage;
    std::shared_ptr<ui::Label> noDataLabel;
    std::shared_ptr<ui::Label> ohCrabLabel;
    std::shared_ptr<ui::SearchBar> searchBar;
    std::shared_ptr<ui::SearchDisplayController> searchController;
    std::shared_ptr<ui::RefreshControl> refreshControl;

protected:
    // What a built content does to its screen, on the main thread.
    using Applier = std::function<void(FeedListViewController& screen)>;
    // Builds the content of a feed root (no element: no entries) on a background thread. Made on
    // the main thread; it keeps copies of what it reads and never the screen.
    using Builder = std::function<Applier(const xml::Element& feedRoot)>;
    virtual Builder contentBuilder() = 0;
    // New empty lists, before an own fetch.
    virtual void resetLists() = 0;
    // The table's prototype cells.
    virtual void registerCells(ui::TableView& table) = 0;
    // What the screen's link lookups stop with.
    const std::shared_ptr<LookupCancellation>& lookupCancellation() const { return lookups_; }

private:
    void layoutStateViews();
    void showNoContent();
    void setState(bool loading, bool content);

    Settings settings_;
    std::shared_ptr<LookupCancellation> lookups_;
};

}  // namespace vko
