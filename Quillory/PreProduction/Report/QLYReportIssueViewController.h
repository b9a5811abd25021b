#pragma once
// The "Report a Problem" screen: the description, the selected test cycle, an information text and
// the screenshot strip, with Cancel and "Report" in the bar. It first shows the sketching screen it
// was handed for a fresh screenshot; after Done the new thumbnail flies into the strip. From here
// a thumbnail opens again for sketching or goes with its badge, the add tile leaves to take another
// screenshot (message and screenshots stay in the composer), Cancel discards the report and
// "Report" sends it once the description has at least 10 characters. Main thread only (ui::ViewController's and
// ui::View's entries, which drive it, check it).

#include "Platform/UIKit/Forward.h"
#include "Quillory/PreProduction/Animations/QLYScreenshotAnimation.h"
#include "Quillory/PreProduction/Report/QLYReportIssueView.h"
#include "Quillory/PreProduction/Sketching/QLYSketchingScreenshotViewController.h"
#include "Quillory/PreProduction/Views/QLYBaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYIssueComposer;
class QLYNavigationBarContainerView;

class QLYReportIssueViewController : public QLYBaseViewController,
                                     public QLYSketchingScreenshotViewControllerDelegate,
                                     public QLYScreenshotListViewDelegate,
                                     public QLYScreenshotAnimationDelegate,
                                     public QLYReportIssueViewDelegate {
public:
    static constexpr std::size_t MinimumDescriptionLength = 10;
    static constexpr double ShortDescriptionToastDuration = 3;
    static constexpr double ReportButtonPauseAfterSave = 1.0;

    // initWithIssueComposer: use reportIssueViewControllerWithIssueComposer, which also makes this
    // screen its screenshot animation's delegate.
    explicit QLYReportIssueViewController(std::shared_ptr<QLYIssueComposer> composer);
    static std::shared_ptr<QLYReportIssueViewController> reportIssueViewControllerWithIssueComposer(
        std::shared_ptr<QLYIssueComposer> composer);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void configureNavigationBar(ui::NavigationBar& bar);
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

    std::shared_ptr<QLYReportIssueView> contentView();
    std::shared_ptr<QLYNavigationBarContainerView> containerView();
    ui::BarButtonItemPtr reportButton();
    ui::BarButtonItemPtr cancelButton();

    void loadScreenshots();
    void saveReportState();
    void hideKeyboard();
    void reportButtonPressed();
    void cancelButtonPressed();
    void addScreenshotPressed();

    // The sketching screen to show on appearance or being shown; this screen is its delegate.
    void setSketchController(std::shared_ptr<QLYSketchingScreenshotViewController> controller);
    const std::shared_ptr<QLYSketchingScreenshotViewController>& sketchController() const { return sketchController_; }

    // The strip's thumbnail for the id: the first attachment with it, else the last one.
    std::shared_ptr<QLYScreenshotListItemView> screenshotItemViewWithScreenshotId(const std::optional<std::string>& id);
    void scrollToLastEditedScreenshot();
    void prepareSaveScreenshotAnimation();
    void showSaveScreenshotAnimation();
    void didLayoutSubviewsAfterAppearance();

    // QLYSketchingScreenshotViewControllerDelegate
    void didSaveScreenshot() override;
    void didCancelScreenshot() override {}
    void didDismissSketchController() override;
    // QLYScreenshotListViewDelegate
    void onScreenshotPressedAtIndex(std::int32_t index) override;
    void onScreenshotRemovedAtIndex(std::int32_t index) override;
    // QLYScreenshotAnimationDelegate
    void didShowScreenshotAnimationFinish() override;
    // QLYReportIssueViewDelegate
    void didLayoutSubviews() override;

    const std::shared_ptr<QLYIssueComposer>& issueComposer() const { return issueComposer_; }
    const std::shared_ptr<QLYScreenshotAnimation>& screenshotAnimation() const { return screenshotAnimation_; }
    const ui::ViewPtr& screenshotAnimationView() const { return screenshotAnimationView_; }
    const std::optional<std::string>& editedScreenshotId() const { return editedScreenshotId_; }
    bool sketchControllerPresented() const { return sketchControllerPresented_; }
    bool didViewLayoutAfterItAppeared() const { return didViewLayoutAfterItAppeared_; }

private:
    // The screen's part of coming into view: touches again, and a layout, whose first pass runs
    // the pending scroll and save animation.
    void resumeAfterSketching();

    std::shared_ptr<QLYIssueComposer> issueComposer_;
    std::shared_ptr<QLYScreenshotAnimation> screenshotAnimation_;
    std::shared_ptr<QLYSketchingScreenshotViewController> sketchController_;
    ui::ViewPtr screenshotAnimationView_;
    std::optional<std::string> editedScreenshotId_;
    bool sketchControllerPresented_ = false;
    bool didViewLayoutAfterItAppeared_ = false;
    bool showSaveScreenshotAnimation_ = false;
    bool scrollToLatestScreenshot_ = false;
};

}  // namespace qly
