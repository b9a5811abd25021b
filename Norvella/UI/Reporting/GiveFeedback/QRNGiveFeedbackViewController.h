#pragma once
// The Give Feedback screen: a description, one to five stars and whether the screenshot goes with
// the feedback. Send checks the description (at least 10 characters) and the rating, and only
// then writes them into the composer and reports its issue; Cancel discards the issue. A tap on
// the thumbnail zooms the screenshot to a full-screen preview, a tap there zooms it back. Main
// thread only.

#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/ErrorPopup/QRNScreenshotAnimation.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ScreenshotPreview/QRNScreenShotFullScreenViewController.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TextView.h"

#include <memory>
#include <string>

namespace qrn {

class QRNGiveFeedbackViewController;

class QRNGiveFeedbackViewControllerDelegate {
public:
    virtual ~QRNGiveFeedbackViewControllerDelegate() = default;
    virtual void giveFeedbackViewControllerDismissWithSuccess(QRNGiveFeedbackViewController& controller) = 0;
    virtual void giveFeedbackViewControllerDismissWithCancel(QRNGiveFeedbackViewController& controller) = 0;
};

class QRNGiveFeedbackViewController : public QRNBaseViewController,
                                      public ui::TextViewDelegate,
                                      public QRNScreenshotAnimationDelegate,
                                      public QRNScreenShotFullScreenViewControllerDelegate {
public:
    static constexpr int MinimumDescriptionLength = 10;

    static di::Requirements injectionRequires() {
        using C = QRNGiveFeedbackViewController;
        return di::Requirements::inherit<QRNBaseViewController>(
            {di::property("notificationCenter", &C::notificationCenter),
             di::property("fullScreenAnimation", &C::fullScreenAnimation),
             di::property("keyboardManager", &C::keyboardManager), di::property("factory", &C::factory),
             di::property<QRNFeedbackIssueComposer>("issueComposer", &C::issueComposer_)});
    }
    void awakeFromInjection();

    const std::shared_ptr<QRNIssueComposer>& issueComposer() const { return issueComposer_; }
    void setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) { issueComposer_ = std::move(composer); }
    std::shared_ptr<QRNGiveFeedbackViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNGiveFeedbackViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<QRNNavigationBarContainerView>& containerView() const { return containerView_; }
    std::shared_ptr<QRNGiveFeedbackView> giveFeedbackView() const;
    const std::shared_ptr<QRNScreenShotFullScreenViewController>& fullScreenController() const {
        return fullScreenController_;
    }
    const std::shared_ptr<QRNScreenShotFullScreenView>& animationView() const { return animationView_; }
    // The left button of the bar: "Cancel", or "Back" on a phone while the keyboard is up.
    ui::BarButtonItemPtr cancelButton() const;

    // Whether the description is being edited.
    bool editMode() const;
    // On a phone renames the Cancel button; on a pad nothing.
    void setEditMode(bool editMode);

    void loadView() override;
    void configureNavigationBar(ui::NavigationBar& navigationBar);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void hideKeyboard();

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;

    void didTapSendButton(ui::BarButtonItem& sender);
    void didTapCancelButton(ui::BarButtonItem& sender);
    // Description, rating and, with the switch off, the screenshot's removal into the composer.
    void saveReportState();
    void showSimpleToastWithMessage(const std::string& message, const std::string& accessibilityLabel);

    void didReceiveKeyboardWillShowNotification(const base::Notification& notification);
    void didReceiveKeyboardWillHideNotification(const base::Notification& notification);
    void startViewKeyboardAnimationWithDuration(double duration, unsigned animationOptions, double keyboardHeight);

    void didTapScreenShot(ui::TapGestureRecognizer& recognizer);
    void screenShotAnimationDidShow(QRNScreenshotAnimation& animation) override;
    void screenShotAnimationDidHide(QRNScreenshotAnimation& animation) override;
    void screenShotFullScreenViewControllerWantsDismiss(QRNScreenShotFullScreenViewController& controller) override;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<base::NotificationCenter> notificationCenter;
    std::shared_ptr<QRNKeyboardManager> keyboardManager;
    std::shared_ptr<QRNScreenshotAnimation> fullScreenAnimation;

private:
    // What the injector would give, for a screen made without it.
    void provideMissingCollaborators();

    std::shared_ptr<QRNIssueComposer> issueComposer_;
    std::weak_ptr<QRNGiveFeedbackViewControllerDelegate> delegate_;
    std::shared_ptr<QRNNavigationBarContainerView> containerView_;
    std::shared_ptr<QRNScreenShotFullScreenViewController> fullScreenController_;
    std::shared_ptr<QRNScreenShotFullScreenView> animationView_;
};

}  // namespace qrn
