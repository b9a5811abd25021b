/*
 * Filters a list of users by name as the text in a search bar changes and shows the matches in the
 * search's own results table. The full list stays in usersArray_, and each new text rebuilds
 * filteredUsers_ from it; the table callbacks read only the filtered list. Beginning, ending and
 * picking are passed on to a weakly held delegate. The cell builder here also serves the main
 * users list, so both tables look alike.
 */
#include "Quillory/PreProduction/Users/QLYUsersSearchController.h"

#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/SearchDisplayController.h"
#include "Platform/UIKit/TableView.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViews.h"

namespace qly {

std::shared_ptr<QLYUsersTableViewCell> QLYUsersCellForRow(ui::TableView& tableView,
                                                          const std::shared_ptr<QLYUserDataModel>& user,
                                                          bool photoHidden) {
    auto cell = std::dynamic_pointer_cast<QLYUsersTableViewCell>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    // Covers both an empty reuse pool and a reused cell of another type.
    if (!cell) cell = std::make_shared<QLYUsersTableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    // A reused cell still carries its last row's state, so photo visibility and model are set each
    // time.
    cell->userFoto()->setHidden(photoHidden);
    cell->setDataModel(user);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    if (auto theme = QLYThemeManager::currentTheme()) theme->themeUsersTableViewCell(*cell);
    return cell;
}

QLYUsersSearchController::QLYUsersSearchController(Private, std::shared_ptr<ui::SearchBar> searchBar,
                                                   const ui::ViewControllerPtr& contentsController)
    : ui::SearchDisplayController(ui::SearchDisplayController::Private{}, std::move(searchBar), contentsController) {}

// Works in two steps because weak pointers to the controller can be had only once a shared pointer
// owns it, which is not yet so in the constructor. Being its own delegate through weak pointers,
// it doesn't keep itself alive.
std::shared_ptr<QLYUsersSearchController> QLYUsersSearchController::make(
    std::shared_ptr<ui::SearchBar> searchBar, const ui::ViewControllerPtr& contentsController) {
    auto controller = std::make_shared<QLYUsersSearchController>(Private{}, std::move(searchBar), contentsController);
    controller->attach();
    controller->setDelegate(controller->weakAs<ui::SearchDisplayDelegate>());
    controller->setSearchResultsDataSource(controller->weakAs<ui::TableViewDataSource>());
    controller->setSearchResultsDelegate(controller->weakAs<ui::TableViewDelegate>());
    return controller;
}

void QLYUsersSearchController::setUsersArray(Users users) {
    usersArray_ = std::move(users);
    filteredUsers_ = usersArray_;
}

// Compares the start of each lowercased token with the lowercased text, keeping the users' order.
// With "an", a token "Anna" matches and "Joanna" does not. A token shorter than the text fails the
// comparison, and an empty text matches each user who has at least one token.
QLYUsersSearchController::Users QLYUsersSearchController::usersMatching(const Users& users,
                                                                        const std::string& searchText) {
    auto prefix = base::lowercase(searchText);
    Users found;
    for (const auto& user : users) {
        if (!user) continue;
        for (const auto& token : user->nameTokens()) {
            if (base::lowercase(token).compare(0, prefix.size(), prefix) == 0) {
                found.push_back(user);
                // One matching token is enough; going on could list the same user twice.
                break;
            }
        }
    }
    return found;
}

bool QLYUsersSearchController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                const std::string& searchString) {
    // Filters the full list, not the last results, so deleting a character brings users back.
    // Returning true asks for the table to be reloaded.
    filteredUsers_ = usersMatching(usersArray_, searchString);
    return true;
}

void QLYUsersSearchController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&) {
    if (auto delegate = usersSearchDelegate()) delegate->willBeginSearch();
}

void QLYUsersSearchController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) {
    if (auto delegate = usersSearchDelegate()) delegate->willEndSearch();
}

long QLYUsersSearchController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

long QLYUsersSearchController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(filteredUsers_.size());
}

ui::TableViewCellPtr QLYUsersSearchController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
    auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the results gets a cell without a user. A negative row turns into a huge
    // unsigned value and fails the same check.
    return QLYUsersCellForRow(tableView, row < filteredUsers_.size() ? filteredUsers_[row] : nullptr, true);
}

double QLYUsersSearchController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 60; }

void QLYUsersSearchController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= filteredUsers_.size()) return;
    // Keeps the controller, and with it the list the user is passed from, alive if the delegate
    // lets go of it during the call.
    auto keep = shared_from_this();
    if (auto delegate = usersSearchDelegate()) delegate->didSelectedUser(filteredUsers_[row]);
}

}  // namespace qly
