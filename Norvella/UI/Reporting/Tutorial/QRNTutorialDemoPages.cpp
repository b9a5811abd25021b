/*
 * Builds the chooser, bug and feedback pages by embedding a real report screen in each and adding
 * a caption. Each page's awakeFromInjection must run before its view loads, since it supplies the
 * layout and the child screen that the base class then uses. On the chooser page a choice is
 * stored and announced to the delegate, which can then ask for the page to show; transition calls
 * pass to a handler. The two demo pages instead create notes once at load and place them again
 * after each layout pass.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialDemoPages.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageViewLayout.h"

namespace qrn {

di::Requirements QRNReportTypeChooserTutorialPageViewController::injectionRequires() {
    using C = QRNReportTypeChooserTutorialPageViewController;
    return {di::property("factory", &C::factory), di::property("stringsManager", &C::stringsManager),
            di::property("transitionHandler", &C::transitionHandler)};
}

di::Requirements QRNReportingTutorialPageViewController::injectionRequires() {
    using C = QRNReportingTutorialPageViewController;
    return {di::property("factory", &C::factory), di::property("stringsManager", &C::stringsManager),
            di::property("annotationsDataSource", &C::annotationsDataSource)};
}

// Null when there is no child or it has another type, so callers test the result before use.
std::shared_ptr<QRNReportTypeChooserViewController> QRNReportTypeChooserTutorialPageViewController::chooser() const {
    return std::dynamic_pointer_cast<QRNReportTypeChooserViewController>(childViewController);
}

namespace {
std::string tutorialPageText(const std::shared_ptr<QRNStringsManager>& strings, const std::string& key) {
    return strings ? strings->localizedString(key) : QRNLocalizedString(key);
}

// The fallback layout is made outside the factory, so its awakeFromInjection has to be called by
// hand; a layout from the factory is returned as it came.
std::shared_ptr<QRNViewLayout> tutorialPageLayout(const std::shared_ptr<di::ObjectFactory>& factory) {
    auto layout = factory ? factory->getObject<QRNTutorialPageViewLayout>() : nullptr;
    if (layout) return layout;
    layout = std::make_shared<QRNTutorialPageViewLayout>();
    layout->awakeFromInjection();
    return layout;
}

// Never null: without a factory, or when the factory has no such screen, a default-constructed one
// is used, with nothing injected into it here.
template <typename Screen>
std::shared_ptr<Screen> tutorialEmbeddedScreen(const std::shared_ptr<di::ObjectFactory>& factory) {
    auto screen = factory ? factory->getObject<Screen>() : nullptr;
    return screen ? screen : std::make_shared<Screen>();
}

// The composer is moved on only if the child is of the expected type; otherwise it is dropped
// without notice.
template <typename Screen>
void tutorialPassComposer(const ui::ViewControllerPtr& child, std::shared_ptr<QRNIssueComposer> composer) {
    if (auto screen = std::dynamic_pointer_cast<Screen>(child)) screen->setIssueComposer(std::move(composer));
}
}  // namespace

// ---- chooser page ----

void QRNReportTypeChooserTutorialPageViewController::awakeFromInjection() {
    viewLayout = tutorialPageLayout(factory);
    auto chooser = tutorialEmbeddedScreen<QRNReportTypeChooserViewController>(factory);
    // The page owns the chooser through childViewController, so the link back is weak; a strong
    // one would keep both alive forever.
    chooser->delegate = weakAs<QRNReportingViewControllerDelegate>();
    childViewController = chooser;
    // An injected handler is kept. The default gets its link to this page later, in viewDidLoad.
    if (!transitionHandler) transitionHandler = std::make_shared<QRNReportTypeChooserTutorialPageTransition>();
}

void QRNReportTypeChooserTutorialPageViewController::viewDidLoad() {
    // The base class embeds the chooser and turns its touches off, so it must run before the
    // changes below.
    QRNTutorialPageViewController::viewDidLoad();
    if (auto chooserView = chooser() ? chooser()->reportTypeChooserView() : nullptr) {
        if (chooserView->infoButton()) chooserView->infoButton()->setHidden(true);
    }
    // The page view is used without a null check: the view must be the one that the base loadView
    // makes.
    tutorialPageView()->titleLabel()->setText(tutorialPageText(stringsManager, "Then choose an option"));
    // The handler holds this page weakly while the page owns the handler, so the two form no
    // ownership cycle.
    if (transitionHandler)
        transitionHandler->reportTypeChooserViewController =
            std::static_pointer_cast<QRNReportTypeChooserTutorialPageViewController>(shared_from_this());
    // Undoes the base class's block on touches, because the choices on this page must work.
    if (childViewController) childViewController->view()->setUserInteractionEnabled(true);
}

void QRNReportTypeChooserTutorialPageViewController::prepareForTransitionWithType(
    std::int32_t type, QRNTutorialPageTransitionContext& context) {
    if (transitionHandler) transitionHandler->prepareForTransitionWithType(type, context);
}

void QRNReportTypeChooserTutorialPageViewController::transitionInProgress(double progress, std::int32_t type,
                                                                          QRNTutorialPageTransitionContext& context) {
    if (transitionHandler) transitionHandler->transitionInProgress(progress, type, context);
}

void QRNReportTypeChooserTutorialPageViewController::transitionFinishedWithType(
    std::int32_t type, QRNTutorialPageTransitionContext& context) {
    if (transitionHandler) transitionHandler->transitionFinishedWithType(type, context);
}

void QRNReportTypeChooserTutorialPageViewController::transitionCancelledWithType(
    std::int32_t type, QRNTutorialPageTransitionContext& context) {
    if (transitionHandler) transitionHandler->transitionCancelledWithType(type, context);
}

// The target is stored before the delegate is called, since the delegate may ask for it at once
// through viewControllerToTransitionAutomaticallyFromViewControllers. Without a living delegate
// the choice is still remembered.
void QRNReportTypeChooserTutorialPageViewController::choose(const std::weak_ptr<ui::ViewController>& page) {
    nextTutorialViewController = page;
    auto self = std::static_pointer_cast<QRNReportTypeChooserTutorialPageViewController>(shared_from_this());
    if (auto listener = delegate.lock()) listener->reportTypeChooserShouldPerformAutomaticTransition(*self);
}

void QRNReportTypeChooserTutorialPageViewController::reportingViewControllerDidSelectBug(
    QRNReportTypeChooserViewController&) {
    choose(bugTutorialViewController);
}

void QRNReportTypeChooserTutorialPageViewController::reportingViewControllerDidSelectFeedback(
    QRNReportTypeChooserViewController&) {
    choose(feedbackTutorialViewController);
}

// The list passed in is ignored; the answer rests on the last choice alone. It is null too if the
// chosen page has since been destroyed, as the reference is weak.
ui::ViewControllerPtr
QRNReportTypeChooserTutorialPageViewController::viewControllerToTransitionAutomaticallyFromViewControllers(
    const std::vector<ui::ViewControllerPtr>&) {
    return nextTutorialViewController.lock();
}

// ---- bug and feedback demos ----

void QRNReportingTutorialPageViewController::makeViewLayout() { viewLayout = tutorialPageLayout(factory); }

// The subclass picks the content through caption() and issueType(): the bug page returns 1 and so
// gets the entries under key "1" of the annotations table, the feedback page 2 and those under
// "2".
void QRNReportingTutorialPageViewController::viewDidLoad() {
    QRNTutorialPageViewController::viewDidLoad();
    tutorialPageView()->titleLabel()->setText(tutorialPageText(stringsManager, caption()));
    auto source = annotationsDataSource ? annotationsDataSource : std::make_shared<QRNTutorialAnnotationsDataSource>();
    annotations = source->annotationsForIssueType(issueType());
    // The notes are added here without a position; viewDidLayoutSubviews gives them one once the
    // controls have frames. The same objects are kept in the field for that.
    addAnnotations(annotations);
}

void QRNReportingTutorialPageViewController::viewDidLayoutSubviews() {
    QRNTutorialPageViewController::viewDidLayoutSubviews();
    // The page lays out before the embedded screen does: its controls get their frames first.
    if (childViewController && childViewController->isViewLoaded()) childViewController->view()->layoutIfNeeded();
    // Places the notes from scratch on each pass, so they follow their controls when the page
    // changes size.
    layoutAnnotations(annotations);
}

// Sets both fields that the base class reads at load: the layout for loadView and the child for
// viewDidLoad.
void QRNBugReportTutorialPageViewController::awakeFromInjection() {
    makeViewLayout();
    childViewController = tutorialEmbeddedScreen<QRNReportIssueViewController>(factory);
}

// Call this after awakeFromInjection: before it there is no child screen to take the composer, and
// the page keeps no copy to pass on later.
void QRNBugReportTutorialPageViewController::setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) {
    tutorialPassComposer<QRNReportIssueViewController>(childViewController, std::move(composer));
}

void QRNFeedbackReportTutorialPageViewController::awakeFromInjection() {
    makeViewLayout();
    childViewController = tutorialEmbeddedScreen<QRNGiveFeedbackViewController>(factory);
}

// Works as on the bug page, but looks for the feedback screen, the type that awakeFromInjection
// embeds here.
void QRNFeedbackReportTutorialPageViewController::setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) {
    tutorialPassComposer<QRNGiveFeedbackViewController>(childViewController, std::move(composer));
}

}  // namespace qrn
