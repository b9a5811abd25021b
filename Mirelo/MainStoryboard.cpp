/*
 * Defines two storyboards, one per idiom, out of the same list and detail scenes. Container scenes
 * build their children by asking the board for them by identifier, so each instantiation runs down
 * from the initial scene to the two screens. The list scene takes a flag that decides whether its
 * cells push the detail screen. Views and cell builders are set up in loaders attached to the
 * controllers, not while the scenes are being defined.
 */
#include "Mirelo/MainStoryboard.h"

#include "Mirelo/rovikDetailViewController.h"
#include "Mirelo/rovikMasterViewController.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/SplitViewController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TableView.h"

namespace mirelo {

namespace {

constexpr const char* MasterScene = "masterViewController";
constexpr const char* DetailScene = "detailViewController";

// The flag is true for the phone and false for the pad. Both lambdas capture it by value because
// they are run after this function has returned.
std::shared_ptr<ui::ViewController> makeMasterScene(bool pushesDetail) {
    auto master = std::make_shared<rovikMasterViewController>();
    master->setTitle("Master");
    master->setSceneViewLoader([pushesDetail](ui::ViewController& controller) {
        // The builder must be registered under the same identifier that the list later passes when
        // it dequeues a cell. The unchecked cast holds because the loader is set on a list
        // controller just made here.
        static_cast<rovikMasterViewController&>(controller)
            .tableView()
            ->registerCellBuilder(CellIdentifier, [pushesDetail](const std::string& identifier) {
                auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, identifier);
                if (pushesDetail) {
                    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
                    // The segue identifier ties a tap on the cell to the segue registered for the
                    // list scene. Without it a tap would select the row and push nothing.
                    cell->setSegueIdentifier(ShowDetailSegue);
                }
                return cell;
            });
    });
    return master;
}

std::shared_ptr<ui::ViewController> makeDetailScene() {
    auto detail = std::make_shared<rovikDetailViewController>();
    detail->setTitle("Detail");
    detail->setSceneViewLoader([](ui::ViewController& controller) {
        auto view = controller.view();
        view->setBackgroundColor(gfx::Color::whiteColor());
        gfx::Rect bounds = view->bounds();
        auto label =
            std::make_shared<ui::Label>(gfx::Rect{20, bounds.size.height / 2 - 15, bounds.size.width - 40, 30});
        label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                                   ui::ViewAutoresizingFlexibleBottomMargin);
        label->setFont(gfx::Font::systemFont(17));
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setText("Detail view content goes here");
        label->setTag(DetailDescriptionLabelTag);
        label->setAccessibilityLabel("Detail description");
        // The controller keeps only a weak reference to the label, so the view must hold it before
        // the local pointer goes out of scope.
        view->addSubview(label);
        static_cast<rovikDetailViewController&>(controller).setDetailDescriptionLabel(label);
    });
    return detail;
}

void definePhoneStoryboard(ui::Storyboard& board) {
    board.registerScene("navigationController", [](ui::Storyboard& b) {
        return ui::NavigationController::make(b.instantiateViewControllerWithIdentifier(MasterScene));
    });
    board.registerScene(MasterScene, [](ui::Storyboard&) { return makeMasterScene(true); });
    board.registerScene(DetailScene, [](ui::Storyboard&) { return makeDetailScene(); });
    // The segue belongs to the list scene and carries the identifier that prepareForSegue compares
    // against, so the two must stay the same.
    board.registerSegue(MasterScene, ShowDetailSegue, {DetailScene, ui::SegueKind::Push, nullptr});
    board.setInitialScene("navigationController");
}

void definePadStoryboard(ui::Storyboard& board) {
    board.registerScene("splitViewController", [](ui::Storyboard& b) {
        // The order matters: the list's navigation controller goes first and the detail's last.
        // The app delegate and the list both take the last controller as the way to the detail
        // screen.
        return ui::SplitViewController::make(b.instantiateViewControllerWithIdentifier("masterNavigationController"),
                                             b.instantiateViewControllerWithIdentifier("detailNavigationController"));
    });
    board.registerScene("masterNavigationController", [](ui::Storyboard& b) {
        return ui::NavigationController::make(b.instantiateViewControllerWithIdentifier(MasterScene));
    });
    board.registerScene("detailNavigationController", [](ui::Storyboard& b) {
        return ui::NavigationController::make(b.instantiateViewControllerWithIdentifier(DetailScene));
    });
    // No segue is registered on this board, so the cells are made without one; a selected row
    // reaches the detail screen through didSelectRowAtIndexPath.
    board.registerScene(MasterScene, [](ui::Storyboard&) { return makeMasterScene(false); });
    board.registerScene(DetailScene, [](ui::Storyboard&) { return makeDetailScene(); });
    board.setInitialScene("splitViewController");
}

}  // namespace

void registerMainStoryboards() {
    ui::Storyboard::registerStoryboard(PhoneStoryboardName, definePhoneStoryboard);
    ui::Storyboard::registerStoryboard(PadStoryboardName, definePadStoryboard);
}

}  // namespace mirelo
