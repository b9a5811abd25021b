/*
 * Turns a list of users into table sections and rows and hands the tapped user to the delegate.
 * The constructor first fixes the order in users_, then cuts that order into sections_, which hold
 * counts and titles but no users. A row is therefore found by adding up the counts of the sections
 * before its own. Photo requests carry a position in users_ and the answers come back with it, so
 * the order must not change after construction.
 */
#include "Norvella/UI/Presentation/QuickLogin/QRNQuickLoginViewController.h"

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNDownloadUsersPhotoService.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNTableViewCell.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNSectionDesc.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNZEVQuickLoginViewLayout.h"
#include "Norvella/Utility/Categories/UITableView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/TableView.h"

#include <algorithm>

namespace qrn {

namespace {

// The fixed email alone marks the anonymous user; sorting, sections and login all rely on this
// test.
bool isAnonymousUser(const QRNUserDataModel& user) { return user.userEmail == std::string(QRNAnonymousUserEmail); }

// Users without a name of their own are listed together under "#".
char16_t firstUnitOfName(const QRNUserDataModel& user) {
    if (!user.userName || user.userName->empty()) return u'#';
    auto units = base::toUTF16(*user.userName);
    // front() on an empty string is undefined, so a name that converts to nothing also goes under
    // "#".
    return units.empty() ? u'#' : units.front();
}

}  // namespace

// The order of the two calls matters: the sections are counted from the sorted list.
QRNQuickLoginViewController::QRNQuickLoginViewController(const Users& users) {
    configureUsersDataModel(users);
    configureSections();
}

QRNQuickLoginViewController::~QRNQuickLoginViewController() {
    // Others may still hold the service after this screen is gone, so it is told to drop its
    // delegate.
    if (downloadService) downloadService->setUserPhotoDelegate({});
}

di::Requirements QRNQuickLoginViewController::injectionRequires() {
    return di::Requirements::inherit<QRNBaseViewController>({
        di::property("factory", &QRNQuickLoginViewController::factory),
        di::property("settings", &QRNQuickLoginViewController::settings),
    });
}

// This cannot move into the constructor: the injected factory is not set there yet, and a weak
// pointer to this object needs a shared owner first.
void QRNQuickLoginViewController::awakeFromInjection() {
    downloadService = factory ? factory->getObject<QRNDownloadUsersPhotoService>() : nullptr;
    if (downloadService) downloadService->setUserPhotoDelegate(weakAs<QRNDownloadPhotoProtocol>());
}

void QRNQuickLoginViewController::configureUsersDataModel(const Users& given) {
    Users sorted;
    // Null entries are dropped here, which lets the code below dereference the elements of users_
    // unchecked.
    for (const auto& user : given)
        if (user) sorted.push_back(user);
    // A stable sort leaves users whose names compare equal in the order they were given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->compareUserNames(*b) < 0; });
    auto anonymous =
        std::find_if(given.begin(), given.end(), [](const auto& user) { return user && isAnonymousUser(*user); });
    if (anonymous != given.end()) {
        // The first anonymous user of the given order moves to the end. The search in sorted is
        // bound to succeed, since sorted holds all the non-null pointers of the given list, so
        // erase gets a valid position.
        sorted.erase(std::find(sorted.begin(), sorted.end(), *anonymous));
        sorted.push_back(*anonymous);
    }
    users_ = std::move(sorted);
}

void QRNQuickLoginViewController::configureSections() {
    sections_.clear();
    // 25 users make one untitled section, 26 are split by letter. An empty list gives one section
    // with no rows.
    if (users_.size() < SectionsThreshold) {
        auto only = std::make_shared<QRNSectionDesc>();
        only->count = users_.size();
        sections_.push_back(only);
        return;
    }
    // Looking at the last element is enough, because the sorting step has put the anonymous user
    // there.
    bool hasAnonymous = !users_.empty() && isAnonymousUser(*users_.back());
    std::size_t named = users_.size() - (hasAnonymous ? 1 : 0);
    auto current = std::make_shared<QRNSectionDesc>();
    for (std::size_t i = 0; i < named; ++i) {
        char16_t unit = firstUnitOfName(*users_[i]);
        // A character of 0 marks a section not yet begun. Just the running section is compared, so
        // grouping depends on the sort: Ada, Al, Bo give "A" with 2 rows and "B" with 1.
        if (current->sectionChar() == 0 || current->sectionChar() == unit) {
            current->setSectionChar(unit);
            ++current->count;
        } else {
            sections_.push_back(current);
            current = std::make_shared<QRNSectionDesc>();
            current->setSectionChar(unit);
            current->count = 1;
        }
    }
    // The loop stores a section when the next one begins, so the last one is still pending here.
    if (current->count > 0) sections_.push_back(current);
    if (hasAnonymous) {
        auto anonymous = std::make_shared<QRNSectionDesc>();
        anonymous->count = 1;
        // The title is set directly, as setSectionChar would replace it with a single letter.
        anonymous->sectionName = QRNLocalizedString("Anonymous");
        sections_.push_back(anonymous);
    }
}

std::shared_ptr<QRNQuickLoginView> QRNQuickLoginViewController::quickLoginView() {
    return std::dynamic_pointer_cast<QRNQuickLoginView>(view());
}

void QRNQuickLoginViewController::loadView() {
    auto theme = QRNThemeManager::currentTheme();
    // Without a theme the view is made with no layout, and its subviews are then not placed.
    setView(QRNQuickLoginView::make(theme ? theme->layoutForQuickLoginView() : nullptr));
}

void QRNQuickLoginViewController::viewDidLoad() {
    QRNBaseLoginViewController::viewDidLoad();
    auto view = quickLoginView();
    auto version = base::format(QRNLocalizedString("App version: %@").c_str(),
                                settings ? settings->fullApplicationVersion() : std::string());
    if (auto theme = QRNThemeManager::currentTheme())
        view->setAppVersionText(theme->attributedStringForApplicationVersion(version));
    auto& table = *view->tableView();
    // The table gets weak pointers, so the view does not keep its own controller alive.
    table.setDataSource(weakAs<ui::TableViewDataSource>());
    table.setDelegate(weakAs<ui::TableViewDelegate>());
    qrn_setSeparatorInset(table, {0, QRNTableViewCell::leftEdgeInset(), 0, 0});
    table.reloadData();
    // The photo limit lies below SectionsThreshold, so photos are fetched just for lists with a
    // single section; didDownloadPhoto depends on that.
    if (users_.size() < PhotosThreshold) startDownloadingUsersPhotos();
}

long QRNQuickLoginViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(sections_.size());
}

long QRNQuickLoginViewController::numberOfRowsInSection(ui::TableView&, long section) {
    // A section out of range counts as empty, which also keeps the cast to an unsigned index from
    // wrapping.
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return static_cast<long>(sections_[static_cast<std::size_t>(section)]->count);
}

std::optional<std::string> QRNQuickLoginViewController::titleForHeaderInSection(ui::TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return std::nullopt;
    return sections_[static_cast<std::size_t>(section)]->sectionName;
}

ui::TableViewCellPtr QRNQuickLoginViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QRNTableViewCell>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = std::make_shared<QRNTableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    auto user = userModelForIndexPath(indexPath);
    // A reused cell still shows its former row, so text and image are set even when there is none,
    // which clears them.
    cell->textLabel()->setText(user ? user->userName : std::nullopt);
    cell->imageView()->setImage(user ? std::dynamic_pointer_cast<gfx::Image>(user->userPhoto) : nullptr);
    cell->setImageVisible(true);
    cell->setAccessibilityHint(QRNLocalizedString("Tap to choose norvella user"));
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeTableViewCell(*cell);
    return cell;
}

double QRNQuickLoginViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 60; }

void QRNQuickLoginViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Locked before anything else, so that a second tap cannot start another login while the
    // window closes. Nothing in this class unlocks the table again.
    lockUsersTableView();
    if (auto user = userModelForIndexPath(indexPath)) loginAsUser(user);
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (windowManager) windowManager->dismissWindow();
}

void QRNQuickLoginViewController::lockUsersTableView() {
    if (auto view = quickLoginView()) view->tableView()->setUserInteractionEnabled(false);
}

void QRNQuickLoginViewController::loginAsUser(const std::shared_ptr<QRNUserDataModel>& user) {
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the tap
    // logs nobody in.
    auto target = delegate.lock();
    if (!target || !user) return;
    if (isAnonymousUser(*user))
        target->credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(shared_from_this());
    else
        target->attemptToLoginWithEmail(shared_from_this(), user->userEmail, std::string());
}

void QRNQuickLoginViewController::didDownloadPhoto(const base::ObjectPtr& image, unsigned long index) {
    if (index >= users_.size()) return;
    // Kept in the model even before the view is loaded; cellForRowAtIndexPath picks it up when the
    // row is built.
    users_[index]->userPhoto = image;
    // The position in users_ serves directly as the row of section 0. This holds while
    // PhotosThreshold does not exceed SectionsThreshold, so that a list with photos has one
    // section.
    if (isViewLoaded())
        quickLoginView()->tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<long>(index), 0)},
                                                              ui::TableViewRowAnimation::None);
}

std::shared_ptr<QRNUserDataModel> QRNQuickLoginViewController::userModelForIndexPath(
    const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(sections_.size()) || indexPath.row < 0)
        return nullptr;
    std::size_t index = static_cast<std::size_t>(indexPath.row);
    // Adds the rows of the earlier sections. With counts 3 and 2, row 1 of section 1 becomes 1 + 3
    // = 4, the fifth user.
    for (long section = 0; section < indexPath.section; ++section)
        index += sections_[static_cast<std::size_t>(section)]->count;
    return index < users_.size() ? users_[index] : nullptr;
}

void QRNQuickLoginViewController::startDownloadingUsersPhotos() {
    if (!downloadService) return;
    // The position goes along with the request and returns as the index in didDownloadPhoto. Users
    // without a photo address are passed over, but the others keep their positions.
    for (std::size_t i = 0; i < users_.size(); ++i)
        if (users_[i]->userPhotoUrl) downloadService->downloadUserPhotoFrom(*users_[i]->userPhotoUrl, i);
}

}  // namespace qrn
