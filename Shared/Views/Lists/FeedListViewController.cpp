/*
 * Runs a refreshable, optionally searchable list whose rows come from one appliance feed.
 * viewDidLoad sends the first fetch to a global queue, which uses the stored feed or falls back to
 * fetchNewRESTData, the path that refreshes take too. A content builder turns the XML into a
 * function that fills the screen; it travels with the subtitle to the main thread, where
 * applyContent runs it and shows the table. Queued work holds the record, settings and builder by
 * value and the screen weakly, so it can finish after the screen is gone. setState switches
 * between loading, content and empty.
 */
#include "Shared/Views/Lists/FeedListViewController.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/RefreshControl.h"
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/SearchDisplayController.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/LookupCancellation.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Lists/HeaderTitleView.h"

namespace vko {

namespace {

using Screen = FeedListViewController;

// A built content on its way to the main thread.
struct PreparedContent {
    // Puts the built content into the screen; applyContent runs it on the main thread.
    std::function<void(Screen&)> apply;
    std::string subtitle;
};

// Stores the feed in the record's existing data; when the record does not take it, the settings
// decide whether new data holding just this feed is created or the feed is dropped.
void keepFetchedFeed(const VKOPtr& record, const Screen::Settings& settings, const xml::Element& root) {
    if (record->setRestDataEntry(settings.feedType, Feed(root))) return;
    if (settings.createsRestData) record->setRestData(RestData{{settings.feedType, Feed(root)}});
}

// Queues even when called on the main thread, so the work runs after the caller has returned, and
// is dropped if the screen is gone by then.
void onMainWithScreen(const std::weak_ptr<Screen>& weak, std::function<void(Screen&)> work) {
    base::dispatch::async(base::dispatch::mainQueue(), [weak, work = std::move(work)] {
        if (auto screen = weak.lock()) work(*screen);
    });
}

// The first fetch, on a global queue: the stored feed of an appliance whose refresh has ended
// ("NA": no content, no request), else an own fetch (also for a feed the refresh kept only the
// figures of).
void runFirstFetch(const std::weak_ptr<Screen>& self, const VKOPtr& record,
                   const std::function<std::function<void(Screen&)>(const xml::Element&)>& build,
                   const Screen::Settings& settings) {
    if (!record) return;
    auto stored = record->restDataEntry(settings.feedType);
    if (!record->completedFetch() || (stored && !stored->isNA() && !stored->hasTree())) {
        // fetchNewRESTData resets the screen's lists, so it is started on the main thread rather
        // than here.
        onMainWithScreen(self, [name = settings.ownFetchName](Screen& screen) { screen.fetchNewRESTData(name); });
        return;
    }
    if (stored && stored->isNA()) {
        onMainWithScreen(self, [](Screen& screen) { screen.UINoContent(); });
        return;
    }
    // A finished refresh without an entry gets here with an empty element, so the builder has to
    // cope with one.
    xml::Element root = stored ? stored->root() : xml::Element();
    PreparedContent prepared{build(root), publishedTimeOfFeed(root, settings.zone)};
    onMainWithScreen(self, [prepared](Screen& screen) { screen.applyContent(prepared.apply, prepared.subtitle); });
}

}  // namespace

FeedListViewController::FeedListViewController(Settings settings)
    : settings_(std::move(settings)), lookups_(std::make_shared<LookupCancellation>()) {}

// The screen may already have cancelled on leaving its parent, so cancel has to bear a second
// call.
FeedListViewController::~FeedListViewController() { lookups_->cancel(); }

void FeedListViewController::didMoveToParentViewController(ui::ViewController* parent) {
    ui::ViewController::didMoveToParentViewController(parent);
    // A null parent means the screen was removed from its container; lookups stop here without
    // waiting for the destructor, which runs only when the last owner lets go.
    if (!parent) lookups_->cancel();
}

void FeedListViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(gfx::Color::whiteColor());
    tableView = ui::TableView::make(root->bounds());
    tableView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    registerCells(*tableView);
    root->addSubview(tableView);

    fetchingActivityIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    root->addSubview(fetchingActivityIndicator);
    noDataImage = std::make_shared<ui::ImageView>(bundleImageNamed(NoDataImageName));
    // Gives the image view its size, which layoutStateViews reads back and keeps.
    noDataImage->sizeToFit();
    root->addSubview(noDataImage);
    noDataLabel = std::make_shared<ui::Label>();
    noDataLabel->setText(NoDataText);
    noDataLabel->setFont(systemFontOfSize(17));
    noDataLabel->setTextColor(gfx::Color::grayColor());
    noDataLabel->setTextAlignment(gfx::TextAlignment::Center);
    root->addSubview(noDataLabel);
    ohCrabLabel = std::make_shared<ui::Label>();
    ohCrabLabel->setText("Pull the list or tap Refresh to try again.");
    ohCrabLabel->setFont(systemFontOfSize(13));
    ohCrabLabel->setTextColor(gfx::Color::grayColor());
    ohCrabLabel->setTextAlignment(gfx::TextAlignment::Center);
    root->addSubview(ohCrabLabel);
    setView(root);
}

void FeedListViewController::viewDidLayoutSubviews() { layoutStateViews(); }

void FeedListViewController::layoutStateViews() {
    auto bounds = view()->bounds();
    // A height of 500 puts the middle at 200: the image ends there, the text spans 212 to 236 and
    // the hint 238 to 258.
    double middle = bounds.size.height * 0.4;
    fetchingActivityIndicator->setCenter({bounds.size.width / 2, middle});
    auto imageSize = noDataImage->frame().size;
    noDataImage->setFrame(
        {(bounds.size.width - imageSize.width) / 2, middle - imageSize.height, imageSize.width, imageSize.height});
    noDataLabel->setFrame({20, middle + 12, bounds.size.width - 40, 24});
    ohCrabLabel->setFrame({20, middle + 38, bounds.size.width - 40, 20});
}

void FeedListViewController::viewDidLoad() {
    VKOLog("%@ instantiation", settings_.screenName);
    auto self = weakAs<FeedListViewController>();
    auto source = weakAs<ui::TableViewDataSource>();
    auto delegate = weakAs<ui::TableViewDelegate>();
    tableView->setDataSource(source);
    tableView->setDelegate(delegate);

    refreshControl = ui::RefreshControl::make();
    // The handler takes the screen weakly, since the screen owns the table, the table the control
    // and the control this handler.
    refreshControl->addTarget(
        shared_from_this(),
        [self](ui::Control& control, const ui::Event*) {
            auto screen = self.lock();
            auto refresh = dynamic_cast<ui::RefreshControl*>(&control);
            if (screen && refresh) screen->refreshTable(*refresh);
        },
        ui::ControlEventValueChanged);
    tableView->addSubview(refreshControl);

    if (settings_.searchable) {
        searchBar = ui::SearchBar::make({0, 0, tableView->bounds().size.width, 0});
        searchBar->setShowsScopeBar(false);
        // The bar is made with height 0; this gives it its height, which the content offset below
        // needs to hide it.
        searchBar->sizeToFit();
        searchBar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        tableView->setTableHeaderView(searchBar);
        searchController = ui::SearchDisplayController::make(searchBar, sharedAs<ui::ViewController>());
        searchController->setDelegate(sharedAs<ui::SearchDisplayDelegate>());
        // The results table shares the list's data source and delegate; isSearchResultsTable tells
        // the two tables apart.
        searchController->setSearchResultsDataSource(source);
        searchController->setSearchResultsDelegate(delegate);
        searchController->searchResultsTableView()->setSeparatorInset(settings_.resultsInsets);
        registerCells(*searchController->searchResultsTableView());
        // The list opens with the search bar scrolled out of sight.
        tableView->setContentOffset({0, searchBar->frame().size.height});
    }
    tableView->setSeparatorInset(settings_.tableInsets);

    noDataImage->setHidden(true);
    noDataLabel->setHidden(true);
    ohCrabLabel->setHidden(true);
    // This item is what the next pushed screen shows as its back button: an arrow without a title.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::makeWithTitle("", ui::BarButtonItemStyle::Plain, nullptr, nullptr));
    setCustomNavigationBar(*this);
    setHeaderTitle(*this, settings_.headerTitle, UpdatingSubtitle);
    resetLists();

    auto record = vko;
    // Taken here, not on the queue, so that the queued work need not reach into the screen for it.
    auto build = contentBuilder();
    auto settings = settings_;
    base::dispatch::async(base::dispatch::globalQueue(),
                          [self, record, build, settings] { runFirstFetch(self, record, build, settings); });
}

void FeedListViewController::receiveSceneInputs(const SceneInputs& inputs) { vko = inputs.vko; }

// Does what viewDidLoad queues, but on the calling thread, where the builder then runs too.
void FeedListViewController::fetchFirst() { runFirstFetch(weakAs<Screen>(), vko, contentBuilder(), settings_); }

// Logs in, fetches, stores and builds, then shows the result or the empty state. The method
// argument only names the caller in the error log. With endsRefreshingAfterFetch the refresh
// control must exist, so the view has to be loaded first.
void FeedListViewController::fetchNewRESTData(const std::string& method) {
    resetLists();
    if (!vko) return;
    auto record = vko;
    auto build = contentBuilder();
    auto settings = settings_;
    auto self = weakAs<FeedListViewController>();
    auto client = RESTHandler::sharedInstance();
    client->login(record, false)
        .then([client, record, settings](const Token& token) {
            return client->fetchDataOfType(settings.feedType, record, settings.schema, token);
        })
        .then([record, settings, build](const xml::Element& root) {
            // Needs no screen, so a feed that arrives after the screen closed is still offered to
            // the record.
            keepFetchedFeed(record, settings, root);
            return PreparedContent{build(root), publishedTimeOfFeed(root, settings.zone)};
        })
        .thenOnMain(
            [self](const PreparedContent& prepared) {
                auto screen = self.lock();
                if (!screen) return;
                screen->applyContent(prepared.apply, prepared.subtitle);
                if (screen->settings().endsRefreshingAfterFetch) screen->refreshControl->endRefreshing();
            },
            [self, method](const promise::Reason& reason) {
                VKOLog("Error: %@ - > %@", reason.description(), method);
                auto screen = self.lock();
                if (!screen) return;
                screen->UINoContent();
                if (screen->settings().endsRefreshingAfterFetch) screen->refreshControl->endRefreshing();
            });
}

void FeedListViewController::applyContent(const std::function<void(FeedListViewController&)>& apply,
                                          const std::string& subtitle) {
    // The lists are filled first, because UIShowContent queues the reload that reads them.
    apply(*this);
    setHeaderTitle(*this, settings_.headerTitle, subtitle);
    UIShowContent();
}

// With endsRefreshingAfterFetch the control spins until the fetch succeeds or fails; otherwise it
// stops at once and the activity indicator alone shows the loading.
void FeedListViewController::refreshTable(ui::RefreshControl& control) {
    UILoadingData();
    fetchNewRESTData(settings_.endsRefreshingAfterFetch ? "refreshTable:" : settings_.ownFetchName);
    if (!settings_.endsRefreshingAfterFetch) control.endRefreshing();
}

void FeedListViewController::refreshFromButton() {
    UILoadingData();
    fetchNewRESTData(settings_.endsRefreshingAfterFetch ? "refreshFromButton" : settings_.ownFetchName);
}

void FeedListViewController::showSearchBar() {
    if (searchBar) searchBar->becomeFirstResponder();
}

// Compares addresses; without a search controller the answer is no.
bool FeedListViewController::isSearchResultsTable(const ui::TableView& table) const {
    return searchController && &table == searchController->searchResultsTableView().get();
}

bool FeedListViewController::shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                                              const std::string& text) {
    auto bar = controller.searchBar();
    std::string scope;
    // The index is checked while signed: -1 or, with three titles, 3 leaves the scope empty, and
    // the cast to size_t sees only valid values.
    if (bar && bar->selectedScopeButtonIndex() >= 0 &&
        bar->selectedScopeButtonIndex() < static_cast<long>(bar->scopeButtonTitles().size())) {
        scope = bar->scopeButtonTitles()[static_cast<size_t>(bar->selectedScopeButtonIndex())];
    }
    filterContentForSearchText(text, scope);
    // True asks the controller to reload the results table, after the filter above has run.
    return true;
}

void FeedListViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&) {
    // Undoes the opening offset, so the search bar in the table's header is in view.
    tableView->setContentOffset({0, 0});
}

void FeedListViewController::UILoadingData() {
    onMainWithScreen(weakAs<Screen>(), [](Screen& screen) { screen.setState(true, false); });
}

void FeedListViewController::UIShowContent() {
    onMainWithScreen(weakAs<Screen>(), [](Screen& screen) {
        screen.setState(false, true);
        auto weak = screen.weakAs<Screen>();
        // Also replaces the Refresh button that showNoContent may have left; a list that is not
        // searchable gets no button.
        screen.navigationItem()->setRightBarButtonItem(
            screen.settings().searchable
                ? ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Search, nullptr,
                                                        [weak](ui::BarButtonItem&) {
                                                            if (auto s = weak.lock()) s->showSearchBar();
                                                        })
                : nullptr);
    });
}

void FeedListViewController::UINoContent() {
    onMainWithScreen(weakAs<Screen>(), [](Screen& screen) { screen.showNoContent(); });
}

// Touches views directly, so it belongs on the main thread; UINoContent is the way in from
// elsewhere.
void FeedListViewController::showNoContent() {
    setHeaderTitle(*this, settings_.headerTitle, "");
    setState(false, false);
    auto weak = weakAs<Screen>();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Refresh, nullptr, [weak](ui::BarButtonItem&) {
            if (auto s = weak.lock()) s->refreshFromButton();
        }));
}

// (true, false) is loading, (false, true) content and (false, false) the empty state with image
// and texts.
void FeedListViewController::setState(bool loading, bool content) {
    tableView->setHidden(!content);
    bool noContent = !loading && !content;
    noDataImage->setHidden(!noContent);
    noDataLabel->setHidden(!noContent);
    ohCrabLabel->setHidden(!noContent);
    if (loading) {
        fetchingActivityIndicator->startAnimating();
    } else {
        fetchingActivityIndicator->stopAnimating();
    }
    if (content) {
        tableView->reloadData();
        // An open search has its own table, which the list's reload does not refresh.
        if (searchController && searchController->isActive()) searchController->searchResultsTableView()->reloadData();
    }
}

}  // namespace vko
