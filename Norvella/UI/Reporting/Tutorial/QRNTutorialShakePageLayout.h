/*
 * A common base sizes the phone, its shadow and its motion marks, and two subclasses decide where
 * the container and the captions go. The outer layout gives one of each to its orientation-aware
 * base. A view has to be passed to configureView before layoutSubviews can place anything.
 */
#pragma once
// The arrangements of the tutorial shake page's view: upright, the captions above and below the
// phone; sideways, the captions left of it. Main thread only (ui::View's setters, which it places views through, check
// it).

#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Norvella/UI/Reporting/Tutorial/QRNOrientationAwareLayout.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>

namespace qrn {

class QRNTutorialShakePageView;

class QRNTutorialShakePageBaseLayout : public base::Object, public QRNLayout {
public:
    void configureView(ui::View& view) override;
    // Places nothing by itself; the two subclasses bring the order of steps.
    void layoutSubviews() override {}
    void layoutDeviceImageView();
    gfx::Size calculateDeviceImageSizeForContainerSize(gfx::Size containerSize) const;
    void layoutDeviceImageDecorationViews();
    gfx::Size calculateShadowSize() const;
    std::shared_ptr<QRNTutorialShakePageView> shakeTutorialView() const { return shakeTutorialView_.lock(); }

    // The shadow ratio is a share of the container's width, the inset a share of its height. The
    // label spacing is a fixed length, read by the landscape arrangement.
    double deviceShadowWidthRatio = 0.6;
    double deviceImageRelativeInset = 0.3;
    double topBottomLabelSpacing = 40;
    // Share of the page's height that becomes the container's side; each subclass sets its own in
    // its constructor.
    double deviceImageHeightRatio = 0.6;

private:
    // Weak because the view owns its layout; a strong pointer back would keep both alive.
    std::weak_ptr<QRNTutorialShakePageView> shakeTutorialView_;
};

class QRNTutorialShakePagePortraitLayout : public QRNTutorialShakePageBaseLayout {
public:
    QRNTutorialShakePagePortraitLayout() { deviceImageHeightRatio = 0.3; }
    void layoutSubviews() override;
};

class QRNTutorialShakePageLandscapeLayout : public QRNTutorialShakePageBaseLayout {
public:
    QRNTutorialShakePageLandscapeLayout() { deviceImageHeightRatio = 0.6; }
    void layoutSubviews() override;
    void layoutLabels();
    void layoutDeviceImageViewContainer();
};

class QRNTutorialShakePageLayout : public QRNOrientationAwareLayout {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNTutorialShakePageLayout::factory)};
    }
    void awakeFromInjection();
    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
