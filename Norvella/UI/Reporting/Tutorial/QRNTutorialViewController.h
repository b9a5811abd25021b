#pragma once
// The tutorial: a horizontally paged walkthrough (welcome page when the message has an address,
// shake page, report-type chooser, bug demo, feedback demo) with a close button and a page
// indicator. Its hosts make it through the object factory, set `screenshot` and
// `tutorialDelegate` before its view loads, and remove it when told; it never removes itself.
// Main thread only (ui::ViewController's and ui::View's entries, which drive it, check it).

#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Norvella/UI/Reporting/Tutorial/QRNAutomaticTutorialTransitionCoordinator.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/PageViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace qrn {

class QRNTutorialPageTransitionCoordinator;
class QRNTutorialViewController;
class QRNWindowManager;

// The page container's own horizontal scroll view: its first direct subview that is one.
std::shared_ptr<ui::ScrollView> qrn_scrollView(ui::PageViewController& pageViewController);
// The dot colours (this platform's indicator always has them).
void qrn_setPageIndicatorTintColor(ui::PageControl& control, const gfx::Color& color);
void qrn_setCurrentPageIndicatorTintColor(ui::PageControl& control, const gfx::Color& color);
std::optional<gfx::Color> qrn_pageIndicatorTintColor(const ui::PageControl& control);
std::optional<gfx::Color> qrn_currentPageIndicatorTintColor(const ui::PageControl& control);

class QRNTutorialCloseButton : public ui::Button {
public:
    QRNTutorialCloseButton();
    const gfx::Color& color() const { return color_; }
    // The border and the title take it.
    void setColor(const gfx::Color& color);

private:
    gfx::Color color_ = gfx::Color::whiteColor();
};

class QRNTutorialDataSource : public base::Object, public ui::PageViewControllerDataSource {
public:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    ui::ViewControllerPtr viewControllerBeforeViewController(ui::PageViewController& pageViewController,
                                                             ui::ViewController& viewController) override;
    ui::ViewControllerPtr viewControllerAfterViewController(ui::PageViewController& pageViewController,
                                                            ui::ViewController& viewController) override;
    std::size_t indexOfCurrentViewControllerForPageViewController(ui::PageViewController& pageViewController) const;
    ui::ViewControllerPtr viewControllerForIndex(std::size_t index) const;
    std::size_t indexOfViewController(const ui::ViewController* page) const;

    std::vector<ui::ViewControllerPtr> viewControllers;
};

class QRNTutorialBuilder : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNTutorialBuilder::factory),
                di::property("welcomeMessage", &QRNTutorialBuilder::welcomeMessage)};
    }

    std::vector<ui::ViewControllerPtr> buildViewControllersWithTutorialViewController(
        QRNTutorialViewController& tutorial);
    // A bug (1) or feedback (2) demo page holding a demo composer; none for another type.
    ui::ViewControllerPtr viewControllerForIssueType(std::uint32_t issueType, const gfx::ImagePtr& screenshotImage);
    std::shared_ptr<QRNIssueComposer> issueComposerWithType(std::uint32_t issueType, std::uint32_t numberOfScreenshots,
                                                            const gfx::ImagePtr& screenshotImage);

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNWelcomeMessage> welcomeMessage;
};

class QRNTutorialConfigurator : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("welcomeMessage", &QRNTutorialConfigurator::welcomeMessage)};
    }

    void configureTutorialPageViewController(QRNTutorialViewController& tutorial,
                                             const std::vector<ui::ViewControllerPtr>& viewControllers);
    void setupPageControlForPageViewController(QRNTutorialViewController& tutorial,
                                               const std::vector<ui::ViewControllerPtr>& viewControllers);
    void setupScrollViewForPageViewController(ui::PageViewController& pageViewController);
    // White only over the welcome page (present when the message has a presentable address):
    // a white button on the white tutorial would be invisible.
    gfx::Color closeButtonColor() const;

    std::shared_ptr<QRNWelcomeMessage> welcomeMessage;
};

class QRNTutorialSubviewsLayout : public base::Object {
public:
    static constexpr gfx::Size CloseButtonSize{60, 28};
    static constexpr gfx::Size PageControlSize{200, 50};
    static constexpr double PageControlBottomMargin = 10;

    void layoutSubviewsForTutorialViewController(QRNTutorialViewController& tutorial);
};

class QRNTutorialViewController : public ui::PageViewController,
                                  public ui::PageViewControllerDelegate,
                                  public QRNReportTypeChooserTutorialPageDelegate,
                                  public QRNAutomaticTutorialTransitionCoordinatorDelegate,
                                  public QRNTutorialShakePageDelegate {
public:
    QRNTutorialViewController();
    static di::Requirements injectionRequires();
    void awakeFromInjection();

    void loadView() override;
    void setupSubviews();
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    void closeButtonPressed(ui::Control& sender);
    void pageControlValueChanged(ui::Control& sender);
    void updatePageControl();

    // ui::PageViewControllerDelegate
    void willTransitionToViewControllers(ui::PageViewController& pageViewController,
                                         const std::vector<ui::ViewControllerPtr>& pendingViewControllers) override;
    void didFinishAnimating(ui::PageViewController& pageViewController, bool finished,
                            const std::vector<ui::ViewControllerPtr>& previousViewControllers, bool completed) override;
    void tutorialShakePageViewControllerDidReceiveShakeGesture(QRNTutorialShakePageViewController& page) override;
    void reportTypeChooserShouldPerformAutomaticTransition(
        QRNReportTypeChooserTutorialPageViewController& page) override;
    void automaticTutorialTransitionCoordinatorDidFinishTransition(
        QRNAutomaticTutorialTransitionCoordinator& coordinator) override;

    std::weak_ptr<QRNTutorialViewControllerDelegate> tutorialDelegate;
    std::shared_ptr<QRNTutorialDataSource> tutorialDataSource;
    std::shared_ptr<QRNTutorialBuilder> tutorialBuilder;
    std::shared_ptr<QRNTutorialConfigurator> configurator;
    std::shared_ptr<QRNTutorialPageTransitionCoordinator> transitionCoordinator;
    std::shared_ptr<QRNAutomaticTutorialTransitionCoordinator> automaticTransitionCoordinator;
    std::shared_ptr<QRNTutorialCloseButton> closeButton;
    std::shared_ptr<ui::PageControl> pageControl;
    std::shared_ptr<QRNTutorialSubviewsLayout> viewLayout;
    std::shared_ptr<QRNWindowManager> windowManager;
    gfx::ImagePtr screenshot;
    std::shared_ptr<di::ObjectFactory> factory;

private:
    // Plain construction (no injector) still gives a working tutorial.
    void ensureParts();
};

}  // namespace qrn
