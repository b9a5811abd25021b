#pragma once
// VKOListViewController: the console app's home screen, "My VKOs", one row per stored appliance of
// the REST client's list. On the first start it adds the built-in demo appliance and shows the
// first-run intro over the tab bar controller that holds it; its settings button opens the
// settings screen.

#include "Platform/Components/Intro/IntroView.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>

namespace vko {

inline constexpr const char* DemoVKOName = "Demo VKO";
inline constexpr const char* DemoVKOAddress = "127.0.0.1";

class VKOListViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public intro::IntroDelegate {
public:
    static constexpr const char* SceneIdentifier = "vkoListViewController";
    static constexpr const char* CellIdentifier = "vko";
    static constexpr double RowHeight = 92;

    void loadView() override;
    void viewDidLoad() override;

    void addTestVKO();
    void openSettings();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The intro has ended: it is not shown again.
    void introDidFinish(intro::IntroView& intro) override;

    std::shared_ptr<ui::TableView> tableView;
    bool viewHasAppearedOnce = false;
};

}  // namespace vko
