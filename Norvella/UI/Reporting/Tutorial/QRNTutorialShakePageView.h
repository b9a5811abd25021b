#pragma once
// The view of the tutorial's shake page: a caption, the phone with its shadow and motion marks, a
// second caption; its layout places them. Main thread only (ui::View's setters, which it changes its views through,
// check it).

#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

namespace qrn {

class QRNTutorialShakePageLayout;

class QRNTutorialShakePageView : public ui::View {
public:
    static di::Requirements injectionRequires();
    // Makes what injection did not give, adds the subviews and configures the layout.
    void awakeFromInjection();
    // Without an injector.
    static std::shared_ptr<QRNTutorialShakePageView> make();

    void setupTopLabel();
    void setupImages();
    void setupBottomLabel();
    void layoutSubviews() override;

    std::shared_ptr<QRNTutorialShakePageLayout> layout;
    std::shared_ptr<ui::Label> topLabel;
    std::shared_ptr<ui::Label> bottomLabel;
    std::shared_ptr<ui::ImageView> deviceImageView;
    std::shared_ptr<ui::View> deviceImageContainerView;
    std::shared_ptr<ui::ImageView> deviceShadowImageView;
    std::shared_ptr<ui::ImageView> annotationsImageView;
};

}  // namespace qrn
