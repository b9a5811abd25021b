/*
 * Runs the report screen over a shared issue composer: the message and the attachments live there,
 * and the views are filled from it and written back to it. loadView builds the card and the bar,
 * viewDidLoad fills them, and viewDidAppear presents a sketching screen that was handed over
 * beforehand. A saved sketch is handled in two steps: didSaveScreenshot records what to scroll to
 * and animate, then didDismissSketchController rearms the layout flag, and the next layout pass
 * plays the recorded work. The save has to be reported before the dismissal, because the dismissal
 * drops the sketching screen from which the id and the animation's source view are read.
 */
#include "Quillory/PreProduction/Report/QLYReportIssueViewController.h"

#include "Platform/Components/Toast/Toast.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/ScrollView.h"
#include "Quillory/PreProduction/Composer/QLYIssueComposer.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotView.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

namespace qly {

namespace {

// Picks between two transitions. From this version value on, screenshotAnimation_ flies a view
// between thumbnail and sketching screen; below it, a thumbnail opens with the ordinary animated
// presentation and a save prepares no flight.
bool reportSystemAnimatesScreenshots() { return QLYUtilities::systemVersion() >= 50000; }

}  // namespace

QLYReportIssueViewController::QLYReportIssueViewController(std::shared_ptr<QLYIssueComposer> composer)
    : issueComposer_(std::move(composer)), screenshotAnimation_(std::make_shared<QLYScreenshotAnimation>()) {}

std::shared_ptr<QLYReportIssueViewController> QLYReportIssueViewController::reportIssueViewControllerWithIssueComposer(
    std::shared_ptr<QLYIssueComposer> composer) {
    auto controller = std::make_shared<QLYReportIssueViewController>(std::move(composer));
    // Needs a shared_ptr that already owns the controller, which does not exist while the
    // constructor runs. A controller built without this factory would not hear that the opening
    // flight has ended, and so would not present the sketching screen.
    controller->screenshotAnimation_->setDelegate(std::static_pointer_cast<QLYScreenshotAnimationDelegate>(controller));
    return controller;
}

void QLYReportIssueViewController::setSketchController(
    std::shared_ptr<QLYSketchingScreenshotViewController> controller) {
    // Setting the same controller again must not pass through the detach and attach steps below.
    if (controller == sketchController_) return;
    // The outgoing screen is detached first, so that a late save or dismissal from it is not taken
    // for one from its successor.
    if (sketchController_) sketchController_->setDelegate({});
    sketchController_ = std::move(controller);
    if (sketchController_)
        sketchController_->setDelegate(std::static_pointer_cast<QLYSketchingScreenshotViewControllerDelegate>(
            sharedAs<QLYReportIssueViewController>()));
}

std::shared_ptr<QLYNavigationBarContainerView> QLYReportIssueViewController::containerView() {
    // The cast gives null for a root view of another type, so the accessors built on this one pass
    // null on and their callers test for it.
    return std::dynamic_pointer_cast<QLYNavigationBarContainerView>(view());
}

std::shared_ptr<QLYReportIssueView> QLYReportIssueViewController::contentView() {
    auto container = containerView();
    return container ? std::dynamic_pointer_cast<QLYReportIssueView>(container->contentView()) : nullptr;
}

ui::BarButtonItemPtr QLYReportIssueViewController::reportButton() {
    auto container = containerView();
    // configureNavigationBar gives the bar a single item, so the top item is the one that carries
    // Cancel and Report.
    auto item = container ? container->navigationBar()->topItem() : nullptr;
    return item ? item->rightBarButtonItem() : nullptr;
}

ui::BarButtonItemPtr QLYReportIssueViewController::cancelButton() {
    auto container = containerView();
    auto item = container ? container->navigationBar()->topItem() : nullptr;
    return item ? item->leftBarButtonItem() : nullptr;
}

void QLYReportIssueViewController::loadView() {
    auto self = sharedAs<QLYReportIssueViewController>();
    auto report = QLYReportIssueView::make();
    report->setDelegate(std::static_pointer_cast<QLYReportIssueViewDelegate>(self));
    auto list = report->screenshotList();
    // Without a composer the limit is 0. The strip then counts as full even when empty (0 >= 0)
    // and hides its add tile.
    list->setMaxNumberOfScreenshots(issueComposer_ ? issueComposer_->maxNumberOfScreenshots() : 0);
    list->setScreenshotsDelegate(std::static_pointer_cast<QLYScreenshotListViewDelegate>(self));
    // The closure is kept by a view that this controller owns, so a strong capture would make the
    // two keep each other alive.
    auto weak = weakAs<QLYReportIssueViewController>();
    list->addScreenshotView()->addTarget(
        self,
        [weak](ui::Control&, const ui::Event*) {
            if (auto s = weak.lock()) s->addScreenshotPressed();
        },
        ui::ControlEventTouchUpInside);

    auto cycle = issueComposer_ ? issueComposer_->selectedTestCycle() : nullptr;
    auto description = report->issueDescription();
    // A cycle whose name is missing or empty is treated like no cycle at all.
    if (cycle && cycle->name() && !cycle->name()->empty()) {
        description->testCycleLabel()->setText(base::format("Test cycle: %@", *cycle->name()));
        description->info()->setText(std::string(
            "The problem will be reported to Rovik.\nThe report includes: screenshots, logs, description."));
    } else {
        description->testCycleLabel()->setText(std::string("Test cycle: none"));
        description->info()->setText(std::string("The report includes: screenshots, logs, description."));
    }

    auto container = QLYNavigationBarContainerView::make(report, false);
    // The bar is passed in from the local container, because containerView() looks at view(),
    // which gets this container only in the next step.
    configureNavigationBar(*container->navigationBar());
    setView(container);
}

void QLYReportIssueViewController::configureNavigationBar(ui::NavigationBar& bar) {
    auto item = std::make_shared<ui::NavigationItem>();
    // The theme goes first: the title view looked up further down may come from it, and the white
    // tints and the buttons set afterwards have the last word.
    if (auto theme = QLYThemeManager::currentTheme()) theme->themeReportIssueNavigationItem(*item);
    auto weak = weakAs<QLYReportIssueViewController>();
    auto cancel = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Cancel, shared_from_this(),
                                                        [weak](ui::BarButtonItem&) {
                                                            if (auto s = weak.lock()) s->cancelButtonPressed();
                                                        });
    auto report = ui::BarButtonItem::makeWithTitle("Report", ui::BarButtonItemStyle::Done, shared_from_this(),
                                                   [weak](ui::BarButtonItem&) {
                                                       if (auto s = weak.lock()) s->reportButtonPressed();
                                                   });
    // The bar's tint is the bar's own colour: its buttons' titles stand out in white.
    cancel->setTintColor(gfx::Color::whiteColor());
    report->setTintColor(gfx::Color::whiteColor());
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(report);
    // A tap on the title closes the keyboard. An item without a title view simply goes without
    // this shortcut.
    if (auto title = item->titleView()) {
        // A view with user interaction off receives no touches, and its tap recognizer would stay
        // silent.
        title->setUserInteractionEnabled(true);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget(shared_from_this(), [weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) s->hideKeyboard();
        });
        title->addGestureRecognizer(tap);
    }
    bar.setItems({item});
}

void QLYReportIssueViewController::viewDidLoad() {
    QLYBaseViewController::viewDidLoad();
    // The counterpart of saveReportState: text typed before the screen was left comes back from
    // the composer.
    if (auto report = contentView())
        report->issueDescription()->setDescription(issueComposer_ ? issueComposer_->message() : std::string());
    loadScreenshots();
}

void QLYReportIssueViewController::viewDidAppear(bool animated) {
    QLYBaseViewController::viewDidAppear(animated);
    // Once set, the flag stays set, so later appearances do not present again. Thumbnails opened
    // afterwards are presented by onScreenshotPressedAtIndex or, after the flight, by
    // didShowScreenshotAnimationFinish.
    if (sketchController_ && !sketchControllerPresented_) {
        presentViewController(sketchController_, false, nullptr);
        sketchControllerPresented_ = true;
    }
    resumeAfterSketching();
}

void QLYReportIssueViewController::resumeAfterSketching() {
    if (!isViewLoaded()) return;
    // Lifts the touch lock that onScreenshotPressedAtIndex puts on before the opening flight.
    view()->setUserInteractionEnabled(true);
    view()->setNeedsLayout();
    // The report view is marked as well as the root, because it is the view this screen serves as
    // layout delegate, and the pending work waits for didLayoutSubviews.
    if (auto report = contentView()) report->setNeedsLayout();
}

void QLYReportIssueViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    QLYBaseViewController::touchesBegan(touches, event);
    hideKeyboard();
}

// Rebuilds the strip from the composer in attachment order. Thumbnail i therefore stands for
// attachment i, and both index callbacks rely on that.
void QLYReportIssueViewController::loadScreenshots() {
    auto report = contentView();
    if (!report || !issueComposer_) return;
    auto list = report->screenshotList();
    // Starting from an empty strip keeps a reload after a save from showing the earlier thumbnails
    // twice.
    list->clear();
    for (const auto& attachment : issueComposer_->attachments()) {
        auto item = list->addScreenshotPlaceholderOfSize(attachment->screenshotSize());
        // The placeholder was laid out with the attachment's size; setImage replaces that with the
        // thumbnail's own size, which decides the width at the next strip layout.
        item->setImage(issueComposer_->thumbnailForAttachment(*attachment));
        item->setNeedsLayout();
    }
}

void QLYReportIssueViewController::saveReportState() {
    auto report = contentView();
    // With no report view there is no text to read, and the composer keeps the message it has.
    if (report && issueComposer_) issueComposer_->setMessage(report->issueDescription()->descriptionText());
}

void QLYReportIssueViewController::hideKeyboard() {
    if (auto report = contentView()) report->issueDescription()->inputView()->resignFirstResponder();
}

void QLYReportIssueViewController::reportButtonPressed() {
    // Must come before the length check, which reads the composer's message and not the text
    // field.
    saveReportState();
    if (!issueComposer_) return;
    // Length is counted in UTF-16 units, so a character outside the basic plane counts as two:
    // "broken" gives 6 and is refused, while five such emoji give 10 and pass.
    if (base::utf16Length(issueComposer_->message()) >= MinimumDescriptionLength) {
        issueComposer_->reportIssue();
        QLYWindowManager::dismissWindowWithMoveOut();
        return;
    }
    // In the middle of the card, below the bar: over the whole screen it would hide Cancel and the
    // title, and there it leaves the typed text in sight too.
    ui::ViewPtr below = contentView() ? contentView()->issueDescription() : nullptr;
    if (!below) below = view();
    toast::showToast(
        below, base::format("Description must have at least %i chars.", static_cast<int>(MinimumDescriptionLength)),
        ShortDescriptionToastDuration, toast::Position::Center, gfx::TextAlignment::Center);
}

void QLYReportIssueViewController::cancelButtonPressed() {
    if (issueComposer_) issueComposer_->discardIssue();
    QLYWindowManager::dismissWindow();
}

void QLYReportIssueViewController::addScreenshotPressed() {
    // The typed text has to reach the composer before the window goes. Unlike Cancel, this path
    // does not discard the issue, so viewDidLoad can show the text again.
    saveReportState();
    QLYWindowManager::dismissWindow();
}

void QLYReportIssueViewController::onScreenshotPressedAtIndex(std::int32_t index) {
    // With two attachments, 0 and 1 pass and 2 returns. The negative test comes before the cast,
    // which would turn -1 into a huge unsigned value.
    if (!issueComposer_ || index < 0 || static_cast<std::size_t>(index) >= issueComposer_->attachments().size()) return;
    auto attachment = issueComposer_->attachments()[static_cast<std::size_t>(index)];
    auto screenshot = issueComposer_->screenshotForAttachment(*attachment);
    auto sketch = std::make_shared<QLYSketchingScreenshotViewController>(
        screenshot ? screenshot->baseImage() : nullptr, screenshot ? screenshot->overlayImage() : nullptr,
        issueComposer_);
    sketch->setIsEditMode(true);
    // If the composer has no screenshot to give, the sketch gets null images but still carries the
    // attachment's id, by which its thumbnail is looked up after a save.
    sketch->setScreenshotId(screenshot ? std::optional<std::string>(screenshot->screenshotId())
                                       : attachment->screenshotId());
    // Has to precede every presentation below: it makes this screen the delegate, and
    // didShowScreenshotAnimationFinish presents whatever is stored here.
    setSketchController(sketch);
    if (!reportSystemAnimatesScreenshots()) {
        presentViewController(sketch, true, nullptr);
        return;
    }
    auto report = contentView();
    const auto& items = report->screenshotList()->screenshotViews();
    // No thumbnail at this index means no view to fly from, so the sketch is shown at once without
    // a flight.
    if (static_cast<std::size_t>(index) >= items.size()) {
        presentViewController(sketch, false, nullptr);
        return;
    }
    // Keeps a second thumbnail from being opened while the first is in flight.
    // resumeAfterSketching turns touches on again.
    view()->setUserInteractionEnabled(false);
    screenshotAnimationView_ = sketch->view();
    screenshotAnimation_->showEditScreenshotAnimationWithSourceView(items[static_cast<std::size_t>(index)],
                                                                    screenshotAnimationView_, view());
}

void QLYReportIssueViewController::didShowScreenshotAnimationFinish() {
    // Presented without animation because the flight has already made the transition. The
    // sketching screen may have been dropped meanwhile, hence the test.
    if (sketchController_) presentViewController(sketchController_, false, nullptr);
}

void QLYReportIssueViewController::onScreenshotRemovedAtIndex(std::int32_t index) {
    if (!issueComposer_ || index < 0 || static_cast<std::size_t>(index) >= issueComposer_->attachments().size()) return;
    // The strip takes its own thumbnail out before it calls here, so the composer alone has to
    // follow and no reload is needed.
    issueComposer_->removeAttachment(issueComposer_->attachments()[static_cast<std::size_t>(index)]);
}

void QLYReportIssueViewController::prepareSaveScreenshotAnimation() {
    // Runs while the sketching screen is still held. The shared pointer to its container view
    // keeps that view alive past the dismissal, for use as the source of the flight.
    auto sketching = sketchController_ ? sketchController_->editScreenshotView() : nullptr;
    screenshotAnimationView_ = sketching ? sketching->containerView() : nullptr;
    showSaveScreenshotAnimation_ = true;
}

void QLYReportIssueViewController::didSaveScreenshot() {
    if (reportSystemAnimatesScreenshots()) prepareSaveScreenshotAnimation();
    // The reload creates the new thumbnail now, so that the later scroll and flight can find it.
    loadScreenshots();
    // Copied at this point because didDismissSketchController clears the controller, and the id
    // with it.
    editedScreenshotId_ = sketchController_ ? sketchController_->screenshotId() : std::nullopt;
    scrollToLatestScreenshot_ = true;
    auto button = reportButton();
    if (!button) return;
    // Report rests for ReportButtonPauseAfterSave, one second, so a tap right after the save does
    // not send the issue. The timer holds the button weakly and does nothing if the screen has
    // gone.
    button->setEnabled(false);
    std::weak_ptr<ui::BarButtonItem> weak = button;
    base::dispatch::after(ReportButtonPauseAfterSave, base::dispatch::mainQueue(), [weak] {
        if (auto again = weak.lock()) again->setEnabled(true);
    });
}

void QLYReportIssueViewController::didDismissSketchController() {
    // Rearms didLayoutSubviews. Without this the layout requested below would return early and the
    // pending scroll and flight would not run.
    didViewLayoutAfterItAppeared_ = false;
    setSketchController(nullptr);
    // The presenter of a modal screen does not appear anew when it goes, so this screen takes up
    // its appearance work itself.
    resumeAfterSketching();
}

void QLYReportIssueViewController::didLayoutSubviews() {
    if (didViewLayoutAfterItAppeared_) return;
    // Set before the work starts, so that a layout caused by the scroll or the flight does not
    // enter it again.
    didViewLayoutAfterItAppeared_ = true;
    didLayoutSubviewsAfterAppearance();
}

void QLYReportIssueViewController::didLayoutSubviewsAfterAppearance() {
    // The scroll comes before the flight, so the thumbnail is already in its final place when the
    // flight takes it as destination.
    if (scrollToLatestScreenshot_) {
        scrollToLatestScreenshot_ = false;
        scrollToLastEditedScreenshot();
    }
    // The view alone is not enough of a sign, as opening a thumbnail stores one too; the flag
    // tells that a save is waiting.
    if (screenshotAnimationView_ && showSaveScreenshotAnimation_) {
        showSaveScreenshotAnimation_ = false;
        showSaveScreenshotAnimation();
    }
}

std::shared_ptr<QLYScreenshotListItemView> QLYReportIssueViewController::screenshotItemViewWithScreenshotId(
    const std::optional<std::string>& id) {
    auto report = contentView();
    if (!report || !issueComposer_) return nullptr;
    const auto& attachments = issueComposer_->attachments();
    const auto& items = report->screenshotList()->screenshotViews();
    if (items.empty()) return nullptr;
    // The empty case is kept apart because 0 - 1 would wrap around in an unsigned type.
    std::size_t index = attachments.empty() ? 0 : attachments.size() - 1;
    if (id) {
        for (std::size_t i = 0; i < attachments.size(); ++i) {
            if (attachments[i]->screenshotId() == *id) {
                index = i;
                break;
            }
        }
    }
    // With three attachments, an id on the second gives 1 and an unknown id gives 2. If the strip
    // holds just two thumbnails, index 2 falls back to the last of them.
    return index < items.size() ? items[index] : items.back();
}

void QLYReportIssueViewController::scrollToLastEditedScreenshot() {
    auto report = contentView();
    if (!report) return;
    ui::ViewPtr target;
    if (editedScreenshotId_) target = screenshotItemViewWithScreenshotId(editedScreenshotId_);
    // With no recorded id or no thumbnail, the add tile is the target, which brings the end of the
    // strip into view.
    if (!target) target = report->screenshotList()->addScreenshotView();
    // The target is a direct subview of the scroll view, so its frame is already in content
    // coordinates. The jump is not animated, which leaves the offset settled before the flight.
    report->screenshotList()->scrollView()->scrollRectToVisible(target->frame(), false);
}

void QLYReportIssueViewController::showSaveScreenshotAnimation() {
    auto destination = screenshotItemViewWithScreenshotId(editedScreenshotId_);
    if (destination && screenshotAnimationView_)
        screenshotAnimation_->showNewScreenshotAnimationWithSourceView(screenshotAnimationView_, destination, view());
    // Let go even when no thumbnail was found, so that a later layout does not start from an
    // outdated source view.
    screenshotAnimationView_.reset();
}

}  // namespace qly
