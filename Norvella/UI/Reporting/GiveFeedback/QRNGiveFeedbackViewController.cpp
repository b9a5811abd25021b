/*
 * Runs the feedback screen between the issue composer, which holds the report, and the view, which
 * holds the user's input. viewDidLoad fills the view from the composer; input flows back in
 * saveReportState when Send accepts it. Keyboard notifications, observed between appearing and
 * disappearing, rename the left button and animate the bottom margin. The screenshot preview is a
 * chain of callbacks: a tap starts the zoom, its end shows the preview controller, a dismissal
 * starts the zoom back, and its end clears the state. fullScreenController_ and animationView_
 * record where in that chain the screen is.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewController.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNSimpleToastView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludedScreenShotImageView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingView.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/Utility/Categories/NSDictionary+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIViewController+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Switch.h"

namespace qrn {

di::Requirements QRNGiveFeedbackViewController::injectionRequires() {
    using C = QRNGiveFeedbackViewController;
    return di::Requirements::inherit<QRNBaseViewController>(
        {di::property("notificationCenter", &C::notificationCenter),
         di::property("fullScreenAnimation", &C::fullScreenAnimation),
         di::property("keyboardManager", &C::keyboardManager), di::property("factory", &C::factory),
         di::property<QRNFeedbackIssueComposer>("issueComposer", &C::issueComposer_)});
}

// The animation reports its end through this delegate; without it the preview would not open after
// the zoom and the view would stay closed to touches.
void QRNGiveFeedbackViewController::awakeFromInjection() {
    if (fullScreenAnimation) fullScreenAnimation->setDelegate(sharedAs<QRNScreenshotAnimationDelegate>());
}

// Runs at the start of loadView, because the preview methods use fullScreenAnimation without a
// null check. The factory and the composer are not filled in here; the code that uses them checks
// for null.
void QRNGiveFeedbackViewController::provideMissingCollaborators() {
    if (!notificationCenter)
        notificationCenter = base::NotificationCenter::defaultCenter().sharedAs<base::NotificationCenter>();
    if (!keyboardManager) keyboardManager = std::make_shared<QRNKeyboardManager>();
    if (!fullScreenAnimation) {
        fullScreenAnimation = std::make_shared<QRNScreenshotAnimation>();
        fullScreenAnimation->setDelegate(sharedAs<QRNScreenshotAnimationDelegate>());
    }
}

std::shared_ptr<QRNGiveFeedbackView> QRNGiveFeedbackViewController::giveFeedbackView() const {
    // Null before loadView has made the container, and also when its content is of another type,
    // hence the checks in the callers.
    return containerView_ ? std::dynamic_pointer_cast<QRNGiveFeedbackView>(containerView_->contentView()) : nullptr;
}

ui::BarButtonItemPtr QRNGiveFeedbackViewController::cancelButton() const {
    if (!containerView_ || !containerView_->navigationBar()) return nullptr;
    const auto& items = containerView_->navigationBar()->items();
    // configureNavigationBar puts a single item on the bar, with Cancel on its left, so the first
    // item is the one to ask.
    return items.empty() ? nullptr : items.front()->leftBarButtonItem();
}

// Not the counterpart of setEditMode: this asks whether the text view has the focus, while the
// setter just changes a title.
bool QRNGiveFeedbackViewController::editMode() const {
    auto view = giveFeedbackView();
    return view && view->descriptionTextView()->isFirstResponder();
}

void QRNGiveFeedbackViewController::setEditMode(bool editMode) {
    if (QRNDeviceIsIPad()) return;
    auto button = cancelButton();
    // There is no button to rename before the bar has its item.
    if (!button) return;
    button->setTitle(QRNLocalizedString(editMode ? "Back" : "Cancel"));
    // The renamed button is sized afresh; the bar places it again.
    containerView_->navigationBar()->setNeedsLayout();
}

// ---- set-up ----

void QRNGiveFeedbackViewController::loadView() {
    provideMissingCollaborators();
    auto theme = QRNThemeManager::currentTheme();
    // Without a theme the layout is null, and the feedback view then does not place its parts.
    auto feedbackView = QRNGiveFeedbackView::make(theme ? theme->layoutForGiveFeedbackView() : nullptr);
    containerView_ = QRNNavigationBarContainerView::make(feedbackView);
    containerView_->setFrame(ui::Screen::mainScreen()->bounds());
    configureNavigationBar(*containerView_->navigationBar());
    setView(containerView_);
}

void QRNGiveFeedbackViewController::configureNavigationBar(ui::NavigationBar& navigationBar) {
    auto self = sharedAs<QRNGiveFeedbackViewController>();
    auto theme = QRNThemeManager::currentTheme();
    auto item = std::make_shared<ui::NavigationItem>(QRNLocalizedString("Give Feedback"));
    auto cancel = ui::BarButtonItem::makeWithTitle(
        QRNLocalizedString("Cancel"), ui::BarButtonItemStyle::Bordered, self,
        ui::BarButtonItem::method(self, &QRNGiveFeedbackViewController::didTapCancelButton));
    auto send = ui::BarButtonItem::makeWithTitle(
        QRNLocalizedString("Send"), ui::BarButtonItemStyle::Done, self,
        ui::BarButtonItem::method(self, &QRNGiveFeedbackViewController::didTapSendButton));
    // Without a theme the buttons keep the Bordered and Done styles they were made with.
    if (theme) {
        theme->themeCancelBarButtonItem(*cancel, ui::BarButtonItemStyle::Plain);
        theme->themeConfirmBarButtonItem(*send, ui::BarButtonItemStyle::Plain);
    }
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(send);
    navigationBar.setItems({item});
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The controller owns the container, which holds the bar and its recognizer. A strong capture
    // in the action would close that circle and keep the screen alive.
    auto weak = weakAs<QRNGiveFeedbackViewController>();
    tap->addTarget(self, [weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->hideKeyboard();
    });
    tap->setDelegate(weakAs<ui::GestureRecognizerDelegate>());
    navigationBar.addGestureRecognizer(tap);
}

void QRNGiveFeedbackViewController::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    auto view = giveFeedbackView();
    if (!view) return;
    // The container always adds the screenshot first; without one the thumbnail stays empty.
    if (issueComposer_ && !issueComposer_->attachments().empty())
        view->includedScreenShotImageView()->setImage(
            issueComposer_->thumbnailForAttachment(*issueComposer_->attachments().front()));
    // A message already in the composer comes back as editable text; an empty one, or no composer,
    // shows the prompt.
    view->setDescriptionText(issueComposer_ ? std::optional<std::string>(issueComposer_->message()) : std::nullopt);
    // Brings the start and end of editing to this controller, which passes them on so that the
    // prompt goes and comes back.
    view->descriptionTextView()->setDelegate(weakAs<ui::TextViewDelegate>());
    auto thumbnail = view->includedScreenShotImageView();
    // Image views ignore touches by default, so the tap recognizer below would not fire without
    // this.
    thumbnail->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(sharedAs<QRNGiveFeedbackViewController>(), &QRNGiveFeedbackViewController::didTapScreenShot);
    thumbnail->addGestureRecognizer(tap);
}

void QRNGiveFeedbackViewController::viewWillAppear(bool animated) {
    QRNBaseViewController::viewWillAppear(animated);
    auto self = sharedAs<QRNGiveFeedbackViewController>();
    if (keyboardManager) keyboardManager->enableOnView(giveFeedbackView());
    // Observers are added at each appearance and removed in viewDidDisappear. Without that removal
    // a second appearance would register the same handlers again, and one notification would run
    // them twice.
    if (notificationCenter) {
        notificationCenter->addObserver(self, &QRNGiveFeedbackViewController::didReceiveKeyboardWillShowNotification,
                                        ui::KeyboardWillShowNotification);
        notificationCenter->addObserver(self, &QRNGiveFeedbackViewController::didReceiveKeyboardWillHideNotification,
                                        ui::KeyboardWillHideNotification);
    }
}

void QRNGiveFeedbackViewController::viewDidAppear(bool animated) {
    QRNBaseViewController::viewDidAppear(animated);
    auto view = giveFeedbackView();
    if (!view) return;
    // Starts on exactly when the composer has an attachment; saveReportState later reads the
    // switch to decide whether the screenshot stays.
    view->includeScreenShotSwitch()->setOn(issueComposer_ && !issueComposer_->attachments().empty(), animated);
}

void QRNGiveFeedbackViewController::viewDidDisappear(bool animated) {
    QRNBaseViewController::viewDidDisappear(animated);
    if (keyboardManager) keyboardManager->disable();
    // Drops both keyboard observers at once, so a keyboard raised by another screen does not move
    // this one.
    if (notificationCenter) notificationCenter->removeObserver(this);
}

void QRNGiveFeedbackViewController::viewDidLayoutSubviews() {
    QRNBaseViewController::viewDidLayoutSubviews();
    // Keeps the preview as large as this view, for instance after a rotation. It is touched just
    // while it has a parent and a loaded view, since asking for view() would otherwise load one.
    if (fullScreenController_ && fullScreenController_->parentViewController() && fullScreenController_->isViewLoaded())
        fullScreenController_->view()->setFrame(view()->bounds());
}

// ---- editing ----

void QRNGiveFeedbackViewController::textViewDidBeginEditing(ui::TextView&) {
    if (auto view = giveFeedbackView()) view->setDescriptionActive(true);
}

void QRNGiveFeedbackViewController::textViewDidEndEditing(ui::TextView&) {
    if (auto view = giveFeedbackView()) view->setDescriptionActive(false);
}

void QRNGiveFeedbackViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    QRNBaseViewController::touchesBegan(touches, event);
    // A touch that reaches the controller, outside the text view, ends the editing.
    hideKeyboard();
}

void QRNGiveFeedbackViewController::hideKeyboard() {
    // Giving up the focus sets off the rest: textViewDidEndEditing restores the prompt over an
    // empty text, and the keyboard's hide notification resets the button title and the margin.
    if (auto view = giveFeedbackView()) view->descriptionTextView()->resignFirstResponder();
}

// ---- sending and cancelling ----

void QRNGiveFeedbackViewController::didTapSendButton(ui::BarButtonItem&) {
    auto view = giveFeedbackView();
    if (!view) return;
    // Counts UTF-16 units, not visible characters: an emoji outside the basic plane counts as two,
    // so five of them reach the minimum of 10. A visible prompt counts as 0, since
    // descriptionText() is then empty.
    const std::size_t length = base::utf16Length(view->descriptionText());
    const unsigned rating = view->ratingView()->rating();
    if (length >= MinimumDescriptionLength && rating != 0) {
        // The order matters: the composer must hold the input before it reports, and the delegate,
        // which is told to dismiss the screen, comes last.
        saveReportState();
        if (issueComposer_) issueComposer_->reportIssue();
        if (auto listener = delegate()) listener->giveFeedbackViewControllerDismissWithSuccess(*this);
        return;
    }
    // A text that is too short gets its own message, whatever the rating: 9 characters with 5
    // stars land here. An empty text, or 10 characters with rating 0, gets the general message
    // below.
    if (length >= 1 && length < MinimumDescriptionLength)
        showSimpleToastWithMessage(base::format(QRNLocalizedString("Description must have at least %i chars.").c_str(),
                                                MinimumDescriptionLength),
                                   QRNLocalizedString("Need Description Toast"));
    else
        showSimpleToastWithMessage(QRNLocalizedString("In order to send you must fill description and rating."),
                                   QRNLocalizedString("Need Description or Rating Toast"));
}

void QRNGiveFeedbackViewController::saveReportState() {
    auto view = giveFeedbackView();
    if (!view || !issueComposer_) return;
    issueComposer_->setMessage(view->descriptionText());
    issueComposer_->setRating(view->ratingView()->rating());
    // The switch speaks for the first attachment alone; further ones stay in the report either
    // way.
    if (!view->includeScreenShotSwitch()->isOn() && !issueComposer_->attachments().empty())
        issueComposer_->removeAttachment(issueComposer_->attachments().front());
}

void QRNGiveFeedbackViewController::showSimpleToastWithMessage(const std::string& message,
                                                               const std::string& accessibilityLabel) {
    auto toast = QRNSimpleToastView::make(message);
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeSimpleToastView(*toast);
    toast->setAccessibilityLabel(accessibilityLabel);
    toast->setAccessibilityHint(message);
    // With no container the toast gets a null bar.
    auto container = containerView();
    toast->showInViewBelowBar(view(), container ? container->navigationBar() : nullptr);
}

void QRNGiveFeedbackViewController::didTapCancelButton(ui::BarButtonItem&) {
    // On a phone the button reads "Back" while the keyboard is up, so the first tap just ends the
    // editing and keeps the issue; a second tap discards it. On a pad one tap cancels, even during
    // editing.
    if (!QRNDeviceIsIPad() && editMode()) {
        hideKeyboard();
        return;
    }
    if (issueComposer_) issueComposer_->discardIssue();
    if (auto listener = delegate()) listener->giveFeedbackViewControllerDismissWithCancel(*this);
}

// ---- keyboard ----

void QRNGiveFeedbackViewController::didReceiveKeyboardWillShowNotification(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    // The height is read for the current status bar orientation, since the keyboard differs
    // between portrait and landscape.
    const double height = qrn_keyboardHeightForOrientation(info, ui::Application::shared().statusBarOrientation());
    setEditMode(true);
    startViewKeyboardAnimationWithDuration(qrn_keyboardAnimationDuration(info), qrn_keyboardAnimation(info), height);
}

void QRNGiveFeedbackViewController::didReceiveKeyboardWillHideNotification(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    setEditMode(false);
    // Height 0 takes the margin back to where it was without a keyboard, with the duration and
    // curve the notification gives.
    startViewKeyboardAnimationWithDuration(qrn_keyboardAnimationDuration(info), qrn_keyboardAnimation(info), 0);
}

void QRNGiveFeedbackViewController::startViewKeyboardAnimationWithDuration(double duration, unsigned animationOptions,
                                                                           double keyboardHeight) {
    auto view = giveFeedbackView();
    if (!view) return;
    // The block holds the view by shared pointer, so the view lives as long as the block. Setting
    // the margin lays the view out at once, which puts the moved frames inside the animation.
    ui::View::animateWithDuration(
        duration, 0, animationOptions, [view, keyboardHeight] { view->setContainerBottomMargin(keyboardHeight); },
        nullptr);
}

// ---- full-screen preview ----

void QRNGiveFeedbackViewController::didTapScreenShot(ui::TapGestureRecognizer& recognizer) {
    // Either member being set means a preview is opening, open or closing. Both are needed: while
    // it zooms back, fullScreenController_ is already null and animationView_ alone holds off a
    // second start.
    if (!issueComposer_ || issueComposer_->attachments().empty() || animationView_ || fullScreenController_) return;
    auto screenshot = issueComposer_->screenshotForAttachment(*issueComposer_->attachments().front());
    if (!screenshot || !screenshot->baseImage()) return;
    auto preview = factory ? factory->getObject<QRNScreenShotFullScreenViewController>() : nullptr;
    // Without a factory, or when the factory has none to give, the preview is made directly.
    if (!preview) preview = std::make_shared<QRNScreenShotFullScreenViewController>();
    preview->screenShot = screenshot->baseImage();
    preview->delegate = weakAs<QRNScreenShotFullScreenViewControllerDelegate>();
    // Kept now but shown later, in screenShotAnimationDidShow, once the zoom has ended.
    fullScreenController_ = preview;
    animationView_ = QRNScreenShotFullScreenView::make(screenshot->baseImage());
    // Touches stay off during the zoom, so Send or Cancel cannot be tapped halfway;
    // screenShotAnimationDidShow turns them on again.
    view()->setUserInteractionEnabled(false);
    fullScreenAnimation->showScreenshotAnimationWithSourceView(recognizer.view(), animationView_, view());
}

void QRNGiveFeedbackViewController::screenShotAnimationDidShow(QRNScreenshotAnimation&) {
    if (fullScreenController_) qrn_showViewController(*this, fullScreenController_, false);
    view()->setUserInteractionEnabled(true);
}

void QRNGiveFeedbackViewController::screenShotFullScreenViewControllerWantsDismiss(
    QRNScreenShotFullScreenViewController&) {
    // The request comes from the preview itself, so this copy keeps it alive until the method
    // returns, even after the member is cleared. A repeated request finds the member null and ends
    // at the check below.
    auto preview = fullScreenController_;
    if (!preview) return;
    qrn_dismissViewController(*this, preview, false);
    fullScreenController_ = nullptr;
    // Closes the view to touches for the way back; screenShotAnimationDidHide opens it again.
    view()->setUserInteractionEnabled(false);
    auto view = giveFeedbackView();
    // The view made for opening is used again, now zooming to the thumbnail. The local view hides
    // the method of that name, hence this->view() for the controller's own view.
    fullScreenAnimation->hideScreenshotAnimationWithSourceView(
        animationView_, view ? view->includedScreenShotImageView() : nullptr, this->view());
}

void QRNGiveFeedbackViewController::screenShotAnimationDidHide(QRNScreenshotAnimation&) {
    // Ends the chain: with both preview members null, the next tap on the thumbnail can start a
    // new one.
    animationView_ = nullptr;
    view()->setUserInteractionEnabled(true);
}

}  // namespace qrn
