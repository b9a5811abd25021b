#pragma once
// The give-feedback screen's include-screenshot row: a title and a switch, a line, then the
// thumbnail with its description. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/View.h"

#include <memory>

namespace ui {
class Label;
class Switch;
}  // namespace ui

namespace qrn {

class QRNIncludedScreenShotImageView;

class QRNIncludeScreenShotRowView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNIncludeScreenShotRowView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QRNIncludeScreenShotRowView> make();

    const std::shared_ptr<QRNIncludedScreenShotImageView>& includedScreenShotImageView() const { return imageView_; }
    const std::shared_ptr<ui::Switch>& includeScreenShotSwitch() const { return switch_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const ui::ViewPtr& horizontalSeparatorView() const { return horizontalSeparatorView_; }
    const gfx::EdgeInsets& edgeInsets() const { return edgeInsets_; }

    gfx::Size calculateTitleSize() const;
    // The thumbnail: the available height at the image's aspect, at most half the inner width.
    gfx::Size calculateScreenshotSize() const;
    gfx::Size calculateDescriptionSize() const;

    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    std::shared_ptr<QRNIncludedScreenShotImageView> imageView_;
    std::shared_ptr<ui::Switch> switch_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    ui::ViewPtr horizontalSeparatorView_;
    gfx::EdgeInsets edgeInsets_{13, 18, 18, 18};
};

}  // namespace qrn
