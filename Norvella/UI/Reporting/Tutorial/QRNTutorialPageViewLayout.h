#pragma once
// The arrangements of a tutorial demo page's view, upright and sideways: the caption, then the
// miniature scaled into the room the caption leaves (70 % or less, so that it and its phone picture
// fit above the page dots), then the phone picture around it. Main thread only (ui::View's setters, which it places
// views through, check it).

#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Norvella/UI/Reporting/Tutorial/QRNOrientationAwareLayout.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>

namespace ui {
class ImageView;
class View;
}  // namespace ui

namespace qrn {

class QRNTutorialPageView;

// Insets in points from fractions of the view's size (top and bottom of its height, left and
// right of its width), rounded to whole points.
gfx::EdgeInsets qrn_insetsForViewSizeFromRelativeInsets(const ui::View& view, const gfx::EdgeInsets& relativeInsets);

class QRNTutorialPageViewBaseLayout : public base::Object, public QRNLayout {
public:
    QRNTutorialPageViewBaseLayout();
    // Keeps only a QRNTutorialPageView.
    void configureView(ui::View& view) override;
    // Title, then the centre view in the room the title leaves, then the frame around it.
    void layoutSubviews() override;
    virtual void layoutCenterView() {}
    virtual void layoutTitleLabel() {}
    void layoutDecorationView();
    // The frame picture's width without its side borders, scaled to the miniature's visible
    // width; 0 for a picture no wider than its borders.
    double calculateScaleRatioForDecorationView(const ui::ImageView& decorationView, const ui::View& centerView) const;
    gfx::Size scaleSizeOfDecorationImageSize(gfx::Size size, double ratio) const;
    gfx::Point calculateDecorationViewOriginForScaleRatio(double ratio, const ui::View& centerView) const;
    std::shared_ptr<QRNTutorialPageView> tutorialView() const { return tutorialView_.lock(); }

    gfx::EdgeInsets titleRelativeInsets;
    gfx::EdgeInsets decorationViewInsets;
    // Kept free at the bottom for the tutorial's page dots.
    double pageDotsHeight;
    // Between the phone picture and the caption, the dots and the page's edges.
    double mockUpSpacing = 10;

protected:
    // The caption's text size within the room.
    gfx::Size titleSizeWithin(gfx::Size room) const;
    // The centre view's box gets the width and the frame picture's screen shape (the size, without
    // a picture); it is scaled (no more than the page view allows) and centred so that it and the
    // frame picture around it fit in the room.
    void fitCenterViewInRoom(gfx::Size box, gfx::Rect room);

private:
    std::weak_ptr<QRNTutorialPageView> tutorialView_;
};

class QRNTutorialPageViewPortraitLayout : public QRNTutorialPageViewBaseLayout {
public:
    QRNTutorialPageViewPortraitLayout();
    void layoutCenterView() override;
    void layoutTitleLabel() override;
};

class QRNTutorialPageViewLandscapeLayout : public QRNTutorialPageViewBaseLayout {
public:
    QRNTutorialPageViewLandscapeLayout();
    void layoutCenterView() override;
    void layoutTitleLabel() override;
};

class QRNTutorialPageViewLayout : public QRNOrientationAwareLayout {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNTutorialPageViewLayout::factory)};
    }
    void awakeFromInjection();
    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
