#pragma once
// The older search display: a search bar and the controller whose content it searches. Editing
// the bar makes it active; once there is search text its own results table lies over the
// contents controller's view below the bar, served by the results data source and delegate (the
// same objects as the content's, which tell the tables apart). Each change of the text asks the
// delegate whether to reload the results.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/SearchDisplayDelegate.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <string>

namespace ui {

class SearchDisplayController;

class SearchDisplayController : public base::Object {
protected:
    // Only make() and subclasses build one: it starts listening to the bar once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    SearchDisplayController(Private, std::shared_ptr<SearchBar> searchBar, const ViewControllerPtr& contentsController);
    static std::shared_ptr<SearchDisplayController> make(std::shared_ptr<SearchBar> searchBar,
                                                         const ViewControllerPtr& contentsController);

    const std::shared_ptr<SearchBar>& searchBar() const { return bar_; }
    ViewControllerPtr searchContentsController() const { return contents_.lock(); }
    const std::shared_ptr<TableView>& searchResultsTableView() const { return results_; }
    void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isActive() const { return active_; }
    // Ending the search empties the bar, lets go of the focus and takes the results away.
    void setActive(bool active, bool animated = false);

protected:
    // Starts listening to the bar; make() does it, and so must a subclass's maker.
    void attach();

private:
    void barEvent(SearchBar::Event event);
    void updateResults();

    std::shared_ptr<SearchBar> bar_;
    std::weak_ptr<ViewController> contents_;
    std::shared_ptr<TableView> results_;
    std::weak_ptr<SearchDisplayDelegate> delegate_;
    bool active_ = false;
};

}  // namespace ui
