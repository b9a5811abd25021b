#pragma once
// The users list: the testers the server knows for the application, sorted by name with the
// anonymous user last; in letter sections with a search from 26 users on, with their photos up to
// 24. A tap hands the user (e-mail and an empty password, or the anonymous choice) to the delegate
// and closes the SDK window at once. Main thread only (ui::ViewController's and ui::View's entries, which drive it,
// check it).

#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Quillory/PreProduction/Login/QLYBaseLoginViewController.h"
#include "Quillory/PreProduction/Login/QLYLoginViewControllerDelegate.h"
#include "Quillory/PreProduction/Users/QLYUsersSearchControllerDelegate.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"

#include <memory>
#include <string>
#include <vector>

namespace qly {

class QLYLoginDescriptor;
class QLYSectionDesc;
class QLYUserDataModel;
class QLYUsersSearchController;
class QLYUsersTableViewInterface;

class QLYUsersTableViewController : public QLYBaseLoginViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public QLYDownloadPhotoProtocol,
                                    public QLYUsersSearchControllerDelegate {
    // Only make() builds one: the photo downloads report to it once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    using Users = std::vector<std::shared_ptr<QLYUserDataModel>>;
    // From this many users on the list has letter sections.
    static constexpr std::size_t SectionsThreshold = 26;
    // Up to this many users the photos are fetched and shown; beyond it the search bar shows.
    static constexpr std::size_t PhotosLimit = 24;

    // initWithUsersArray:applicationVersion:loginDescriptor: — the users as the identify answer
    // brings them ("name", "avatar", "email").
    QLYUsersTableViewController(Private, const base::Value& users, std::string applicationVersion,
                                std::shared_ptr<QLYLoginDescriptor> loginDescriptor);
    static std::shared_ptr<QLYUsersTableViewController> make(const base::Value& users, std::string applicationVersion,
                                                             std::shared_ptr<QLYLoginDescriptor> loginDescriptor);
    // Late photos go nowhere.
    ~QLYUsersTableViewController() override;

    std::shared_ptr<QLYLoginViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QLYLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    const Users& usersArray() const { return usersArray_; }
    const std::vector<std::shared_ptr<QLYSectionDesc>>& sections() const { return sections_; }
    const std::shared_ptr<QLYDownloadUsersPhotoService>& downloadService() const { return downloadService_; }
    const std::shared_ptr<QLYUsersSearchController>& searchController() const { return searchController_; }
    const std::shared_ptr<QLYLoginDescriptor>& loginDescriptor() const { return loginDescriptor_; }
    // The controller's view as the theme's users view.
    QLYUsersTableViewInterface* usersTableView();

    void loadView() override;
    void viewDidLoad() override;

    void calculateSections();
    void startDownloadingUsersPhotos();
    void lockUsersTableView();
    void unLockUsersTableView();
    void loginAsUser(const std::shared_ptr<QLYUserDataModel>& user);
    std::shared_ptr<QLYUserDataModel> userModelForIndexPath(const ui::IndexPath& indexPath) const;
    // Ends the search, animated.
    void hideSearch();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void didDownloadPhoto(const gfx::ImagePtr& photo, unsigned long userIndex) override;

    void willBeginSearch() override;
    void willEndSearch() override;
    void didSelectedUser(const std::shared_ptr<QLYUserDataModel>& user) override;

private:
    bool showsPhotos() const { return usersArray_.size() <= PhotosLimit; }

    Users usersArray_;
    std::string applicationVersion_;
    std::shared_ptr<QLYLoginDescriptor> loginDescriptor_;
    std::shared_ptr<QLYDownloadUsersPhotoService> downloadService_;
    std::weak_ptr<QLYLoginViewControllerDelegate> delegate_;
    std::shared_ptr<QLYUsersSearchController> searchController_;
    std::vector<std::shared_ptr<QLYSectionDesc>> sections_;
    bool hasAnonymousUser_ = false;
};

}  // namespace qly
