#pragma once
// The view of a tutorial demo page: the caption, the miniature screen as its centre view and the
// phone picture framing it; its layout places them. Main thread only (ui::View's setters, which it changes its views
// through, check it).

#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

namespace qrn {

class QRNTutorialPageView : public ui::View, public QRNViewWithLayout {
public:
    explicit QRNTutorialPageView(const gfx::Rect& frame = {});
    // Configured by the layout once made.
    static std::shared_ptr<QRNTutorialPageView> makeWithLayout(std::shared_ptr<QRNViewLayout> layout);

    std::shared_ptr<QRNViewLayout> layout() const override { return layout_; }
    void setLayout(std::shared_ptr<QRNViewLayout> layout) override { layout_ = std::move(layout); }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& decorationView() const { return decorationView_; }
    const ui::ViewPtr& centerView() const { return centerView_; }
    // Just below the frame picture; the same view again changes nothing.
    void setCenterView(const ui::ViewPtr& view);
    // The centre view's largest scale; the layout shrinks it where the page is too small.
    double centerViewScale() const { return centerViewScale_; }
    void setCenterViewScale(double scale);
    void layoutSubviews() override;

private:
    // Caption, then frame picture; the view must be held first.
    void setupSubviews();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> decorationView_;
    ui::ViewPtr centerView_;
    double centerViewScale_ = 1;
    std::shared_ptr<QRNViewLayout> layout_;
};

}  // namespace qrn
