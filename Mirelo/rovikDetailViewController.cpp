/*
 * Shows one item's description and keeps the list's bar button and popover in step with the split
 * view. The item and the label can arrive in either order: setDetailItem and viewDidLoad both call
 * configureView, which acts once both are there.
 */
#include "Mirelo/rovikDetailViewController.h"

#include "Mirelo/Rotation.h"
#include "Platform/UIKit/NavigationItem.h"

namespace mirelo {

void rovikDetailViewController::setDetailItem(base::ObjectPtr item) {
    // This compares pointers, not contents, so handing over the same object again skips the redraw
    // but still closes the popover.
    if (item != detailItem_) {
        detailItem_ = std::move(item);
        configureView();
    }
    if (masterPopoverController_) masterPopoverController_->dismissPopoverAnimated(true);
}

void rovikDetailViewController::configureView() {
    auto label = detailDescriptionLabel();
    // Before the view is loaded there is no label and the item simply waits. A null item leaves
    // the current text standing.
    if (detailItem_ && label) label->setText(detailItem_->description());
}

void rovikDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    configureView();
}

bool rovikDetailViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return allowsInterfaceOrientation(orientation);
}

unsigned rovikDetailViewController::supportedInterfaceOrientations() const { return allowedInterfaceOrientations(); }

void rovikDetailViewController::willHideViewController(ui::SplitViewController&, ui::ViewController&,
                                                       const std::shared_ptr<ui::BarButtonItem>& barButtonItem,
                                                       const std::shared_ptr<ui::PopoverController>& popover) {
    // No strings table ships with the app, so the key is its own text.
    barButtonItem->setTitle("Master");
    navigationItem()->setLeftBarButtonItem(barButtonItem, true);
    masterPopoverController_ = popover;
}

void rovikDetailViewController::willShowViewController(ui::SplitViewController&, ui::ViewController&,
                                                       const std::shared_ptr<ui::BarButtonItem>&) {
    navigationItem()->setLeftBarButtonItem(nullptr, true);
    // Once the list is back beside the detail, the popover is let go, so later items have nothing
    // to dismiss.
    masterPopoverController_.reset();
}

}  // namespace mirelo
