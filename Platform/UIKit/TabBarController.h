#pragma once
// A tab bar controller: child controllers, one per tab, the selected one filling the area above
// the tab bar. Switching tabs swaps the children's views with their appearance calls (the old
// tab's disappear calls around the new tab's appear calls); a tap on a tab asks the delegate first.

#include "Platform/UIKit/TabBar.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController& tabBarController, ViewController& viewController) {
        (void)tabBarController;
        (void)viewController;
        return true;
    }
    virtual void didSelectViewController(TabBarController& tabBarController, ViewController& viewController) {
        (void)tabBarController;
        (void)viewController;
    }
};

class TabBarController : public ViewController {
    // Only make() builds one: its controllers join once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    TabBarController(Private);
    static std::shared_ptr<TabBarController> make(std::vector<ViewControllerPtr> controllers = {});

    const std::vector<ViewControllerPtr>& viewControllers() const { return tabs_; }
    // The first tab becomes the selected one when the selection was not among them.
    void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);
    long selectedIndex() const { return selected_; }
    // Selecting in code does not ask or tell the delegate.
    void setSelectedIndex(long index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(const ViewControllerPtr& controller);
    const std::shared_ptr<TabBar>& tabBar();

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The selected tab's answers.
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void show(const ViewControllerPtr& from);
    void tapped(const std::shared_ptr<TabBarItem>& item);
    gfx::Rect contentFrame();

    std::vector<ViewControllerPtr> tabs_;
    long selected_ = -1;
    ViewControllerPtr shown_;
    std::shared_ptr<TabBar> bar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
