#pragma once
// The quick-login screen: the QA service's users of the application in a list (sorted by name,
// in letter sections when there are many, with their photos when there are few, the anonymous
// user last), logging in as the user the tester taps. The tap hands the choice to the delegate
// and closes the window at once; the screen does not wait for the answer. Main thread only (ui::ViewController's and
// ui::View's entries, which drive it, check it).

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNDownloadPhotoProtocol.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/TableViewProtocols.h"

#include <memory>
#include <vector>

namespace qrn {

class QRNDownloadUsersPhotoService;
class QRNLoginDescriptor;
class QRNLoginViewControllerDelegate;
class QRNQuickLoginView;
class QRNSectionDesc;
class QRNUserDataModel;

class QRNQuickLoginViewController : public QRNBaseLoginViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public QRNDownloadPhotoProtocol {
public:
    using Users = std::vector<std::shared_ptr<QRNUserDataModel>>;
    // Below this many users (the anonymous one counted) the list has one section without title.
    static constexpr std::size_t SectionsThreshold = 26;
    // Below this many users the photos are fetched.
    static constexpr std::size_t PhotosThreshold = 25;

    // initWithUsersArray:
    using injectionInitializer = di::Initializer<Users>;
    explicit QRNQuickLoginViewController(const Users& users = {});
    ~QRNQuickLoginViewController() override;
    static di::Requirements injectionRequires();
    // Takes the photo downloader and becomes its delegate.
    void awakeFromInjection();

    const Users& users() const { return users_; }
    const std::vector<std::shared_ptr<QRNSectionDesc>>& sections() const { return sections_; }
    std::shared_ptr<QRNQuickLoginView> quickLoginView();

    void loadView() override;
    void viewDidLoad() override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void loginAsUser(const std::shared_ptr<QRNUserDataModel>& user);
    void didDownloadPhoto(const base::ObjectPtr& image, unsigned long index) override;
    std::shared_ptr<QRNUserDataModel> userModelForIndexPath(const ui::IndexPath& indexPath) const;
    void startDownloadingUsersPhotos();
    void lockUsersTableView();

    std::weak_ptr<QRNLoginViewControllerDelegate> delegate;
    // Kept, read by nothing here.
    std::shared_ptr<QRNLoginDescriptor> loginDescriptor;
    std::shared_ptr<QRNDownloadUsersPhotoService> downloadService;
    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNPrivateSetting> settings;

private:
    void configureUsersDataModel(const Users& users);
    void configureSections();

    Users users_;
    std::vector<std::shared_ptr<QRNSectionDesc>> sections_;
};

}  // namespace qrn
