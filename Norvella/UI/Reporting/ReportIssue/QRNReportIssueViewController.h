#pragma once
// The "Report Problem" screen of QA mode: the tester describes the problem, manages the report's
// screenshots (remove, open one in the screenshot editor, add one more by closing the window and
// reporting again) and sends or cancels. The screen keeps no report data of its own: all of it
// lives in the bug composer, so an unsent report survives the window. Send needs a description of
// at least 10 characters (UTF-16 units); a shorter one shows a bubble and keeps the text in the
// composer. The testing-service variant, which its module answers whenever this class is asked
// for, adds the test-cycle line. Main thread only (ui::ViewController's and ui::View's entries, which drive it, check
// it).

#include "Norvella/UI/Presentation/ErrorPopup/QRNScreenshotAnimation.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewControllerDelegate.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNScreenshotListViewDelegate.h"
#include "Norvella/UI/Reporting/Sketching/QRNSketchingScreenshotViewControllerDelegate.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TextView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace base {
class NotificationCenter;
}  // namespace base

namespace qrn {

class QRNIssueComposer;
class QRNKeyboardManager;
class QRNNavigationBarContainerView;
class QRNReportIssueView;
class QRNScreenshotListItemView;
class QRNSketchingScreenshotViewController;

class QRNReportIssueViewController;

class QRNReportIssueViewController : public QRNBaseViewController,
                                     public QRNSketchingScreenshotViewControllerDelegate,
                                     public QRNScreenshotListViewDelegate,
                                     public QRNScreenshotAnimationDelegate,
                                     public ui::TextViewDelegate {
public:
    static constexpr std::size_t MinimumDescriptionLength = 10;

    static di::Requirements injectionRequires();
    // The screen becomes its zoom's delegate.
    void awakeFromInjection();

    const std::shared_ptr<QRNIssueComposer>& issueComposer() const { return issueComposer_; }
    void setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) { issueComposer_ = std::move(composer); }
    void setDelegate(std::weak_ptr<QRNReportIssueViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QRNReportIssueViewControllerDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<QRNSketchingScreenshotViewController>& sketchController() const { return sketchController_; }
    // The old editor forgets this screen, the new one reports to it.
    void setSketchController(std::shared_ptr<QRNSketchingScreenshotViewController> controller);

    std::shared_ptr<QRNNavigationBarContainerView> containerView();
    std::shared_ptr<QRNReportIssueView> contentView();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

    virtual void setupInfoMessages(QRNReportIssueView& view);
    void configureNavigationBar(ui::NavigationBar& bar);
    void loadScreenshots();
    void saveReportState();
    // The index of the attachment with that screenshot id; none when no attachment has it.
    std::optional<std::size_t> attachmentIndexForScreenshotId(const std::string& screenshotId) const;
    std::shared_ptr<QRNScreenshotListItemView> screenshotItemViewWithAttachmentIndex(std::size_t index);
    void hideKeyboard();
    void scrollToLastScreenshot();
    void scrollToScreenshotItem(const ui::View& item);

    void onScreenshotPressedAtIndex(std::int32_t index) override;
    void onScreenshotRemovedAtIndex(std::int32_t index) override;
    void addScreenshotPressed();
    void didTapCancelButton(ui::BarButtonItem& sender);
    void reportButtonPressed(ui::BarButtonItem& sender);

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void screenShotAnimationDidShow(QRNScreenshotAnimation& animation) override;
    void screenShotAnimationDidHide(QRNScreenshotAnimation& animation) override;
    void sketchingScreenShotViewControllerDidSave(QRNSketchingScreenshotViewController& controller) override;
    void sketchingScreenshotViewControllerDidCancel(QRNSketchingScreenshotViewController& controller) override;
    void dismissSketchController();

    // While the description is being typed.
    bool editMode();
    // A phone titles the left button "Back" while editing, "Cancel" otherwise.
    void setEditMode(bool editMode);
    ui::BarButtonItemPtr cancelButton();

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNKeyboardManager> keyboardManager;
    std::shared_ptr<QRNScreenshotAnimation> screenshotAnimation;
    std::shared_ptr<base::NotificationCenter> notificationCenter;

private:
    // The editor as a child over the whole screen, touches on again.
    void showSketchController();

    std::shared_ptr<QRNIssueComposer> issueComposer_;
    std::shared_ptr<QRNSketchingScreenshotViewController> sketchController_;
    std::weak_ptr<QRNReportIssueViewControllerDelegate> delegate_;
    // The view's width when the strip was last scrolled to its end: a turn scrolls it again.
    std::optional<double> stripScrolledAtWidth_;
};

class QRNRovikReportIssueViewController : public QRNReportIssueViewController {
public:
    void setupInfoMessages(QRNReportIssueView& view) override;
    // "Test cycle: <name>", or the text that says no cycle is chosen.
    std::string testCycleName() const;
};

}  // namespace qrn
