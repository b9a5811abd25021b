/*
 * Turns a JSON list of users into a sorted, optionally sectioned table and logs in as the user
 * picked. The constructor fixes the order of usersArray_ and builds sections_ to match; the table
 * callbacks then map a section and row back to a list index by adding up section counts. Photos
 * are requested by that same index and come back through didDownloadPhoto. Searching is handed to
 * a separate controller that reports back here, and a pick from either table ends in loginAsUser
 * and the window's dismissal.
 */
#include "Quillory/PreProduction/Users/QLYUsersTableViewController.h"

#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/TableView.h"
#include "Quillory/PreProduction/Login/QLYLoginViewController.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Users/QLYSectionDesc.h"
#include "Quillory/PreProduction/Users/QLYUsersSearchController.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViews.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/QLYUserDataModel.h"

#include <algorithm>

namespace qly {

namespace {

// The anonymous user is recognised by e-mail alone; a user without an e-mail is not anonymous.
bool isAnonymousListUser(const QLYUserDataModel& user) { return user.userEmail == std::string(QLYAnonymousUserEmail); }

// A user without a name has no first character: such users share the section "#".
char16_t sectionUnitOfUser(const QLYUserDataModel& user) {
    // Takes one UTF-16 unit, so for a character outside the basic plane this is only the first
    // half of its surrogate pair.
    auto units = base::toUTF16(user.userName().value_or(""));
    return units.empty() ? u'#' : units.front();
}

}  // namespace

QLYUsersTableViewController::QLYUsersTableViewController(Private, const base::Value& users,
                                                         std::string applicationVersion,
                                                         std::shared_ptr<QLYLoginDescriptor> loginDescriptor)
    : applicationVersion_(std::move(applicationVersion)), loginDescriptor_(std::move(loginDescriptor)) {
    std::shared_ptr<QLYUserDataModel> anonymous;
    // Input that is not an array leaves the list empty, and entries that are not objects are
    // skipped.
    if (users.is_array()) {
        for (const auto& entry : users) {
            if (!entry.is_object()) continue;
            auto user = std::make_shared<QLYUserDataModel>();
            user->setUserName(base::stringFor(entry, "name"));
            user->userPhotoUrl = base::stringFor(entry, "avatar");
            user->userEmail = base::stringFor(entry, "email");
            // Held aside so that sorting can't move it; if several entries match, the last one is
            // kept.
            if (isAnonymousListUser(*user))
                anonymous = user;
            else
                usersArray_.push_back(user);
        }
    }
    // The stable sort leaves users whose names compare equal in their incoming order.
    std::stable_sort(usersArray_.begin(), usersArray_.end(),
                     [](const auto& a, const auto& b) { return a->compareUserNames(*b) < 0; });
    // The anonymous user goes last, whatever its name; calculateSections and the section added
    // below both depend on that position.
    if (anonymous) usersArray_.push_back(anonymous);
    hasAnonymousUser_ = anonymous != nullptr;

    sections_.reserve(16);
    // A short list gets one section holding everyone, the anonymous user included. It exists even
    // for an empty list, with a count of 0.
    if (usersArray_.size() < SectionsThreshold) {
        auto only = std::make_shared<QLYSectionDesc>();
        only->count = static_cast<std::int32_t>(usersArray_.size());
        sections_.push_back(only);
    } else {
        calculateSections();
        // Appended after the named sections to match the user's place at the end of the list.
        if (hasAnonymousUser_) {
            auto section = std::make_shared<QLYSectionDesc>();
            section->sectionName = "Anonymous";
            section->count = 1;
            sections_.push_back(section);
        }
    }
    downloadService_ = std::make_shared<QLYDownloadUsersPhotoService>();
}

std::shared_ptr<QLYUsersTableViewController> QLYUsersTableViewController::make(
    const base::Value& users, std::string applicationVersion, std::shared_ptr<QLYLoginDescriptor> loginDescriptor) {
    auto controller = std::make_shared<QLYUsersTableViewController>(Private{}, users, std::move(applicationVersion),
                                                                    std::move(loginDescriptor));
    // Done here rather than in the constructor, because a weak pointer to the controller needs a
    // shared owner first.
    controller->downloadService_->setUserPhotoDelegate(controller->weakAs<QLYDownloadPhotoProtocol>());
    return controller;
}

QLYUsersTableViewController::~QLYUsersTableViewController() {
    if (downloadService_) downloadService_->setUserPhotoDelegate({});
}

// Opens a section each time the first character differs from the one before, so it relies on the
// sorted order to keep equal characters together. For names starting A, A, B plus an anonymous
// user, it covers three entries and yields counts of 2 and 1.
void QLYUsersTableViewController::calculateSections() {
    std::size_t named = usersArray_.size() - (hasAnonymousUser_ ? 1 : 0);
    std::shared_ptr<QLYSectionDesc> current;
    for (std::size_t i = 0; i < named; ++i) {
        char16_t unit = sectionUnitOfUser(*usersArray_[i]);
        if (!current || current->sectionChar() != unit) {
            current = std::make_shared<QLYSectionDesc>();
            current->setSectionChar(unit);
            sections_.push_back(current);
        }
        ++current->count;
    }
}

// Adds the counts of the preceding sections to the row: with counts of 2 and 1, section 1, row 0
// is list index 2. This holds only while the counts follow the order of usersArray_. A section
// past the end adds up to the list's size or more and gives null.
std::shared_ptr<QLYUserDataModel> QLYUsersTableViewController::userModelForIndexPath(
    const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.row < 0) return nullptr;
    long index = indexPath.row;
    for (long s = 0; s < indexPath.section && s < static_cast<long>(sections_.size()); ++s)
        index += sections_[static_cast<std::size_t>(s)]->count;
    return index < static_cast<long>(usersArray_.size()) ? usersArray_[static_cast<std::size_t>(index)] : nullptr;
}

// Null when the view doesn't implement the interface, so callers check before use.
QLYUsersTableViewInterface* QLYUsersTableViewController::usersTableView() {
    return dynamic_cast<QLYUsersTableViewInterface*>(view().get());
}

void QLYUsersTableViewController::loadView() {
    auto theme = QLYThemeManager::currentTheme();
    auto view = QLYMakeThemeView(theme ? theme->usersTableViewClass() : std::string(), "QLYDefaultUsersTableView");
    // Must come first, since usersTableView finds the interface through the controller's view.
    setView(view);
    auto* users = usersTableView();
    if (!users) return;
    if (auto bar = users->searchBar()) {
        searchController_ = QLYUsersSearchController::make(bar, sharedAs<ui::ViewController>());
        searchController_->setUsersArray(usersArray_);
        searchController_->setUsersSearchDelegate(weakAs<QLYUsersSearchControllerDelegate>());
        // The search controller is set up for a short list too; only the bar's visibility depends
        // on the number of users.
        users->setSearchBarVisible(usersArray_.size() > PhotosLimit, false);
    }
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    auto weak = weakAs<QLYUsersTableViewController>();
    // The view is owned by this controller and holds the recognizer, so the handler captures it
    // weakly to avoid a cycle.
    tap->addTarget(shared_from_this(), [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->hideSearch();
    });
    users->addTapGestureRecognizerForNavigationTitleView(tap);
    users->tableView()->setDataSource(weakAs<ui::TableViewDataSource>());
    users->tableView()->setDelegate(weakAs<ui::TableViewDelegate>());
    users->setAppVersionText(applicationVersion_);
}

void QLYUsersTableViewController::viewDidLoad() {
    QLYBaseLoginViewController::viewDidLoad();
    // The rows are loaded before photos are requested, because a photo that answers at once
    // reloads its row.
    if (auto* users = usersTableView()) users->tableView()->reloadData();
    if (showsPhotos()) startDownloadingUsersPhotos();
}

void QLYUsersTableViewController::startDownloadingUsersPhotos() {
    if (!downloadService_) return;
    if (!downloadService_->userPhotoDelegate())
        downloadService_->setUserPhotoDelegate(weakAs<QLYDownloadPhotoProtocol>());
    // A cached photo answers at once, reloading its row while this loop runs.
    auto users = usersArray_;
    // The index is the only link between a request and its answer, so the order of usersArray_
    // must not change while downloads are pending.
    for (std::size_t i = 0; i < users.size(); ++i)
        downloadService_->downloadUserPhotoFrom(users[i]->userPhotoUrl.value_or(""), i);
}

void QLYUsersTableViewController::didDownloadPhoto(const gfx::ImagePtr& photo, unsigned long userIndex) {
    if (userIndex >= usersArray_.size()) return;
    // Stored in the model before the reload, so the rebuilt cell picks it up; without a table view
    // the photo is still kept for later.
    usersArray_[userIndex]->userPhoto = photo;
    // The list index is used as a row of section 0, which matches the table only while the list is
    // a single section.
    if (auto* users = usersTableView())
        users->tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<long>(userIndex), 0)},
                                                   ui::TableViewRowAnimation::None);
}

void QLYUsersTableViewController::lockUsersTableView() {
    if (auto* users = usersTableView()) users->tableView()->setUserInteractionEnabled(false);
}

void QLYUsersTableViewController::unLockUsersTableView() {
    if (auto* users = usersTableView()) users->tableView()->setUserInteractionEnabled(true);
}

// Does nothing without a delegate or a user, so callers may pass on the null of an index path that
// matches no one.
void QLYUsersTableViewController::loginAsUser(const std::shared_ptr<QLYUserDataModel>& user) {
    auto delegate = delegate_.lock();
    if (!delegate || !user) return;
    if (isAnonymousListUser(*user))
        delegate->loginToApplicationUsingAnonymousUser();
    else
        delegate->loginToApplicationWithUserEmail(user->userEmail.value_or(""), "");
}

void QLYUsersTableViewController::hideSearch() {
    // There is no search controller when the view offers no search bar.
    if (searchController_) searchController_->setActive(false, true);
}

long QLYUsersTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(sections_.size());
}

long QLYUsersTableViewController::numberOfRowsInSection(ui::TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return sections_[static_cast<std::size_t>(section)]->count;
}

std::optional<std::string> QLYUsersTableViewController::titleForHeaderInSection(ui::TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return std::nullopt;
    return sections_[static_cast<std::size_t>(section)]->sectionName;
}

ui::TableViewCellPtr QLYUsersTableViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    return QLYUsersCellForRow(tableView, userModelForIndexPath(indexPath), !showsPhotos());
}

double QLYUsersTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 60; }

void QLYUsersTableViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The login delegate or the dismissal may release the last outside reference, so the
    // controller holds itself until the method returns.
    auto keep = shared_from_this();
    // Stops further taps from starting a second login while this one is under way.
    lockUsersTableView();
    loginAsUser(userModelForIndexPath(indexPath));
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Comes last, after the login has been handed over, and runs even when loginAsUser found
    // nobody to log in.
    QLYWindowManager::dismissWindow();
}

// Together with willEndSearch this keeps the navigation bar out of the way for as long as the
// search is active.
void QLYUsersTableViewController::willBeginSearch() {
    if (auto* users = usersTableView()) users->setNavigationBarVisible(false, true);
}

void QLYUsersTableViewController::willEndSearch() {
    if (auto* users = usersTableView()) users->setNavigationBarVisible(true, true);
}

// Receives the user itself rather than an index path, since a row in the results doesn't
// correspond to a row in this table.
void QLYUsersTableViewController::didSelectedUser(const std::shared_ptr<QLYUserDataModel>& user) {
    auto keep = shared_from_this();
    loginAsUser(user);
    QLYWindowManager::dismissWindow();
}

}  // namespace qly
