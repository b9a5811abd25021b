#pragma once
// A split view controller (pad): the master (first) and detail (last) controllers side by side in
// landscape, the master 320 points wide. In portrait the detail fills the view and the master is
// hidden: the delegate gets a bar button item (which shows the master in a popover) to put on the
// detail's bar, and is told again when the master comes back beside the detail.

#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/PopoverController.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class SplitViewController;

class SplitViewControllerDelegate {
public:
    virtual ~SplitViewControllerDelegate() = default;
    // By default the master hides in portrait.
    virtual bool shouldHideViewController(SplitViewController& split, ViewController& master,
                                          InterfaceOrientation orientation);
    virtual void willHideViewController(SplitViewController& split, ViewController& master,
                                        const std::shared_ptr<BarButtonItem>& barButtonItem,
                                        const std::shared_ptr<PopoverController>& popover) {
        (void)split;
        (void)master;
        (void)barButtonItem;
        (void)popover;
    }
    virtual void willShowViewController(SplitViewController& split, ViewController& master,
                                        const std::shared_ptr<BarButtonItem>& barButtonItem) {
        (void)split;
        (void)master;
        (void)barButtonItem;
    }
};

class SplitViewController : public ViewController {
    // Only make() builds one: its controllers join once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double MasterWidth = 320;

    SplitViewController(Private);
    static std::shared_ptr<SplitViewController> make(ViewControllerPtr master, ViewControllerPtr detail);

    const std::vector<ViewControllerPtr>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<ViewControllerPtr> controllers);
    std::shared_ptr<SplitViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SplitViewControllerDelegate> delegate);

    // True while the master is hidden (portrait); the item and popover then stand for it.
    bool isMasterHidden() const { return masterHidden_; }
    const std::shared_ptr<BarButtonItem>& masterBarButtonItem() const { return barButtonItem_; }
    const std::shared_ptr<PopoverController>& masterPopoverController() const { return popover_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

private:
    ViewControllerPtr master() const { return controllers_.empty() ? nullptr : controllers_.front(); }
    ViewControllerPtr detail() const { return controllers_.size() < 2 ? nullptr : controllers_.back(); }
    // Hides or shows the master for the orientation, telling the delegate of a change.
    void updateForOrientation(InterfaceOrientation orientation);
    void layout();

    std::vector<ViewControllerPtr> controllers_;
    std::weak_ptr<SplitViewControllerDelegate> delegate_;
    std::shared_ptr<BarButtonItem> barButtonItem_;
    std::shared_ptr<PopoverController> popover_;
    bool masterHidden_ = false;
    bool decided_ = false;
};

}  // namespace ui
