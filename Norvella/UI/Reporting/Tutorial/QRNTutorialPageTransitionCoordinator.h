#pragma once
// The tutorial's transition coordinator: turns the page container's scroll position into a progress
// for the two pages that take part in a page change. Main thread only.

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/UIKit/PageViewController.h"
#include "Platform/UIKit/ScrollView.h"

#include <memory>
#include <vector>

namespace qrn {

class QRNTutorialPageTransitionCoordinator : public base::Object,
                                             public ui::PageViewControllerDelegate,
                                             public ui::ScrollViewDelegate,
                                             public QRNTutorialPageTransitionContext {
public:
    ~QRNTutorialPageTransitionCoordinator() override;

    void registerForScrollEventsInPageViewController(ui::PageViewController& pageViewController);
    void willTransitionToViewControllers(ui::PageViewController& pageViewController,
                                         const std::vector<ui::ViewControllerPtr>& pendingViewControllers) override;
    void captureStateOfPageViewController(ui::PageViewController& pageViewController,
                                          const std::vector<ui::ViewControllerPtr>& viewControllers);
    // Both pages' views have exactly equal bounds.
    bool shouldStartTransition() const;
    void startTransition();
    // The platform has no key-value observing: a page whose view is not sized yet is prepared at
    // the first scroll event that finds it sized.
    void registerObserverForPresentedViewBounds();
    void unregisterObserverForPresentedViewBounds();
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    double calculateTransitionProgress(const ui::ScrollView& scrollView) const;
    void didTransitionFromViewControllers(ui::PageViewController& pageViewController,
                                          const std::vector<ui::ViewControllerPtr>& previousViewControllers);
    void cancelOngoingTransitions();
    void clearCapturedState();
    // The captured page when it takes part (adopts QRNTutorialPageTransitioning), else none.
    std::shared_ptr<QRNTutorialPageTransitioning> presentedViewControllerWithTransitioning() const;
    std::shared_ptr<QRNTutorialPageTransitioning> dismissedViewControllerWithTransitioning() const;

    // QRNTutorialPageTransitionContext
    ui::ViewControllerPtr viewControllerBeforeViewController(const ui::ViewControllerPtr& page) const override;
    ui::ViewControllerPtr viewControllerAfterViewController(const ui::ViewControllerPtr& page) const override;
    std::shared_ptr<ui::PageViewController> pageViewController() const override { return pageViewController_.lock(); }
    ui::ViewPtr containerView() const override { return containerView_.lock(); }
    ui::ViewControllerPtr presentedViewController() const override { return presented_.lock(); }
    ui::ViewControllerPtr dismissedViewController() const override { return dismissed_.lock(); }
    ui::ViewPtr observedView() const { return observedView_.lock(); }

private:
    std::weak_ptr<ui::View> containerView_;
    std::weak_ptr<ui::View> observedView_;
    std::weak_ptr<ui::ViewController> presented_;
    std::weak_ptr<ui::ViewController> dismissed_;
    std::weak_ptr<ui::PageViewController> pageViewController_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    bool started_ = false;
};

}  // namespace qrn
