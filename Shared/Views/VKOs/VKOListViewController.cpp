#include "Shared/Views/VKOs/VKOListViewController.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TabBarController.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Settings/IntroView.h"
#include "Shared/Views/Settings/Passcode.h"

namespace vko {

void VKOListViewController::loadView() {
    auto root = ui::View::make();
    root->setBackgroundColor(gfx::Color::whiteColor());
    tableView = ui::TableView::make(root->bounds());
    tableView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    tableView->registerCellBuilder(CellIdentifier, [](const std::string& identifier) {
        return ui::TableViewCell::make(ui::TableViewCellStyle::Subtitle, identifier);
    });
    root->addSubview(tableView);
    setView(root);
}

void VKOListViewController::viewDidLoad() {
    VKOLog("VKOListViewController instantiation");
    tableView->setSeparatorInset({0, 10, 0, 15});
    tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    setTitle("My VKOs");
    auto self = weakAs<VKOListViewController>();
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::makeWithTitle(
        "Settings", ui::BarButtonItemStyle::Plain, nullptr, [self](ui::BarButtonItem&) {
            if (auto list = self.lock()) list->openSettings();
        }));
    auto defaults = base::UserDefaults::standard();
    if (!defaults->boolForKey(InitialLoadKey)) addTestVKO();
    if (!defaults->boolForKey(ShowedPreviewKey)) {
        auto tabs = tabBarController();
        IntroView::showIntroViewInView(tabs ? tabs->view() : view(),
                                       std::dynamic_pointer_cast<intro::IntroDelegate>(shared_from_this()));
    }
    auto client = RESTHandler::sharedInstance();
    tableView->setHidden(client->vkoList().empty());
    viewHasAppearedOnce = true;
}

void VKOListViewController::addTestVKO() {
    auto record = managedObjectContext()->insertNewObject<VKO>(VKO::EntityName);
    record->setName(std::string(DemoVKOName));
    record->setAddress(std::string(DemoVKOAddress));
    record->setDemo(1);
    auto client = RESTHandler::sharedInstance();
    auto list = client->vkoList();
    list.push_back(record);
    client->setVkoList(std::move(list));
    base::UserDefaults::standard()->setBool(true, InitialLoadKey);
}

void VKOListViewController::openSettings() {
    auto nav = navigationController();
    auto board = storyboard();
    if (!nav || !board) return;
    nav->pushViewController(board->instantiateViewControllerWithIdentifier("settingsViewController"), true);
}

long VKOListViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(RESTHandler::sharedInstance()->vkoList().size());
}

ui::TableViewCellPtr VKOListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    auto list = RESTHandler::sharedInstance()->vkoList();
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return cell;
    const auto& record = list[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(record->name().value_or(""));
    cell->textLabel()->setFont(systemFontOfSize(18));
    cell->detailTextLabel()->setText(record->address().value_or(""));
    cell->setAccessibilityLabel(record->name().value_or(""));
    return cell;
}

double VKOListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return RowHeight; }

void VKOListViewController::introDidFinish(intro::IntroView&) {
    auto defaults = base::UserDefaults::standard();
    defaults->setBool(true, ShowedPreviewKey);
    defaults->synchronize();
}

}  // namespace vko
