/*
 * Ties the table to the REST client's list, which is the only store of rows: the methods fetch it
 * afresh and use the row number as index into it. A refresh writes its outcome into the record and
 * reloads the table, and cellForRowAtIndexPath derives the whole look of a row from the record, so
 * no row state is kept here. The editor sheet is steered by notifications: status and keyboard
 * changes update statusShowing_ and keyboardHeight_, from which resizeSheet gets its height.
 * Callbacks hold the controller weakly, so one that arrives after it is gone leaves the screen
 * alone.
 */
#include "Shared/Views/VKOs/VKOListViewController.h"

#include "Platform/Components/SemiModal/SemiModal.h"
#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/RefreshControl.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TabBarController.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/Window.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/DamagedFiles.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/FormRows.h"
#include "Shared/Views/Lists/SceneInputs.h"
#include "Shared/Views/Settings/IntroView.h"
#include "Shared/Views/Settings/Passcode.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "Shared/Views/VKOs/DeltaVKOViewController.h"
#include "Shared/Views/VKOs/VKOListCell.h"

namespace vko {

VKOListViewController::~VKOListViewController() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void VKOListViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(gfx::Color::whiteColor());
    tableView = ui::TableView::make(root->bounds());
    tableView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // cellForRowAtIndexPath casts what it dequeues to VKOListCell, so the builder under this
    // identifier has to make that type.
    tableView->registerCellBuilder(CellIdentifier, [](const std::string& identifier) {
        return std::make_shared<VKOListCell>(ui::TableViewCellStyle::Default, identifier);
    });
    root->addSubview(tableView);
    setView(root);
}

void VKOListViewController::viewDidLoad() {
    VKOLog("VKOListViewController instantiation");
    tableView->setSeparatorInset({0, 10, 0, 15});
    // shared_from_this needs an owner that already holds the controller, so this can't move into a
    // constructor. The dynamic cast crosses from the controller's base to the separate protocol
    // base.
    tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    setTitle("My VKOs");
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::makeWithTitle("", ui::BarButtonItemStyle::Plain, nullptr, [](ui::BarButtonItem&) {}));
    // The bar items belong to this controller, so a strong pointer in their blocks would form a
    // cycle and keep it alive for good.
    auto self = weakAs<VKOListViewController>();
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::makeWithTitle("Settings", ui::BarButtonItemStyle::Plain,
                                                                             nullptr, [self](ui::BarButtonItem&) {
                                                                                 if (auto list = self.lock())
                                                                                     list->openSettings();
                                                                             }));
    auto add = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Add, nullptr, [self](ui::BarButtonItem&) {
        if (auto list = self.lock()) list->addVKO();
    });
    add->setAccessibilityLabel(std::string("Add VKO"));
    navigationItem()->setLeftBarButtonItem(add);
    auto defaults = base::UserDefaults::standard();
    // Once the key is set the demo appliance is not added again, so a user who deletes it doesn't
    // get it back at the next start.
    if (!defaults->boolForKey(InitialLoadKey)) {
        // Appliances in the store with no settings: they were lost, this is no first start.
        if (RESTHandler::sharedInstance()->vkoList().empty())
            addTestVKO();
        else
            defaults->setBool(true, InitialLoadKey);
    }
    // The key is written only in introDidFinish, so an intro left unfinished is shown again at the
    // next start.
    if (!defaults->boolForKey(ShowedPreviewKey)) {
        auto tabs = tabBarController();
        IntroView::showIntroViewInView(tabs ? tabs->view() : view(),
                                       std::dynamic_pointer_cast<intro::IntroDelegate>(shared_from_this()));
    }
    refreshControl = ui::RefreshControl::make();
    refreshControl->addTarget(
        nullptr,
        [self](ui::Control&, const ui::Event*) {
            if (auto list = self.lock()) list->refresh();
        },
        ui::ControlEventValueChanged);
    tableView->addSubview(refreshControl);

    auto& center = base::NotificationCenter::defaultCenter();
    auto owner = shared_from_this();
    observeKeyboardOf(sharedAs<VKOListViewController>());
    center.addObserver(
        owner,
        [self](const base::Notification&) {
            if (auto s = self.lock()) s->hideModalView();
        },
        CloseDeltaVKONotification);
    center.addObserver(
        owner,
        [self](const base::Notification&) {
            if (auto s = self.lock()) s->statusWillShow();
        },
        StatusWillShowNotification);
    center.addObserver(
        owner,
        [self](const base::Notification&) {
            if (auto s = self.lock()) s->statusShouldHide();
        },
        StatusShouldHideNotification);

    auto client = RESTHandler::sharedInstance();
    // Comes after the demo appliance may have been added, so that a first start shows its row.
    // With no appliances the bare white root view is seen.
    tableView->setHidden(client->vkoList().empty());
    // Set on loading, not on appearing. Until then refresh() only ends the control.
    viewHasAppearedOnce = true;
    dataRefresh();
}

// The client's list is copied, extended and set back as a whole. The key is set last, so leaving
// early for want of a store doesn't mark the demo as added.
void VKOListViewController::addTestVKO() {
    auto context = managedObjectContext();
    if (!context) return;  // no store this run: the next start adds it
    auto record = context->insertNewObject<VKO>(VKO::EntityName);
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

// Starts the chains without waiting for one another, so rows finish in any order and a failing
// appliance doesn't hold up the rest. Both outcomes mark the record as fetched, reload the table
// and announce the end. It doesn't reset the records first: rows already loaded keep their figures
// until new ones arrive, unless the caller ran resetFetchData.
void VKOListViewController::dataRefresh() {
    VKOLog("VKOListViewController: Refreshing data from REST");
    auto client = RESTHandler::sharedInstance();
    auto self = weakAs<VKOListViewController>();
    for (const auto& record : client->vkoList()) {
        // The blocks copy the record's pointer, so the record outlives its removal from the list
        // while its chain still runs.
        startRefreshChain(client, record)
            .thenOnMain(
                [self, record](const std::string&) {
                    VKOLog("VKOListViewController: Parsing mcvi");
                    VKOLog("VKOListViewController: Parsing version");
                    // The version is worked out from what the chain left in the record, and set
                    // before the save so that the save includes it.
                    record->setVersion(versionFromManagementConsole(*record));
                    if (auto context = managedObjectContext()) context->save();
                    record->setCompletedFetch(true);
                    if (auto list = self.lock(); list && list->tableView) list->tableView->reloadData();
                    postFetchDidEnd();
                },
                [self, record](const promise::Reason& reason) {
                    // An appliance that no longer answers shows none of what it answered before.
                    forgetFetchedFigures(*record);
                    // A failure counts as completed too; otherwise the row would go on spinning.
                    record->setCompletedFetch(true);
                    if (auto list = self.lock(); list && list->tableView) list->tableView->reloadData();
                    VKOLog("Error: %@ - > %@", reason.description(), std::string("dataRefresh"));
                    postFetchDidEnd();
                });
    }
}

// The order matters: the records are reset, the reload then shows every row in its loading look,
// and only after that do the new chains start. The control can end at once because the rows' own
// spinners show the progress.
void VKOListViewController::refresh() {
    if (viewHasAppearedOnce) {
        resetFetchData();
        tableView->reloadData();
        dataRefresh();
    }
    refreshControl->endRefreshing();
}

// A record with completedFetch false shows spinners and can't be opened, so new chains must follow
// or its row stays that way.
void VKOListViewController::resetFetchData() {
    for (const auto& record : RESTHandler::sharedInstance()->vkoList()) {
        forgetFetchedFigures(*record);
        record->setCompletedFetch(false);
    }
}

long VKOListViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(RESTHandler::sharedInstance()->vkoList().size());
}

ui::TableViewCellPtr VKOListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                  const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<VKOListCell>(table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath));
    auto list = RESTHandler::sharedInstance()->vkoList();
    // The list may be shorter than the table believes; such a row gets its cell back unfilled
    // instead of reading past the end.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return cell;
    const auto& record = list[static_cast<size_t>(indexPath.row)];
    // A dequeued cell may still carry another appliance's look, so each row starts from the
    // loading look and leaves it below only if its fetch has completed.
    cell->startAnimating();
    cell->setUserInteractionEnabled(true);
    auto version = record->version();
    cell->versionLabel->setText(!version || *version == NoVersionText ? std::string("N/A") : *version);
    cell->addressLabel->setText(record->address().value_or(""));
    cell->nameLabel->setText(record->name().value_or(""));
    cell->setAccessibilityLabel(record->name().value_or(""));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (record->completedFetch()) {
        cell->stopAnimating();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    }
    // An appliance that answered the logon but none of the feeds is not good either.
    if (record->numMSErrors() != 0 || everyFeedFailed(*record)) {
        cell->statusLabel->setText(std::string("Error"));
        cell->statusLabel->setTextColor(errorRed());
    } else {
        cell->statusLabel->setText(std::string("Good"));
        cell->statusLabel->setTextColor(successGreen());
    }
    // Must follow both the error test and stopAnimating, since it overrides them. An offline
    // record with 2 errors is first given a red "Error", then a grey "Offline", and loses the
    // arrow and the selection look that a completed fetch gave it.
    if (!record->isOnline()) {
        cell->statusLabel->setText(std::string("Offline"));
        cell->statusLabel->setTextColor(gfx::Color::grayColor());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->selectionArrow->setHidden(true);
    }
    cell->attentionLabel->setText(base::format("%i", static_cast<int>(record->numMSLEDs())));
    // Feeds that are missing or not available count as 0 events, so "0" alone doesn't prove that
    // the feed answered.
    auto events = record->restDataEntry("ServiceableEvent");
    cell->eventsLabel->setText(
        !events || events->isNA()
            ? std::string("0")
            : base::format("%lu", static_cast<unsigned long>(events->figures("ServiceableEvent").entries)));
    // What a screen reader says of the row's figures; tours find them by it.
    const std::string name = record->name().value_or("");
    // Built from the label texts, so these lines have to stay below the ones that set them. A good
    // demo row reads "Demo VKO state Good".
    cell->statusLabel->setAccessibilityLabel(name + " state " + cell->statusLabel->text().value_or(""));
    cell->attentionLabel->setAccessibilityLabel(name + " LEDs " + cell->attentionLabel->text().value_or(""));
    cell->eventsLabel->setAccessibilityLabel(name + " events " + cell->eventsLabel->text().value_or(""));
    cell->versionLabel->setAccessibilityLabel(name + " version " + cell->versionLabel->text().value_or(""));
    cell->setDelegate(std::dynamic_pointer_cast<swipe::SwipeTableCellDelegate>(shared_from_this()));
    auto remove = swipe::SwipeButton::make("Delete", gfx::Color::redColor());
    auto edit = swipe::SwipeButton::make("Edit", gfx::Color::lightGrayColor());
    remove->setAccessibilityLabel(std::string("Delete"));
    edit->setAccessibilityLabel(std::string("Edit"));
    // The order here fixes the indexes that tappedButtonAtIndex tests: 0 deletes, 1 edits.
    cell->setRightButtons({remove, edit});
    cell->rightSwipeSettings().transition = swipe::Transition::Static;
    return cell;
}

double VKOListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return RowHeight; }

void VKOListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto list = RESTHandler::sharedInstance()->vkoList();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return;
    const auto& record = list[static_cast<size_t>(indexPath.row)];
    // The selection style None set on the cell only changes its look and doesn't stop the tap, so
    // loading and offline rows are turned away here.
    if (!record->completedFetch() || !record->isOnline()) return;
    pushScene(*this, MenuScene, SceneInputs{.vko = record});
    table.deselectRowAtIndexPath(indexPath, true);
}

bool VKOListViewController::tappedButtonAtIndex(swipe::SwipeTableCell& cell, long index, swipe::Side) {
    // The row is looked up at the moment of the tap, because deletions move the rows below them up
    // after their cells were built. A cell no longer in the table has no path, and nothing is
    // done.
    auto path = tableView->indexPathForCell(cell);
    if (!path) return true;
    if (index == 0) {
        deleteRecordAt(*path);
    } else if (index == 1) {
        tableView->setEditing(false, true);
        auto list = RESTHandler::sharedInstance()->vkoList();
        if (path->row >= 0 && path->row < static_cast<long>(list.size()))
            presentEditor(list[static_cast<size_t>(path->row)]);
    }
    return true;
}

// Takes the appliance out of the keychain, the store, the client's list and the table, in that
// order. The address is read while the record is still whole. If there is no store, the rest is
// still done.
void VKOListViewController::deleteRecordAt(const ui::IndexPath& indexPath) {
    auto client = RESTHandler::sharedInstance();
    auto list = client->vkoList();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return;
    auto record = list[static_cast<size_t>(indexPath.row)];
    // Another record of the same address (an older store may hold two) keeps its password.
    if (auto address = record->address()) removeKeychainItemsUnlessShared(*address, record);
    if (auto context = managedObjectContext()) {
        context->deleteObject(record);
        context->save();
    }
    list.erase(list.begin() + indexPath.row);
    // The client's list must shrink before the table is told: after the update the table compares
    // its rows with numberOfRowsInSection, so deleting one of 3 rows needs an answer of 2 by then.
    client->setVkoList(list);
    tableView->beginUpdates();
    tableView->deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Left);
    tableView->endUpdates();
    // hideModalView shows the table again when the list has its first appliance.
    if (list.empty()) tableView->setHidden(true);
    postFetchDidEnd();
}

void VKOListViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    tellLaunchProblemsOnce();
}

void VKOListViewController::addVKO() { presentEditor(nullptr); }

// A null record opens the editor for a new appliance.
void VKOListViewController::presentEditor(const VKOPtr& record) {
    auto editor =
        std::dynamic_pointer_cast<DeltaVKOViewController>(instantiateScene(storyboard(), EditorScene, className()));
    if (!editor) return;
    editor->vko = record;
    // An earlier sheet may have closed with its status line or the keyboard showing; left over,
    // those values would give the new sheet a wrong height at its first resize.
    statusShowing_ = false;
    keyboardHeight_ = 0;
    semimodal::Options options;
    options.pushesBack = false;
    semimodal::presentSemiViewController(std::static_pointer_cast<ui::ViewController>(shared_from_this()), editor,
                                         options);
}

// Does nothing when no sheet is up, so late keyboard or status notifications do no harm.
void VKOListViewController::resizeSheet(double height) {
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    auto sheet = semimodal::semiModalViewController(self);
    if (!sheet) return;
    // The sheet never covers the navigation bar (a short phone with its keyboard up): it is cut to
    // the room below the bar, and the editor's rows make room above the keyboard.
    auto window = view()->window();
    auto navigation = navigationController();
    if (window && navigation && !navigation->isNavigationBarHidden()) {
        const auto& bar = navigation->navigationBar();
        // A null target view means window coordinates, as for the window's own bounds. With a
        // window 568 high and the bar ending at 64 there is room for 504, so a sheet of 266 plus a
        // keyboard of 253, 519 in all, is cut to 504.
        double below = window->bounds().height() - bar->convertRectToView(bar->bounds(), nullptr).maxY();
        if (below > 0) height = std::min(height, below);
    }
    semimodal::resizeSemiView(self, {view()->bounds().width(), height});
    // Called with 0 as well, which lets the rows have their full height back once the keyboard is
    // down.
    if (auto editor = std::dynamic_pointer_cast<DeltaVKOViewController>(sheet))
        editor->keepAboveKeyboard(keyboardHeight_);
}

// The height is remembered because the status notifications bring none of their own. A keyboard of
// 253 makes the sheet 224 + 253 = 477 high, or 519 with the status line.
void VKOListViewController::resizeModal(const base::Notification& notification, bool up) {
    keyboardHeight_ = up ? keyboardHeightInView(*view(), notification) : 0;
    // A status line that shows stays in sight when the keyboard comes or goes.
    resizeSheet((statusShowing_ ? SheetHeightWithStatus : SheetHeight) + keyboardHeight_);
}

void VKOListViewController::keyboardWillShow(const base::Notification& notification) {
    // Keyboard notifications also come from fields on other screens; without a window this list is
    // not on show and leaves them alone. isViewLoaded is asked first because view() would load the
    // view.
    if (isViewLoaded() && view()->window()) resizeModal(notification, true);
}

void VKOListViewController::keyboardWillHide(const base::Notification& notification) {
    if (isViewLoaded() && view()->window()) resizeModal(notification, false);
}

// The flag outlasts this call, so that a keyboard change which follows keeps room for the status
// line.
void VKOListViewController::statusWillShow() {
    statusShowing_ = true;
    resizeSheet(SheetHeightWithStatus + keyboardHeight_);
}

void VKOListViewController::statusShouldHide() {
    statusShowing_ = false;
    // With the keyboard down this gives 223; the next keyboard change goes through resizeModal and
    // uses SheetHeight, 224, again.
    resizeSheet(SheetHeightAfterStatus + keyboardHeight_);
}

// Runs when the editor asks to be closed, whether or not it saved. The reload picks up an added or
// changed record, and no new chains are started.
void VKOListViewController::hideModalView() {
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    if (semimodal::semiModalViewController(self)) semimodal::dismissSemiModalView(self);
    // An only appliance may be the first one added to an empty list, whose table was hidden. With
    // more rows the table is in view already.
    if (RESTHandler::sharedInstance()->vkoList().size() == 1) tableView->setHidden(false);
    tableView->reloadData();
}

// viewDidLoad has already started one round of chains; this starts another, without a reset, so
// figures that came in behind the intro stay in sight meanwhile.
void VKOListViewController::introDidFinish(intro::IntroView&) {
    auto defaults = base::UserDefaults::standard();
    defaults->setBool(true, ShowedPreviewKey);
    defaults->synchronize();
    dataRefresh();
}

}  // namespace vko
