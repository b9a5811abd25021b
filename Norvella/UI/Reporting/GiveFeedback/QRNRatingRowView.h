#pragma once
// The give-feedback screen's rating row: its title beside or above the stars. Main thread only (ui::View's setters,
// which it changes its views through, check it).

#include "Platform/UIKit/View.h"

#include <memory>

namespace ui {
class Label;
}  // namespace ui

namespace qrn {

class QRNRatingView;

class QRNRatingRowView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNRatingRowView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QRNRatingRowView> make();

    const std::shared_ptr<QRNRatingView>& ratingView() const { return ratingView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // 0: the title beside the stars; any other value: the title above them.
    int style() const { return style_; }
    void setStyle(int style);
    const gfx::EdgeInsets& edgeInsets() const { return edgeInsets_; }

    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    void layoutSubviewsHorizontally();
    void layoutSubviewsVertically();

    std::shared_ptr<QRNRatingView> ratingView_;
    std::shared_ptr<ui::Label> titleLabel_;
    int style_ = 0;
    gfx::EdgeInsets edgeInsets_{16, 18, 16, 18};
};

}  // namespace qrn
