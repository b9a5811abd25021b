/*
 * Runs the report screen: it shows the issue composer's message and attachments, writes the typed
 * text back and tells the delegate when the user sends or leaves. The composer holds the report,
 * and loadScreenshots fills the strip in attachment order, so a strip index is used as an
 * attachment index. Tapping a thumbnail opens an editor as a child controller, with touches off
 * while a zoom animation runs. Typed text lives only in the view until saveReportState copies it
 * to the composer, so that call comes before sending or going back for another screenshot.
 */
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueView.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNScreenshotListView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotView.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotViewController.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIViewController+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/NavigationItem.h"

namespace qrn {

di::Requirements QRNReportIssueViewController::injectionRequires() {
    using C = QRNReportIssueViewController;
    return di::Requirements::inherit<QRNBaseViewController>(
        {di::property("notificationCenter", &C::notificationCenter),
         di::property("screenshotAnimation", &C::screenshotAnimation),
         di::property("keyboardManager", &C::keyboardManager), di::property("factory", &C::factory),
         di::property<QRNBugIssueComposer>("issueComposer", &C::issueComposer_)});
}

void QRNReportIssueViewController::awakeFromInjection() {
    // The animation reports its end through this delegate. Without it screenShotAnimationDidShow
    // would not run, so the editor would stay away and the screen would keep ignoring touches.
    if (screenshotAnimation) screenshotAnimation->setDelegate(sharedAs<QRNScreenshotAnimationDelegate>());
}

std::shared_ptr<QRNNavigationBarContainerView> QRNReportIssueViewController::containerView() {
    return std::dynamic_pointer_cast<QRNNavigationBarContainerView>(view());
}

std::shared_ptr<QRNReportIssueView> QRNReportIssueViewController::contentView() {
    auto container = containerView();
    // The report view sits inside the navigation bar container. Null comes back when either view
    // is absent or of another type, so callers check before use.
    return container ? std::dynamic_pointer_cast<QRNReportIssueView>(container->contentView()) : nullptr;
}

void QRNReportIssueViewController::setSketchController(
    std::shared_ptr<QRNSketchingScreenshotViewController> controller) {
    // The same controller again changes nothing and keeps its delegate. A replaced editor loses
    // its delegate first, so a late save or cancel from it no longer reaches this screen.
    if (controller == sketchController_) return;
    if (sketchController_) sketchController_->delegate.reset();
    sketchController_ = std::move(controller);
    if (sketchController_) sketchController_->delegate = weakAs<QRNSketchingScreenshotViewControllerDelegate>();
}

// ---- building ----

void QRNReportIssueViewController::loadView() {
    auto theme = QRNThemeManager::currentTheme();
    auto content = QRNReportIssueView::make(theme ? theme->layoutForReportIssueView() : nullptr);
    auto list = content->screenshotList();
    list->setMaxNumberOfScreenshots(issueComposer_ ? issueComposer_->maxNumberOfScreenshots() : 0);
    list->setScreenshotsDelegate(weakAs<QRNScreenshotListViewDelegate>());
    // A strong capture would form a cycle: the controller owns the view, the view owns its tile
    // and the tile keeps this handler.
    auto weak = weakAs<QRNReportIssueViewController>();
    list->addScreenshotView()->addTarget(
        shared_from_this(),
        [weak](ui::Control&, const ui::Event*) {
            if (auto s = weak.lock()) s->addScreenshotPressed();
        },
        ui::ControlEventTouchUpInside);
    setupInfoMessages(*content);
    auto container = QRNNavigationBarContainerView::make(content);
    configureNavigationBar(*container->navigationBar());
    // Until this line contentView() cannot find the new views, which is why the steps above work
    // on the local content and container.
    setView(container);
}

void QRNReportIssueViewController::setupInfoMessages(QRNReportIssueView& view) {
    view.setInfoText(QRNLocalizedString("This report will also include device logs."));
}

void QRNReportIssueViewController::configureNavigationBar(ui::NavigationBar& bar) {
    auto self = sharedAs<QRNReportIssueViewController>();
    auto item = std::make_shared<ui::NavigationItem>(QRNLocalizedString("Report Problem"));
    auto cancel = ui::BarButtonItem::makeWithTitle(
        QRNLocalizedString("Cancel"), ui::BarButtonItemStyle::Bordered, self,
        ui::BarButtonItem::method(self, &QRNReportIssueViewController::didTapCancelButton));
    auto send = ui::BarButtonItem::makeWithTitle(
        QRNLocalizedString("Send"), ui::BarButtonItemStyle::Done, self,
        ui::BarButtonItem::method(self, &QRNReportIssueViewController::reportButtonPressed));
    if (auto theme = QRNThemeManager::currentTheme()) {
        theme->themeCancelBarButtonItem(*cancel, ui::BarButtonItemStyle::Bordered);
        theme->themeConfirmBarButtonItem(*send, ui::BarButtonItemStyle::Bordered);
    }
    cancel->setAccessibilityLabel(QRNLocalizedString("Cancel Report"));
    send->setAccessibilityLabel(QRNLocalizedString("Send"));
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(send);
    // cancelButton() looks for the Cancel button in the first item of the bar, so this item has to
    // stay in front.
    bar.setItems({item});
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    auto weak = weakAs<QRNReportIssueViewController>();
    // A tap on the bar ends editing, as touches that reach the controller do through touchesBegan.
    tap->addTarget(self, [weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->hideKeyboard();
    });
    tap->setDelegate(weakAs<ui::GestureRecognizerDelegate>());
    bar.addGestureRecognizer(tap);
}

void QRNReportIssueViewController::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    auto content = contentView();
    if (!content) return;
    // Without a composer, or with an empty message, this brings up the prompt.
    content->setDescriptionText(issueComposer_ ? issueComposer_->message() : std::string());
    content->descriptionTextView()->setDelegate(weakAs<ui::TextViewDelegate>());
    loadScreenshots();
    // An editor handed to setSketchController before the view was loaded is put on top here,
    // without a zoom.
    if (sketchController_) qrn_showViewController(*this, sketchController_);
}

void QRNReportIssueViewController::viewWillAppear(bool animated) {
    QRNBaseViewController::viewWillAppear(animated);
    // Paired with disable() in viewDidDisappear, so the keyboard manager works on this view only
    // around the time it is on screen.
    if (keyboardManager) keyboardManager->enableOnView(contentView());
}

void QRNReportIssueViewController::viewDidAppear(bool animated) {
    QRNBaseViewController::viewDidAppear(animated);
    // This first scroll also records the strip's width, and from then on viewDidLayoutSubviews
    // watches for a change of it.
    scrollToLastScreenshot();
}

void QRNReportIssueViewController::viewDidDisappear(bool animated) {
    QRNBaseViewController::viewDidDisappear(animated);
    if (keyboardManager) keyboardManager->disable();
}

void QRNReportIssueViewController::viewDidLayoutSubviews() {
    QRNBaseViewController::viewDidLayoutSubviews();
    // The editor covers the whole screen, so it follows the bounds. It must already be a child
    // with a loaded view: asking for the view of an editor still waiting for its zoom could load
    // it early.
    if (sketchController_ && sketchController_->parentViewController().get() == this &&
        sketchController_->isViewLoaded())
        sketchController_->view()->setFrame(view()->bounds());
    // A turn lays the strip out anew, for another width: its end is shown again.
    if (stripScrolledAtWidth_ && *stripScrolledAtWidth_ != view()->bounds().size.width) scrollToLastScreenshot();
}

void QRNReportIssueViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    QRNBaseViewController::touchesBegan(touches, event);
    hideKeyboard();
}

// ---- the strip ----

void QRNReportIssueViewController::loadScreenshots() {
    auto content = contentView();
    if (!content || !issueComposer_) return;
    auto list = content->screenshotList();
    // Emptied first, so that a reload after an edit does not show each thumbnail twice.
    list->clear();
    for (std::size_t i = 0; i < issueComposer_->attachments().size(); ++i) {
        const auto attachment = issueComposer_->attachments()[i];
        const QRNSize size = attachment->screenshotSize();
        auto item = list->addScreenshotPlaceholderOfSize({size.width, size.height});
        qrn_configureAccessibilityLabel(
            *item, base::format(QRNLocalizedString("Screenshot Thumbnail %i").c_str(), static_cast<int>(i)),
            QRNLocalizedString("Tap her to edit screenshot"));
        item->setIsAccessibilityElement(true);
        item->imageView()->setImage(issueComposer_->thumbnailForAttachment(*attachment));
        // The image arrives after the tile was made for the screenshot's size, so the tile is laid
        // out again.
        item->setNeedsLayout();
    }
}

void QRNReportIssueViewController::saveReportState() {
    auto content = contentView();
    // While the prompt shows, descriptionText gives an empty string, and that is what gets saved.
    if (content && issueComposer_) issueComposer_->setMessage(content->descriptionText());
}

std::optional<std::size_t> QRNReportIssueViewController::attachmentIndexForScreenshotId(
    const std::string& screenshotId) const {
    // The search goes by id because a position shifts when an earlier attachment is removed: with
    // the first of three gone, the third is found at index 1. No value means the screenshot has
    // left the report.
    if (!issueComposer_) return std::nullopt;
    const auto& attachments = issueComposer_->attachments();
    for (std::size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i]->screenshotId() == screenshotId) return i;
    return std::nullopt;
}

std::shared_ptr<QRNScreenshotListItemView> QRNReportIssueViewController::screenshotItemViewWithAttachmentIndex(
    std::size_t index) {
    auto content = contentView();
    if (!content) return nullptr;
    const auto& items = content->screenshotList()->screenshotViews();
    // Relies on the strip and the attachments having the same order. An index past the end of the
    // strip gives null.
    return index < items.size() ? items[index] : nullptr;
}

void QRNReportIssueViewController::hideKeyboard() {
    // Giving up focus ends editing, and textViewDidEndEditing then brings the prompt back over an
    // empty text.
    if (auto content = contentView()) content->descriptionTextView()->resignFirstResponder();
}

void QRNReportIssueViewController::scrollToLastScreenshot() {
    auto content = contentView();
    if (!content) return;
    // Only a strip that is laid out knows where its tiles and its end are.
    view()->layoutIfNeeded();
    // Kept so that viewDidLayoutSubviews scrolls again only for another width: after a scroll at
    // 320, passes at 320 leave the user's own scrolling alone, and a turn to 568 shows the end
    // again.
    stripScrolledAtWidth_ = view()->bounds().size.width;
    auto list = content->screenshotList();
    ui::ViewPtr last = list->addScreenshotView();
    // With the most screenshots the add tile is hidden: the end is the last thumbnail.
    if (last->alpha() == 0 && !list->screenshotViews().empty()) last = list->screenshotViews().back();
    scrollToScreenshotItem(*last);
}

void QRNReportIssueViewController::scrollToScreenshotItem(const ui::View& item) {
    // A frame is in its superview's coordinates, so the item must lie directly in the strip's
    // scroll view for the right part to be shown.
    if (auto content = contentView()) content->screenshotList()->scrollView()->scrollRectToVisible(item.frame(), false);
}

void QRNReportIssueViewController::onScreenshotRemovedAtIndex(std::int32_t index) {
    // The sign is checked before the cast, since a negative index turned into std::size_t would
    // become a huge number. An index outside the attachments is ignored.
    if (!issueComposer_ || index < 0 || static_cast<std::size_t>(index) >= issueComposer_->attachments().size()) return;
    // Only the composer's attachment is removed; the strip's tiles are not touched here.
    issueComposer_->removeAttachment(issueComposer_->attachments()[static_cast<std::size_t>(index)]);
}

void QRNReportIssueViewController::onScreenshotPressedAtIndex(std::int32_t index) {
    auto content = contentView();
    if (!content || !issueComposer_ || index < 0 ||
        static_cast<std::size_t>(index) >= issueComposer_->attachments().size())
        return;
    content->descriptionTextView()->resignFirstResponder();
    auto screenshot =
        issueComposer_->screenshotForAttachment(*issueComposer_->attachments()[static_cast<std::size_t>(index)]);
    // A screenshot whose files cannot be read back has nothing to edit.
    if (!screenshot) return;
    auto editor = factory ? factory->getObject<QRNSketchingScreenshotViewController>() : nullptr;
    // A plain editor takes over when there is no factory or it returns none.
    if (!editor) editor = std::make_shared<QRNSketchingScreenshotViewController>();
    editor->screenshot = screenshot->baseImage();
    editor->screenshotAfterEdit = screenshot->overlayImage();
    editor->issueComposer = issueComposer_;
    // In edit mode a cancel closes only the editor; without it, a cancel there discards the whole
    // issue.
    editor->isEditMode = true;
    // dismissSketchController uses this id to find the thumbnail to zoom back into.
    editor->screenshotId = screenshot->screenshotId();
    // Set before the zoom starts, because screenShotAnimationDidShow shows whichever editor
    // sketchController_ holds at that moment.
    setSketchController(editor);
    // Touches stay off until showSketchController runs, so a second tap cannot open another editor
    // during the zoom. When there is no animation or no tile, that happens at once.
    view()->setUserInteractionEnabled(false);
    auto zooming = QRNSketchingScreenshotView::make({}, screenshot->baseImage(), screenshot->overlayImage());
    auto item = screenshotItemViewWithAttachmentIndex(static_cast<std::size_t>(index));
    if (screenshotAnimation && item)
        screenshotAnimation->showScreenshotAnimationWithSourceView(item, zooming, view());
    else
        showSketchController();
}

void QRNReportIssueViewController::addScreenshotPressed() {
    // Going back for another screenshot uses the same delegate call as a cancel, but the issue is
    // not discarded. The text is saved first so that the composer still has it afterwards.
    saveReportState();
    if (auto listener = delegate()) listener->reportIssueViewControllerDismissWithCancel(*this);
}

// ---- bar buttons ----

void QRNReportIssueViewController::didTapCancelButton(ui::BarButtonItem&) {
    // On a device other than an iPad, a tap while the text has focus only puts the keyboard away;
    // the next tap, with editing over, discards the report. On an iPad the first tap already
    // discards it.
    if (!QRNDeviceIsIPad() && editMode()) {
        hideKeyboard();
        return;
    }
    if (issueComposer_) issueComposer_->discardIssue();
    if (auto listener = delegate()) listener->reportIssueViewControllerDismissWithCancel(*this);
}

void QRNReportIssueViewController::reportButtonPressed(ui::BarButtonItem&) {
    // reportIssue is given no text, so the message must be in the composer before it runs. A text
    // that turns out too short is saved as well.
    saveReportState();
    auto content = contentView();
    const std::string text = content ? content->descriptionText() : std::string();
    // The length is in UTF-16 units and nothing is trimmed: spaces count, and an emoji outside the
    // basic plane counts as two. While the prompt shows, the length is 0.
    if (base::utf16Length(text) >= MinimumDescriptionLength) {
        if (issueComposer_) issueComposer_->reportIssue();
        if (auto listener = delegate()) listener->reportIssueViewControllerDismissWithSuccess(*this);
        return;
    }
    // Too short a text leaves the screen open: the delegate hears nothing and the user sees the
    // required length in a toast.
    const std::string message = base::format(QRNLocalizedString("Description must have at least %i chars.").c_str(),
                                             static_cast<int>(MinimumDescriptionLength));
    auto toast = QRNSimpleToastView::make(message);
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeSimpleToastView(*toast);
    qrn_configureAccessibilityLabel(*toast, QRNLocalizedString("Need Description Toast"), message);
    auto container = containerView();
    toast->showInViewBelowBar(view(), container ? container->navigationBar() : nullptr);
}

bool QRNReportIssueViewController::editMode() {
    auto content = contentView();
    // Editing is read from the text view's focus and not from a stored flag, so it follows the
    // keyboard without upkeep.
    return content && content->descriptionTextView()->isFirstResponder();
}

void QRNReportIssueViewController::setEditMode(bool editing) {
    if (QRNDeviceIsIPad()) return;
    // Only the button's title changes here; focus is not moved, so editMode() does not depend on
    // this call.
    if (auto button = cancelButton()) button->setTitle(QRNLocalizedString(editing ? "Back" : "Cancel"));
}

ui::BarButtonItemPtr QRNReportIssueViewController::cancelButton() {
    auto container = containerView();
    // front() must not be called on an empty list, so a bar without items gives null.
    if (!container || container->navigationBar()->items().empty()) return nullptr;
    return container->navigationBar()->items().front()->leftBarButtonItem();
}

// ---- the description ----

void QRNReportIssueViewController::textViewDidBeginEditing(ui::TextView&) {
    if (auto content = contentView()) content->setDescriptionActive(true);
}

void QRNReportIssueViewController::textViewDidEndEditing(ui::TextView&) {
    if (auto content = contentView()) content->setDescriptionActive(false);
}

// ---- the editor ----

void QRNReportIssueViewController::screenShotAnimationDidShow(QRNScreenshotAnimation&) { showSketchController(); }

void QRNReportIssueViewController::showSketchController() {
    // The editor may have been cleared while the zoom ran. Touches are turned on in either case,
    // or the screen would stay locked.
    if (sketchController_) qrn_showViewController(*this, sketchController_);
    view()->setUserInteractionEnabled(true);
}

void QRNReportIssueViewController::screenShotAnimationDidHide(QRNScreenshotAnimation&) {
    view()->setUserInteractionEnabled(true);
}

void QRNReportIssueViewController::sketchingScreenShotViewControllerDidSave(QRNSketchingScreenshotViewController&) {
    // The reload comes first because it replaces the strip's tiles, and the closing zoom must end
    // on a tile that is still in the strip.
    loadScreenshots();
    dismissSketchController();
}

void QRNReportIssueViewController::sketchingScreenshotViewControllerDidCancel(
    QRNSketchingScreenshotViewController& editor) {
    // Editors opened from a thumbnail have isEditMode set, so their cancel returns to the report.
    // A cancel in another editor discards the issue and leaves the screen.
    if (editor.isEditMode) {
        dismissSketchController();
        return;
    }
    if (issueComposer_) issueComposer_->discardIssue();
    if (auto listener = delegate()) listener->reportIssueViewControllerDismissWithCancel(*this);
}

void QRNReportIssueViewController::dismissSketchController() {
    // The local pointer keeps the editor alive to the end of this method, although the member is
    // cleared below and the call that led here may have come from the editor itself.
    auto editor = sketchController_;
    if (!editor) return;
    qrn_dismissViewController(*this, editor);
    const auto index = attachmentIndexForScreenshotId(editor->screenshotId);
    // The edited screenshot is gone from the report: there is no thumbnail to zoom back into.
    std::shared_ptr<QRNScreenshot> screenshot;
    auto item = index ? screenshotItemViewWithAttachmentIndex(*index) : nullptr;
    // Read from the composer and not from the editor, so the zoom shows what the report holds: the
    // new drawing after a save, the old one after a cancel.
    if (index && item && issueComposer_)
        screenshot = issueComposer_->screenshotForAttachment(*issueComposer_->attachments()[*index]);
    // Touches go off here and come back in screenShotAnimationDidHide. With no screenshot or no
    // animation the editor just leaves and touches are not changed.
    if (screenshot && screenshotAnimation) {
        auto zooming = QRNSketchingScreenshotView::make({}, screenshot->baseImage(), screenshot->overlayImage());
        view()->setUserInteractionEnabled(false);
        screenshotAnimation->hideScreenshotAnimationWithSourceView(zooming, item, view());
    }
    setSketchController(nullptr);
}

// ---- testing-service variant ----

void QRNRovikReportIssueViewController::setupInfoMessages(QRNReportIssueView& view) {
    // Fills the test-cycle line too, which the base class's version leaves unset. The line break
    // in the info text works because that label has no line limit.
    view.setTestCycleText(testCycleName());
    view.setInfoText(
        QRNLocalizedString("The problem will be reported to Norvella.\nThis report will also include device logs."));
}

std::string QRNRovikReportIssueViewController::testCycleName() const {
    auto composer = issueComposer();
    auto cycle = composer ? composer->selectedTestCycle() : nullptr;
    // A cycle without a name is treated like no cycle. In the untranslated text, a cycle named
    // Login gives "Test cycle: Login".
    if (cycle && cycle->name) return base::format(QRNLocalizedString("Test cycle: %@").c_str(), *cycle->name);
    return QRNLocalizedString("Test Cycle: None");
}

}  // namespace qrn
