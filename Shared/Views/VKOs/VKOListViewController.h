#pragma once
// VKOListViewController: the console app's home screen, "My VKOs", one row per appliance of the
// REST client's list. On the first start (no settings and no appliance) it adds the built-in demo
// appliance and shows the
// first-run intro over the tab bar controller that holds it. When it loads, when the intro ends and
// on a pull it refreshes every appliance at once (one chain each); each row shows the outcome.
// Rows swipe open to delete or edit an appliance; the add button opens the editor as a sheet over
// the list, which the list sizes and closes; a row of a reachable appliance opens its menu.

#include "Platform/Components/Intro/IntroView.h"
#include "Platform/Components/SwipeCell/SwipeTableCellDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Platform/UIKit/ViewController.h"
#include "Shared/Controllers/REST/VKO.h"

#include <memory>

namespace vko {

inline constexpr const char* DemoVKOName = "Demo VKO";
inline constexpr const char* DemoVKOAddress = "127.0.0.1";

// The editor's notifications to the list (default centre, no object).
inline constexpr const char* CloseDeltaVKONotification = "CloseDeltaVKO";
inline constexpr const char* StatusWillShowNotification = "StatusWillShow";
inline constexpr const char* StatusShouldHideNotification = "StatusShouldHide";

class VKOListViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public intro::IntroDelegate,
                              public swipe::SwipeTableCellDelegate {
public:
    static constexpr const char* SceneIdentifier = "vkoListViewController";
    static constexpr const char* CellIdentifier = "vko";
    static constexpr const char* MenuScene = "vkoTasksViewController";
    static constexpr const char* EditorScene = "deltaVKO";
    static constexpr double RowHeight = 92;
    // The editor sheet's heights: without keyboard (plus the keyboard's), with the status line
    // shown, and after it hid.
    static constexpr double SheetHeight = 224;
    static constexpr double SheetHeightWithStatus = 266;
    static constexpr double SheetHeightAfterStatus = 223;

    ~VKOListViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    // Tells what a launch dropped (damaged or busy files), once.
    void viewDidAppear(bool animated) override;

    void addVKO();
    void openSettings();
    void addTestVKO();
    // One refresh chain per appliance, all at once.
    void dataRefresh();
    // The pull: every row back to fetching, new chains, the control ends at once.
    void refresh();
    void resetFetchData();

    void hideModalView();
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);
    void resizeModal(const base::Notification& notification, bool up);
    void statusWillShow();
    void statusShouldHide();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // "Delete" (index 0) or "Edit" (index 1); always YES, so the buttons close.
    bool tappedButtonAtIndex(swipe::SwipeTableCell& cell, long index, swipe::Side side) override;

    // The intro has ended: it is not shown again, and the appliances are refreshed.
    void introDidFinish(intro::IntroView& intro) override;

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    bool viewHasAppearedOnce = false;

private:
    // The editor's status line shows (between "StatusWillShow" and "StatusShouldHide"), and the
    // keyboard's height over the sheet (0 while it is down).
    bool statusShowing_ = false;
    double keyboardHeight_ = 0;

    void presentEditor(const VKOPtr& record);
    void resizeSheet(double height);
    void deleteRecordAt(const ui::IndexPath& indexPath);
};

}  // namespace vko
