#pragma once
// A navigation controller: a stack of child controllers whose top one fills the area under the
// navigation bar. Push and pop slide the screens sideways (0.35 s when animated) with the
// appearance calls in the platform's order (the leaving screen's will-disappear, the coming
// screen's will-appear, then the did-disappear and did-appear once the slide ends); the bar shows
// the top screen's navigation item with a back button titled after the screen below. The bar sits
// below the status bar where the controller's view reaches the top of its window, and at the
// view's top where it starts further down (in a popover).

#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // Before the screen's view comes in (after its will-appear), and once it is in place.
    virtual void willShowViewController(NavigationController& navigationController, ViewController& viewController,
                                        bool animated) {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
    virtual void didShowViewController(NavigationController& navigationController, ViewController& viewController,
                                       bool animated) {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
};

class NavigationController : public ViewController {
protected:
    // Only make() and subclasses build one: the root joins once the controller is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double TransitionDuration = 0.35;

    NavigationController(Private);
    // With the root screen at the bottom of the stack.
    static std::shared_ptr<NavigationController> make(const ViewControllerPtr& root = nullptr);

    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated);
    ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // What the user sees: what the top screen presented, else the top screen.
    ViewControllerPtr visibleViewController() const;

    // A controller already on the stack is not pushed again.
    void pushViewController(const ViewControllerPtr& controller, bool animated);
    // The root screen stays: popping it answers none.
    ViewControllerPtr popViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& controller, bool animated);
    std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);

    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // True while a push or pop slides.
    bool isTransitioning() const { return transitioning_; }

    bool isNavigationController() const override { return true; }
    // The top screen's answers.
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;
    // Its own when set, else the top screen's.
    std::optional<gfx::Size> contentSizeForViewInPopover() const override;

    void loadView() override;
    void viewWillLayoutSubviews() override;

    // The area the top screen fills, in the controller's view.
    gfx::Rect contentFrame();

private:
    // How far the status bar reaches into the view from its top edge.
    double statusBarInset();
    // Moves from the screen shown to the new top of the stack, `forward` for a push.
    void transition(const ViewControllerPtr& from, bool forward, bool animated);
    void syncBar();

    std::vector<ViewControllerPtr> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    ViewControllerPtr shown_;
    bool barHidden_ = false;
    bool transitioning_ = false;
};

}  // namespace ui
