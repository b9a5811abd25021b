#pragma once
// The report screen's content: the description card above the screenshot strip, which is 160
// points high along the bottom. On a pad the card also ends at the keyboard's top edge while the
// keyboard shows (the keyboard is taken from its notifications). Main thread only (ui::View's setters, which it changes
// its views through, check it).

#include "Quillory/PreProduction/Report/QLYIssueDescriptionView.h"
#include "Quillory/PreProduction/Report/QLYScreenshotListView.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <memory>

namespace qly {

class QLYReportIssueViewDelegate {
public:
    virtual ~QLYReportIssueViewDelegate() = default;
    virtual void didLayoutSubviews() = 0;
};

class QLYReportIssueView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double ScreenshotListHeight = 160;

    explicit QLYReportIssueView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    ~QLYReportIssueView() override;
    // init
    static std::shared_ptr<QLYReportIssueView> make();

    const std::shared_ptr<QLYIssueDescriptionView>& issueDescription() const { return issueDescription_; }
    const std::shared_ptr<QLYScreenshotListView>& screenshotList() const { return screenshotList_; }
    const std::shared_ptr<QLYBasicContainerView>& containerView() const { return containerView_; }
    double keyboardHeight() const { return keyboardHeight_; }
    std::shared_ptr<QLYReportIssueViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QLYReportIssueViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void keyboardWillShow(const base::Notification& note);
    void keyboardWillHide(const base::Notification& note);
    void startViewKeyboardAnimationWithDuration(double duration, int curve);
    void layoutSubviews() override;

private:
    std::shared_ptr<QLYIssueDescriptionView> issueDescription_;
    std::shared_ptr<QLYScreenshotListView> screenshotList_;
    std::shared_ptr<QLYBasicContainerView> containerView_;
    double keyboardHeight_ = 0;
    std::weak_ptr<QLYReportIssueViewDelegate> delegate_;
};

}  // namespace qly
