#pragma once
// The search over the users list: a search display controller that is its own delegate and serves
// its own results table (users of whom one name token begins with the text, in any case). Main
// thread only.

#include "Platform/UIKit/SearchDisplayController.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Quillory/PreProduction/Users/QLYUsersSearchControllerDelegate.h"
#include "Quillory/Shared/Model/QLYUserDataModel.h"

#include <memory>
#include <string>
#include <vector>

namespace qly {

class QLYUsersSearchController : public ui::SearchDisplayController,
                                 public ui::SearchDisplayDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
    // Only make() builds one: it starts listening to the bar, and serves the results itself, once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    using Users = std::vector<std::shared_ptr<QLYUserDataModel>>;

    QLYUsersSearchController(Private, std::shared_ptr<ui::SearchBar> searchBar,
                             const ui::ViewControllerPtr& contentsController);
    // initWithSearchBar:contentsController:
    static std::shared_ptr<QLYUsersSearchController> make(std::shared_ptr<ui::SearchBar> searchBar,
                                                          const ui::ViewControllerPtr& contentsController);

    const Users& usersArray() const { return usersArray_; }
    // Also resets the results to the whole list.
    void setUsersArray(Users users);
    const Users& filteredUsers() const { return filteredUsers_; }
    std::shared_ptr<QLYUsersSearchControllerDelegate> usersSearchDelegate() const {
        return usersSearchDelegate_.lock();
    }
    void setUsersSearchDelegate(std::weak_ptr<QLYUsersSearchControllerDelegate> delegate) {
        usersSearchDelegate_ = std::move(delegate);
    }

    // The users of whom some name token begins with the text, without regard to case.
    static Users usersMatching(const Users& users, const std::string& searchText);

    bool shouldReloadTableForSearchString(ui::SearchDisplayController& controller,
                                          const std::string& searchString) override;
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController& controller) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    Users usersArray_;
    Users filteredUsers_;
    std::weak_ptr<QLYUsersSearchControllerDelegate> usersSearchDelegate_;
};

// A users-list cell for the row: reused under "Cell" or made, themed, grey selection.
std::shared_ptr<class QLYUsersTableViewCell> QLYUsersCellForRow(ui::TableView& tableView,
                                                                const std::shared_ptr<QLYUserDataModel>& user,
                                                                bool photoHidden);

}  // namespace qly
