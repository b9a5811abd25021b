#pragma once
// The upper part of the report screen: the title, the description field (showing a grey prompt
// while empty), the information text and the test-cycle line. On a phone held sideways the two
// lines give their room to the field. Main thread only (ui::View's setters, which it changes its views through, check
// it).

#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextView.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <string>

namespace qly {

class QLYIssueDescriptionView : public ui::View, public ui::TextViewDelegate {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double SideMargin = 8;
    static constexpr double TitleTop = 3;
    static constexpr double BottomMargin = 8;
    static constexpr double TitleToField = 5;
    static constexpr double FieldReduction = 10;

    explicit QLYIssueDescriptionView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QLYIssueDescriptionView> make();

    const std::shared_ptr<ui::Label>& title() const { return title_; }
    const std::shared_ptr<ui::TextView>& inputView() const { return inputView_; }
    const std::shared_ptr<ui::Label>& info() const { return info_; }
    const std::shared_ptr<ui::Label>& testCycleLabel() const { return testCycleLabel_; }
    // The field shows the prompt, not the user's text.
    bool inputPrompt() const { return inputPrompt_; }

    // The user's text: "" while the prompt shows. Setting "" brings the prompt back.
    std::string descriptionText() const;
    void setDescription(const std::string& text);

    void setupInputPrompt(ui::TextView& textView);
    void setupInput(ui::TextView& textView);

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::TextView> inputView_;
    std::shared_ptr<ui::Label> info_;
    std::shared_ptr<ui::Label> testCycleLabel_;
    bool inputPrompt_ = false;
};

}  // namespace qly
