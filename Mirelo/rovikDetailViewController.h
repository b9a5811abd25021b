#pragma once
// The detail screen: the description of the entry handed to it. On a pad it is the split view's
// delegate: while the split hides the list (portrait) the list's bar button stands at the left of
// this screen's bar and opens the list in a popover, which handing over an entry closes.

#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/PopoverController.h"
#include "Platform/UIKit/SplitViewController.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>

namespace mirelo {

class rovikDetailViewController : public ui::ViewController, public ui::SplitViewControllerDelegate {
public:
    const base::ObjectPtr& detailItem() const { return detailItem_; }
    // Shows a different entry; in every case closes the list's popover.
    void setDetailItem(base::ObjectPtr item);
    void configureView();

    // The storyboard's outlet.
    std::shared_ptr<ui::Label> detailDescriptionLabel() const { return detailDescriptionLabel_.lock(); }
    void setDetailDescriptionLabel(const std::shared_ptr<ui::Label>& label) { detailDescriptionLabel_ = label; }
    const std::shared_ptr<ui::PopoverController>& masterPopoverController() const { return masterPopoverController_; }

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    void willHideViewController(ui::SplitViewController& split, ui::ViewController& master,
                                const std::shared_ptr<ui::BarButtonItem>& barButtonItem,
                                const std::shared_ptr<ui::PopoverController>& popover) override;
    void willShowViewController(ui::SplitViewController& split, ui::ViewController& master,
                                const std::shared_ptr<ui::BarButtonItem>& barButtonItem) override;

private:
    base::ObjectPtr detailItem_;
    std::weak_ptr<ui::Label> detailDescriptionLabel_;
    std::shared_ptr<ui::PopoverController> masterPopoverController_;
};

}  // namespace mirelo
