/*
 * Runs the reporting tutorial as a horizontally scrolling container of pages. When the view loads,
 * the builder makes the page list, the data source keeps it as the one source of page order, the
 * configurator shows the first page, and the transition coordinator starts listening to the scroll
 * view. Swipes reach the transition coordinator through the container's delegate calls, while
 * shakes, chooser choices and page-indicator taps go through the automatic coordinator. Both
 * routes end by setting the dots from the page on display. Collaborators may be injected; those
 * left unset, apart from the window manager and factory, get defaults before the view is built.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"

#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNScreenshot.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialDemoPages.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageTransitionCoordinator.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePage.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageViewController.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Norvella/Utility/QRNGeometry.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/PageControl.h"

#include <algorithm>
#include <cmath>

namespace qrn {

// Looks through the direct subviews only and takes the first scroll view found. The result can be
// null, so callers test it before use. The container is built with the scroll style, which is what
// gives it such a subview.
std::shared_ptr<ui::ScrollView> qrn_scrollView(ui::PageViewController& pageViewController) {
    for (const auto& subview : pageViewController.view()->subviews())
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(subview)) return scroll;
    return nullptr;
}

void qrn_setPageIndicatorTintColor(ui::PageControl& control, const gfx::Color& color) {
    control.setPageIndicatorTintColor(color);
}

void qrn_setCurrentPageIndicatorTintColor(ui::PageControl& control, const gfx::Color& color) {
    control.setCurrentPageIndicatorTintColor(color);
}

std::optional<gfx::Color> qrn_pageIndicatorTintColor(const ui::PageControl& control) {
    return control.pageIndicatorTintColor();
}

std::optional<gfx::Color> qrn_currentPageIndicatorTintColor(const ui::PageControl& control) {
    return control.currentPageIndicatorTintColor();
}

// ---- close button ----

QRNTutorialCloseButton::QRNTutorialCloseButton() {
    // With no current theme the title keeps the font it already has.
    if (auto theme = QRNThemeManager::currentTheme()) titleLabel()->setFont(theme->hintRegularFontWithSize(14));
    layer()->setCornerRadius(3);
    layer()->setBorderWidth(1);
    setColor(gfx::Color::whiteColor());
}

// Colours the border and the normal-state title together so the outline and text stay matched. The
// constructor starts with white, and the configurator replaces it once the first page is known.
void QRNTutorialCloseButton::setColor(const gfx::Color& color) {
    color_ = color;
    layer()->setBorderColor(color);
    setTitleColor(color, ui::ControlStateNormal);
}

// ---- data source ----

std::size_t QRNTutorialDataSource::indexOfViewController(const ui::ViewController* page) const {
    // Pages are matched by object identity, so a second page of the same type is a different page.
    // A null or unlisted page gives NotFound, which callers must test before doing arithmetic on
    // the index.
    auto found = std::find_if(viewControllers.begin(), viewControllers.end(),
                              [page](const ui::ViewControllerPtr& p) { return p.get() == page; });
    return found == viewControllers.end() ? NotFound : static_cast<std::size_t>(found - viewControllers.begin());
}

ui::ViewControllerPtr QRNTutorialDataSource::viewControllerBeforeViewController(ui::PageViewController&,
                                                                                ui::ViewController& page) {
    std::size_t index = indexOfViewController(&page);
    // The first page has nothing before it, and returning here keeps index - 1 from wrapping
    // around, since the index is unsigned.
    if (index == NotFound || index == 0) return nullptr;
    return viewControllers[index - 1];
}

ui::ViewControllerPtr QRNTutorialDataSource::viewControllerAfterViewController(ui::PageViewController&,
                                                                               ui::ViewController& page) {
    std::size_t index = indexOfViewController(&page);
    // The order of the tests matters: only a real index reaches the addition. With four pages,
    // index 3 gives 4 >= 4 and so null, which ends the sequence, while index 2 returns the page at
    // 3.
    if (index == NotFound || index + 1 >= viewControllers.size()) return nullptr;
    return viewControllers[index + 1];
}

std::size_t QRNTutorialDataSource::indexOfCurrentViewControllerForPageViewController(
    ui::PageViewController& pageViewController) const {
    // The container's list is empty until a first page has been set, and that case gives NotFound.
    // Otherwise the front entry counts as the current page.
    const auto& current = pageViewController.viewControllers();
    if (current.empty()) return NotFound;
    return indexOfViewController(current.front().get());
}

// Gives null for an index past the end. A negative page number cast to std::size_t becomes a huge
// value and so also ends up as null.
ui::ViewControllerPtr QRNTutorialDataSource::viewControllerForIndex(std::size_t index) const {
    return index < viewControllers.size() ? viewControllers[index] : nullptr;
}

// ---- builder ----

namespace {
// Prefers an object from the factory and falls back to a default-constructed one when there is no
// factory or it returns null. The result is therefore never null, and callers use it without a
// test.
template <typename Page>
std::shared_ptr<Page> tutorialMakePage(const std::shared_ptr<di::ObjectFactory>& factory) {
    auto page = factory ? factory->getObject<Page>() : nullptr;
    return page ? page : std::make_shared<Page>();
}
}  // namespace

std::vector<ui::ViewControllerPtr> QRNTutorialBuilder::buildViewControllersWithTutorialViewController(
    QRNTutorialViewController& tutorial) {
    // The push order here is the swipe order and the dot order. With a welcome page the chooser
    // sits at index 2 and the bug page at 3; without one they move down to 1 and 2, so code must
    // not rely on fixed indexes.
    std::vector<ui::ViewControllerPtr> pages;
    if (welcomeMessage && welcomeMessage->presentableURL())
        pages.push_back(tutorialMakePage<QRNWelcomeMessageViewController>(factory));

    // Needs the tutorial to be owned by a shared_ptr already, because shared_from_this fails
    // otherwise. That rules out building the pages from the tutorial's constructor.
    auto tutorialPtr = std::static_pointer_cast<QRNTutorialViewController>(tutorial.shared_from_this());
    auto shake = tutorialMakePage<QRNTutorialShakePageViewController>(factory);
    shake->delegate = std::static_pointer_cast<QRNTutorialShakePageDelegate>(tutorialPtr);
    pages.push_back(shake);

    auto chooser = tutorialMakePage<QRNReportTypeChooserTutorialPageViewController>(factory);
    chooser->delegate = std::static_pointer_cast<QRNReportTypeChooserTutorialPageDelegate>(tutorialPtr);
    pages.push_back(chooser);
    // Set apart from the page list: the shake page is handed its successor directly, as the
    // chooser is handed its two report pages below.
    shake->nextTutorialViewController = chooser;

    // The tutorial's screenshot is read at this moment, during view loading, so one assigned later
    // does not reach these pages.
    auto bug = viewControllerForIssueType(1, tutorial.screenshot);
    if (bug) pages.push_back(bug);
    chooser->bugTutorialViewController = bug;
    auto feedback = viewControllerForIssueType(2, tutorial.screenshot);
    if (feedback) pages.push_back(feedback);
    chooser->feedbackTutorialViewController = feedback;
    return pages;
}

ui::ViewControllerPtr QRNTutorialBuilder::viewControllerForIssueType(std::uint32_t issueType,
                                                                     const gfx::ImagePtr& screenshotImage) {
    std::shared_ptr<QRNReportingTutorialPageViewController> page;
    if (issueType == 1)
        page = tutorialMakePage<QRNBugReportTutorialPageViewController>(factory);
    else if (issueType == 2)
        page = tutorialMakePage<QRNFeedbackReportTutorialPageViewController>(factory);
    // Types 1 and 2 always yield a page, so this covers any other type, for which no composer is
    // made.
    if (!page) return nullptr;
    // Type 1 allows up to 5 screenshots and type 2 allows 1.
    page->setIssueComposer(issueComposerWithType(issueType, issueType == 1 ? 5 : 1, screenshotImage));
    return page;
}

std::shared_ptr<QRNIssueComposer> QRNTutorialBuilder::issueComposerWithType(std::uint32_t issueType,
                                                                            std::uint32_t numberOfScreenshots,
                                                                            const gfx::ImagePtr& screenshotImage) {
    auto composer = tutorialMakePage<QRNIssueComposer>(factory);
    composer->setIssueType(static_cast<QRNIssueType>(issueType));
    composer->setMaxNumberOfScreenshots(numberOfScreenshots);
    // Without an image the composer simply starts with no screenshot.
    if (screenshotImage) composer->addScreenshot(std::make_shared<QRNScreenshot>(screenshotImage, nullptr, QRNRect{}));
    return composer;
}

// ---- configurator ----

void QRNTutorialConfigurator::configureTutorialPageViewController(QRNTutorialViewController& tutorial,
                                                                  const std::vector<ui::ViewControllerPtr>& pages) {
    // An empty list leaves the container without a page, yet the controls are still set up. The
    // first page appears without animation and matches the dots' starting position.
    if (!pages.empty())
        tutorial.setViewControllers({pages.front()}, ui::PageViewControllerNavigationDirection::Forward, false);
    setupPageControlForPageViewController(tutorial, pages);
    setupScrollViewForPageViewController(tutorial);
    if (tutorial.closeButton) tutorial.closeButton->setColor(closeButtonColor());
}

void QRNTutorialConfigurator::setupPageControlForPageViewController(QRNTutorialViewController& tutorial,
                                                                    const std::vector<ui::ViewControllerPtr>& pages) {
    if (!tutorial.pageControl) return;
    tutorial.pageControl->setNumberOfPages(static_cast<long>(pages.size()));
    // Light grey marks the other pages and near-black the current one, so both stay visible on the
    // container's white background.
    qrn_setPageIndicatorTintColor(*tutorial.pageControl, gfx::Color(0.74, 0.74, 0.73, 1));
    qrn_setCurrentPageIndicatorTintColor(*tutorial.pageControl, gfx::Color(0.11, 0.11, 0.11, 1));
}

void QRNTutorialConfigurator::setupScrollViewForPageViewController(ui::PageViewController& pageViewController) {
    auto scroll = qrn_scrollView(pageViewController);
    if (!scroll || !scroll->panGestureRecognizer()) return;
    // Limits page swipes to exactly one finger; a two-finger drag does not turn the page.
    scroll->panGestureRecognizer()->setMinimumNumberOfTouches(1);
    scroll->panGestureRecognizer()->setMaximumNumberOfTouches(1);
}

gfx::Color QRNTutorialConfigurator::closeButtonColor() const {
    // Repeats the builder's test for adding a welcome page, so white goes with a welcome page in
    // front and black with the shake page. The two conditions must change together, and both
    // objects need the same welcome message, or the button colour will not fit the first page.
    bool welcomePage = welcomeMessage && welcomeMessage->presentableURL();
    return welcomePage ? gfx::Color::whiteColor() : gfx::Color::blackColor();
}

// ---- layout of the container's controls ----

void QRNTutorialSubviewsLayout::layoutSubviewsForTutorialViewController(QRNTutorialViewController& tutorial) {
    if (tutorial.closeButton) {
        qrn_setSize(*tutorial.closeButton, CloseButtonSize);
        // Insets run top, left, bottom, right, so the button sits 24 from the top and 22 from the
        // right. The zeros belong to edges that are not used.
        qrn_stickToEdges(*tutorial.closeButton, QRNViewEdgeTop | QRNViewEdgeRight, gfx::EdgeInsets{24, 0, 0, 22});
    }
    if (tutorial.pageControl) {
        qrn_setSize(*tutorial.pageControl, PageControlSize);
        qrn_stickToEdges(*tutorial.pageControl, QRNViewEdgeBottom, gfx::EdgeInsets{0, 0, PageControlBottomMargin, 0});
        qrn_centerHorizontallyInParent(*tutorial.pageControl);
    }
}

// ---- tutorial ----

QRNTutorialViewController::QRNTutorialViewController()
    : ui::PageViewController(ui::PageViewControllerTransitionStyle::Scroll,
                             ui::PageViewControllerNavigationOrientation::Horizontal) {}

di::Requirements QRNTutorialViewController::injectionRequires() {
    using C = QRNTutorialViewController;
    // Any of these may still be null after injection. ensureParts fills most of them, but
    // windowManager and factory get no default and are tested where they are used.
    return {di::property("tutorialDataSource", &C::tutorialDataSource),
            di::property("tutorialBuilder", &C::tutorialBuilder),
            di::property("configurator", &C::configurator),
            di::property("viewLayout", &C::viewLayout),
            di::property("transitionCoordinator", &C::transitionCoordinator),
            di::property("closeButton", &C::closeButton),
            di::property("windowManager", &C::windowManager),
            di::property("automaticTransitionCoordinator", &C::automaticTransitionCoordinator),
            di::property("factory", &C::factory)};
}

// Safe to repeat: parts that exist are kept and the links between them are set again. It runs
// after injection and once more from loadView, which covers a controller created without
// injection.
void QRNTutorialViewController::ensureParts() {
    if (!tutorialDataSource) tutorialDataSource = std::make_shared<QRNTutorialDataSource>();
    if (!tutorialBuilder) tutorialBuilder = std::make_shared<QRNTutorialBuilder>();
    if (!configurator) configurator = std::make_shared<QRNTutorialConfigurator>();
    if (!viewLayout) viewLayout = std::make_shared<QRNTutorialSubviewsLayout>();
    if (!transitionCoordinator) transitionCoordinator = std::make_shared<QRNTutorialPageTransitionCoordinator>();
    if (!automaticTransitionCoordinator)
        automaticTransitionCoordinator = std::make_shared<QRNAutomaticTutorialTransitionCoordinator>();
    if (!closeButton) closeButton = std::make_shared<QRNTutorialCloseButton>();
    setDelegate(weakAs<ui::PageViewControllerDelegate>());
    setDataSource(tutorialDataSource);
    automaticTransitionCoordinator->delegate = weakAs<QRNAutomaticTutorialTransitionCoordinatorDelegate>();
    // The automatic coordinator must share the very same transition coordinator and data source as
    // the container, so that both routes work on one page list and one transition state.
    automaticTransitionCoordinator->transitionCoordinator = transitionCoordinator;
    automaticTransitionCoordinator->tutorialDataSource = tutorialDataSource;
}

void QRNTutorialViewController::awakeFromInjection() { ensureParts(); }

void QRNTutorialViewController::loadView() {
    // Must come before setupSubviews, which uses closeButton without a null test.
    ensureParts();
    ui::PageViewController::loadView();
    view()->setBackgroundColor(gfx::Color::whiteColor());
    setupSubviews();
}

void QRNTutorialViewController::setupSubviews() {
    using C = QRNTutorialViewController;
    auto self = sharedAs<C>();
    closeButton->setTitle(QRNLocalizedString("Close"), ui::ControlStateNormal);
    closeButton->setAccessibilityLabel(QRNLocalizedString("Close"));
    closeButton->addTarget(self, &C::closeButtonPressed, ui::ControlEventTouchUpInside);
    // The base class has created the view by now, so the button and the dots are added after the
    // container's own subviews and lie above the scrolling pages.
    view()->addSubview(closeButton);
    // Made here rather than in ensureParts, so pageControl is null until the view loads, which is
    // why other methods test it.
    pageControl = factory ? factory->getObject<ui::PageControl>() : nullptr;
    if (!pageControl) pageControl = std::make_shared<ui::PageControl>();
    pageControl->addTarget(self, &C::pageControlValueChanged, ui::ControlEventValueChanged);
    view()->addSubview(pageControl);
}

void QRNTutorialViewController::viewDidLoad() {
    ui::PageViewController::viewDidLoad();
    // The steps depend on each other: the data source needs the list before the container shows a
    // page and can ask for its neighbours, and the dots created in loadView need the page count.
    // Scroll events are registered last, once the first page is in place.
    auto pages = tutorialBuilder->buildViewControllersWithTutorialViewController(*this);
    tutorialDataSource->viewControllers = pages;
    configurator->configureTutorialPageViewController(*this, pages);
    transitionCoordinator->registerForScrollEventsInPageViewController(*this);
}

void QRNTutorialViewController::viewDidLayoutSubviews() {
    ui::PageViewController::viewDidLayoutSubviews();
    // Runs on every layout pass, so the controls keep their edges when the view changes size, as
    // on rotation.
    if (viewLayout) viewLayout->layoutSubviewsForTutorialViewController(*this);
}

unsigned QRNTutorialViewController::supportedInterfaceOrientations() const {
    return windowManager ? windowManager->supportedInterfaceOrientationMaskForKeyWindow()
                         : ui::PageViewController::supportedInterfaceOrientations();
}

void QRNTutorialViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                 double duration) {
    ui::PageViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Ends a swipe in progress.
    if (auto scroll = qrn_scrollView(*this); scroll && scroll->panGestureRecognizer()) {
        // Disabling a recognizer cancels the gesture it is tracking; enabling it again at once
        // keeps later swipes working. The transition is cancelled afterwards, when no finger is
        // driving the scroll view any more.
        scroll->panGestureRecognizer()->setEnabled(false);
        scroll->panGestureRecognizer()->setEnabled(true);
    }
    if (transitionCoordinator) transitionCoordinator->cancelOngoingTransitions();
}

void QRNTutorialViewController::closeButtonPressed(ui::Control&) {
    // The controller does not dismiss itself; it only tells its host. If the host is gone, the tap
    // has no effect.
    if (auto host = tutorialDelegate.lock()) host->tutorialViewControllerDismissed(sharedAs<ui::ViewController>());
}

void QRNTutorialViewController::pageControlValueChanged(ui::Control&) {
    if (!pageControl || !tutorialDataSource || !automaticTransitionCoordinator) return;
    // The control has already moved to the tapped dot when this event arrives, so currentPage is
    // the requested page, not the one on display.
    auto target = tutorialDataSource->viewControllerForIndex(static_cast<std::size_t>(pageControl->currentPage()));
    automaticTransitionCoordinator->performAutomaticTransitionForPageViewController(*this, target);
    // A tap that moves nothing leaves the dots where the pages are.
    updatePageControl();
}

void QRNTutorialViewController::updatePageControl() {
    if (!pageControl || !tutorialDataSource) return;
    std::size_t index = tutorialDataSource->indexOfCurrentViewControllerForPageViewController(*this);
    // With no listed page on display the dots stay as they are.
    if (index != QRNTutorialDataSource::NotFound) pageControl->setCurrentPage(static_cast<long>(index));
}

void QRNTutorialViewController::willTransitionToViewControllers(ui::PageViewController& pageViewController,
                                                                const std::vector<ui::ViewControllerPtr>& pending) {
    if (transitionCoordinator) transitionCoordinator->willTransitionToViewControllers(pageViewController, pending);
}

void QRNTutorialViewController::didFinishAnimating(ui::PageViewController& pageViewController, bool,
                                                   const std::vector<ui::ViewControllerPtr>& previous, bool) {
    // The finished and completed flags are not needed, because the index is read back from the
    // container. A swipe from page 1 towards 2 that is abandoned leaves page 1 current, and the
    // dots stay at 1.
    updatePageControl();
    if (transitionCoordinator) transitionCoordinator->didTransitionFromViewControllers(pageViewController, previous);
}

// No target is passed, so the automatic coordinator works out the destination from the container
// itself. The chooser's callback below relies on the same overload.
void QRNTutorialViewController::tutorialShakePageViewControllerDidReceiveShakeGesture(
    QRNTutorialShakePageViewController&) {
    if (automaticTransitionCoordinator)
        automaticTransitionCoordinator->performAutomaticTransitionForPageViewController(*this);
}

void QRNTutorialViewController::reportTypeChooserShouldPerformAutomaticTransition(
    QRNReportTypeChooserTutorialPageViewController&) {
    if (automaticTransitionCoordinator)
        automaticTransitionCoordinator->performAutomaticTransitionForPageViewController(*this);
}

// UIKit reports didFinishAnimating for a user's swipe, not for a page change made in code, so the
// dots need this second path to catch up after an automatic change.
void QRNTutorialViewController::automaticTutorialTransitionCoordinatorDidFinishTransition(
    QRNAutomaticTutorialTransitionCoordinator&) {
    updatePageControl();
}

}  // namespace qrn
