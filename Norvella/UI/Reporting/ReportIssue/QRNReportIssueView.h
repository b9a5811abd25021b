#pragma once
// The report screen's content: the info box (the test-cycle line and the info text between two
// hairlines), the description box (a text view showing a grey prompt while it holds no text of
// the user's), the screenshot strip, a dashed separator and a vertical separator. Every frame
// comes from the layout object the view owns; the keyboard manager tells it how much the keyboard
// covers. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNScreenshotListView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextView.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNIssueDescriptionView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNIssueDescriptionView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QRNIssueDescriptionView> make();

    inline static const char* const InputPrompt = "Describe the problem here...";
    static constexpr std::uint32_t PromptColor = 0xC9C9CA;

    const std::shared_ptr<ui::TextView>& descriptionInputView() const { return descriptionInputView_; }
    gfx::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(gfx::EdgeInsets insets) { edgeInsets_ = insets; }
    bool inputPromptVisible() const { return inputPromptVisible_; }

    // Active: the prompt gives way to an empty text. Inactive: the prompt comes back over no text.
    void setDescriptionActive(bool active);
    void setupInputPrompt();
    void setupInput();
    // "" while the prompt shows.
    std::string descriptionText() const;
    void setDescriptionText(const std::optional<std::string>& text);
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::TextView> descriptionInputView_;
    gfx::EdgeInsets edgeInsets_{4, 12, 4, 12};
    bool inputPromptVisible_ = false;
};

class QRNIssueInfoView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNIssueInfoView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QRNIssueInfoView> make();

    const std::shared_ptr<ui::Label>& testCycleLabel() const { return testCycleLabel_; }
    const std::shared_ptr<ui::Label>& infoLabel() const { return infoLabel_; }
    gfx::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(gfx::EdgeInsets insets) { edgeInsets_ = insets; }
    // A quarter of the top inset, whole points.
    double labelsSeparatorMargin() const;
    const ui::ViewPtr& topSeparator() const { return topSeparator_; }
    const ui::ViewPtr& bottomSeparator() const { return bottomSeparator_; }

    void layoutSubviews() override;
    // The labels measured against the box's current bounds; never higher than asked.
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    gfx::Size availableSize() const;

    std::shared_ptr<ui::Label> testCycleLabel_;
    std::shared_ptr<ui::Label> infoLabel_;
    gfx::EdgeInsets edgeInsets_{16, 18, 16, 18};
    ui::ViewPtr topSeparator_;
    ui::ViewPtr bottomSeparator_;
};

class QRNReportIssueView : public ui::View, public QRNViewWithLayout, public QRNKeyboardManaging {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNReportIssueView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // initWithLayout: the parts, then the layout's configureView.
    static std::shared_ptr<QRNReportIssueView> make(std::shared_ptr<QRNViewLayout> layout);

    std::shared_ptr<QRNViewLayout> layout() const override { return layout_; }
    void setLayout(std::shared_ptr<QRNViewLayout> layout) override { layout_ = std::move(layout); }

    const std::shared_ptr<QRNScreenshotListView>& screenshotList() const { return screenshotList_; }
    const std::shared_ptr<ui::TextView>& descriptionTextView() const {
        return issueDescription_->descriptionInputView();
    }
    const std::shared_ptr<QRNIssueDescriptionView>& issueDescription() const { return issueDescription_; }
    const std::shared_ptr<QRNIssueInfoView>& issueInfoView() const { return issueInfoView_; }
    const ui::ViewPtr& separatorView() const { return separatorView_; }
    const ui::ViewPtr& verticalSeparatorView() const { return verticalSeparatorView_; }
    double keyboardHeight() const { return keyboardHeight_; }

    void setDescriptionActive(bool active) { issueDescription_->setDescriptionActive(active); }
    std::string descriptionText() const { return issueDescription_->descriptionText(); }
    void setDescriptionText(const std::optional<std::string>& text) { issueDescription_->setDescriptionText(text); }
    std::string testCycleText() const { return issueInfoView_->testCycleLabel()->text().value_or(""); }
    void setTestCycleText(const std::optional<std::string>& text);
    std::string infoText() const { return issueInfoView_->infoLabel()->text().value_or(""); }
    void setInfoText(const std::optional<std::string>& text);

    void makeSpaceForKeyboardWithHeight(double height) override;
    void updateSpaceForKeyboardWithHeight(double height) override;
    void layoutSubviews() override;

private:
    void buildParts();

    std::shared_ptr<QRNViewLayout> layout_;
    std::shared_ptr<QRNScreenshotListView> screenshotList_;
    std::shared_ptr<QRNIssueDescriptionView> issueDescription_;
    std::shared_ptr<QRNIssueInfoView> issueInfoView_;
    ui::ViewPtr separatorView_;
    ui::ViewPtr verticalSeparatorView_;
    double keyboardHeight_ = 0;
};

}  // namespace qrn
