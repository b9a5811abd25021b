#pragma once
// The give-feedback screen's view: the description, the rating row and the include-screenshot row
// with their separator lines; it hands its layout passes to a layout object. Main thread only (ui::View's setters,
// which it changes its views through, check it).

#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Switch;
class TextView;
}  // namespace ui

namespace qrn {

class QRNDescriptionContainerView;
class QRNIncludeScreenShotRowView;
class QRNIncludedScreenShotImageView;
class QRNRatingRowView;
class QRNRatingView;

class QRNGiveFeedbackView : public ui::View, public QRNViewWithLayout, public QRNKeyboardManaging {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNGiveFeedbackView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // initWithLayout: the rows and lines, then the layout configures the view.
    static std::shared_ptr<QRNGiveFeedbackView> make(std::shared_ptr<QRNViewLayout> layout);

    std::shared_ptr<QRNViewLayout> layout() const override { return layout_; }
    void setLayout(std::shared_ptr<QRNViewLayout> layout) override;

    const std::shared_ptr<QRNDescriptionContainerView>& descriptionContainerView() const {
        return descriptionContainerView_;
    }
    const std::shared_ptr<QRNRatingRowView>& ratingRowView() const { return ratingRowView_; }
    const std::shared_ptr<QRNIncludeScreenShotRowView>& includeScreenShotRowView() const { return includeRowView_; }
    const ui::ViewPtr& firstSeparatorView() const { return firstSeparatorView_; }
    const ui::ViewPtr& horizontalSeparatorView() const { return horizontalSeparatorView_; }
    const ui::ViewPtr& verticalSeparatorView() const { return verticalSeparatorView_; }

    const std::shared_ptr<ui::TextView>& descriptionTextView() const;
    const std::shared_ptr<QRNRatingView>& ratingView() const;
    const std::shared_ptr<QRNIncludedScreenShotImageView>& includedScreenShotImageView() const;
    const std::shared_ptr<ui::Switch>& includeScreenShotSwitch() const;
    std::string descriptionText() const;
    void setDescriptionText(const std::optional<std::string>& text);
    void setDescriptionActive(bool active);

    double containerBottomMargin() const { return containerBottomMargin_; }
    // Lays the view out at once, so that a change inside an animation animates the layout.
    void setContainerBottomMargin(double margin);
    double keyboardHeight() const { return keyboardHeight_; }

    void makeSpaceForKeyboardWithHeight(double height) override;
    void updateSpaceForKeyboardWithHeight(double height) override;
    void layoutSubviews() override;

private:
    void addParts();

    std::shared_ptr<QRNViewLayout> layout_;
    std::shared_ptr<QRNDescriptionContainerView> descriptionContainerView_;
    std::shared_ptr<QRNRatingRowView> ratingRowView_;
    std::shared_ptr<QRNIncludeScreenShotRowView> includeRowView_;
    ui::ViewPtr firstSeparatorView_;
    ui::ViewPtr horizontalSeparatorView_;
    ui::ViewPtr verticalSeparatorView_;
    double containerBottomMargin_ = 0;
    double keyboardHeight_ = 0;
};

}  // namespace qrn
