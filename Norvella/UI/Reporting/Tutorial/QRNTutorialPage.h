#pragma once
// The frame of the tutorial's demo pages: a real SDK screen embedded as a child, scaled to 70 %
// or less so that it and its phone picture fit between the caption and the page dots, framed by
// a phone picture and captioned; its view, the orientation-aware layout with its
// portrait and landscape arrangements, and the annotations pinned to the miniature's controls by
// accessibility label. Main thread only.

#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

// Insets in points from fractions of the view's size (top and bottom of its height, left and
// right of its width), rounded to whole points.
gfx::EdgeInsets qrn_insetsForViewSizeFromRelativeInsets(const ui::View& view, const gfx::EdgeInsets& relativeInsets);

// A layout that hands its passes to a portrait or a landscape arrangement: landscape exactly when
// the view is wider than high.
class QRNOrientationAwareLayout : public QRNViewLayout {
public:
    void configureView(ui::View& view) override;
    void layoutSubviewsVertically() override;
    void layoutSubviewsHorizontally() override;

    std::shared_ptr<QRNLayout> portraitLayout;
    std::shared_ptr<QRNLayout> landscapeLayout;
};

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

class QRNTutorialPageAnnotationView;

// An explanatory picture pinned to a control of the miniature screen.
class QRNTutorialPageAnnotation : public base::Object {
public:
    gfx::ImagePtr image;
    // In unit coordinates of the picture: the point pinned to the control.
    gfx::Point anchorPoint;
    std::optional<std::string> annotatedViewLabel;
    // In unit coordinates of the control's frame size; above 1 lies beyond its right or bottom edge.
    gfx::Point annotatedViewAnchorPoint;
    std::shared_ptr<QRNTutorialPageAnnotationView> annotationView;
};

class QRNTutorialPageAnnotationView : public ui::ImageView {
public:
    using injectionInitializer = di::Initializer<std::shared_ptr<QRNTutorialPageAnnotation>>;
    explicit QRNTutorialPageAnnotationView(std::shared_ptr<QRNTutorialPageAnnotation> annotation = nullptr);
};

class QRNTutorialPageViewController : public ui::ViewController {
public:
    static constexpr double DefaultChildScale = 0.7;

    void loadView() override;
    // Embeds the child, scaled and untouchable, as the page view's centre view.
    void viewDidLoad() override;
    std::shared_ptr<QRNTutorialPageView> tutorialPageView();

    // Annotations: their views go on top of the page's view, in order.
    void addAnnotations(const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations);
    void layoutAnnotations(const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations);
    gfx::Point annotatedViewAnchorPointCoordinates(const ui::View& annotatedView, gfx::Point anchorPoint) const;
    // Keeps the annotation within the page view's bounds on all four sides.
    void moveOutboundingAnnotationView(ui::View& annotationView);

    std::shared_ptr<QRNViewLayout> viewLayout;
    ui::ViewControllerPtr childViewController;
    double childViewControllerScale = DefaultChildScale;
};

// Issue type to the ordered annotation entries, built once per process.
class QRNTutorialAnnotationsTable {
public:
    static const base::Value& annotationsData();
};

class QRNTutorialPageAnnotationParser : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNTutorialPageAnnotationParser::factory)};
    }
    // Missing numbers count as 0, a missing label as none.
    std::shared_ptr<QRNTutorialPageAnnotation> annotationWithData(const base::Value& entry) const;

    std::shared_ptr<di::ObjectFactory> factory;
};

class QRNTutorialAnnotationsDataSource : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("annotationParser", &QRNTutorialAnnotationsDataSource::annotationParser)};
    }
    // New annotations with new views each time; none for a type without entries.
    std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> annotationsForIssueType(std::uint32_t issueType) const;
    std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> annotationsWithData(const base::Value& entries) const;
    const base::Value& annotationsData() const { return QRNTutorialAnnotationsTable::annotationsData(); }

    std::shared_ptr<QRNTutorialPageAnnotationParser> annotationParser;
};

}  // namespace qrn
