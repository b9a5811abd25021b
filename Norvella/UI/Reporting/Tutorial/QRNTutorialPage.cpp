#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPage.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNPasscodeLoginView.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace qrn {

namespace {
// Whole points, halves away from zero, in single precision.
double tutorialPageRound(double value) { return static_cast<double>(std::round(static_cast<float>(value))); }
}  // namespace

gfx::EdgeInsets qrn_insetsForViewSizeFromRelativeInsets(const ui::View& view, const gfx::EdgeInsets& relative) {
    return QRNInsetsForViewSizeFromRelativeInsets(
        view.bounds().size, static_cast<float>(relative.top), static_cast<float>(relative.left),
        static_cast<float>(relative.bottom), static_cast<float>(relative.right));
}

// ---- orientation-aware layout ----

void QRNOrientationAwareLayout::configureView(ui::View& view) {
    QRNViewLayout::configureView(view);
    if (portraitLayout) portraitLayout->configureView(view);
    if (landscapeLayout) landscapeLayout->configureView(view);
}

void QRNOrientationAwareLayout::layoutSubviewsVertically() {
    if (portraitLayout) portraitLayout->layoutSubviews();
}

void QRNOrientationAwareLayout::layoutSubviewsHorizontally() {
    if (landscapeLayout) landscapeLayout->layoutSubviews();
}

// ---- page view ----

QRNTutorialPageView::QRNTutorialPageView(const gfx::Rect& frame) : ui::View(frame) {}

void QRNTutorialPageView::setupSubviews() {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    if (auto theme = QRNThemeManager::currentTheme()) titleLabel_->setFont(theme->hintLightFontWithSize(27));
    addSubview(titleLabel_);
    decorationView_ = ui::ImageView::make(QRNTutorialImageNamed("phoneFrameImage"));
    addSubview(decorationView_);
}

std::shared_ptr<QRNTutorialPageView> QRNTutorialPageView::makeWithLayout(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNTutorialPageView>();
    view->setupSubviews();
    view->setLayout(layout);
    if (layout) layout->configureView(*view);
    return view;
}

void QRNTutorialPageView::setCenterView(const ui::ViewPtr& view) {
    if (view == centerView_) return;
    if (centerView_) centerView_->removeFromSuperview();
    centerView_ = view;
    if (centerView_) insertSubviewBelowSubview(centerView_, decorationView_);
    setNeedsLayout();
}

void QRNTutorialPageView::setCenterViewScale(double scale) {
    centerViewScale_ = scale;
    setNeedsLayout();
}

void QRNTutorialPageView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout_) layout_->layoutSubviews();
}

// ---- arrangements ----

QRNTutorialPageViewBaseLayout::QRNTutorialPageViewBaseLayout()
    : decorationViewInsets{98, 27, 95, 24},
      pageDotsHeight(QRNTutorialSubviewsLayout::PageControlSize.height +
                     QRNTutorialSubviewsLayout::PageControlBottomMargin) {}

void QRNTutorialPageViewBaseLayout::configureView(ui::View& view) {
    auto page = std::dynamic_pointer_cast<QRNTutorialPageView>(view.shared_from_this());
    if (page) tutorialView_ = page;
}

void QRNTutorialPageViewBaseLayout::layoutSubviews() {
    layoutTitleLabel();
    layoutCenterView();
    layoutDecorationView();
}

void QRNTutorialPageViewBaseLayout::fitCenterViewInRoom(gfx::Size box, gfx::Rect room) {
    auto view = tutorialView();
    auto& center = *view->centerView();
    auto& decoration = *view->decorationView();
    const gfx::EdgeInsets& borders = decorationViewInsets;
    gfx::Size image = decoration.image() ? decoration.image()->size() : gfx::Size{};
    gfx::Size screen{image.width - (borders.left + borders.right), image.height - (borders.top + borders.bottom)};
    // The picture at scale 1, as wide as the box across its screen area; the box takes the
    // screen area's shape, so that the miniature fills it on a pad as on a phone.
    gfx::Size whole = box;
    double border = 0;
    if (screen.width > 0 && screen.height > 0 && box.width > 0) {
        border = box.width / screen.width;
        box.height = tutorialPageRound(box.width * screen.height / screen.width);
        whole = {image.width * border, image.height * border};
    }
    double scale = view->centerViewScale();
    if (whole.width > 0) scale = std::min(scale, std::max(0.0, room.size.width) / whole.width);
    if (whole.height > 0) scale = std::min(scale, std::max(0.0, room.size.height) / whole.height);
    qrn_setSize(center, box);
    center.setTransform(gfx::AffineTransform::makeScale(scale, scale));
    double left = room.origin.x + (room.size.width - whole.width * scale) / 2 + borders.left * border * scale;
    double top = room.origin.y + (room.size.height - whole.height * scale) / 2 + borders.top * border * scale;
    center.setCenter(
        {tutorialPageRound(left) + box.width * scale / 2, tutorialPageRound(top) + box.height * scale / 2});
}

double QRNTutorialPageViewBaseLayout::calculateScaleRatioForDecorationView(const ui::ImageView& decorationView,
                                                                           const ui::View& centerView) const {
    double imageWidth = decorationView.image() ? decorationView.image()->size().width : 0;
    double screenWidth = imageWidth - (decorationViewInsets.left + decorationViewInsets.right);
    if (screenWidth <= 0) return 0;
    return centerView.frame().size.width / screenWidth;
}

gfx::Size QRNTutorialPageViewBaseLayout::scaleSizeOfDecorationImageSize(gfx::Size size, double ratio) const {
    return {tutorialPageRound(size.width * ratio), tutorialPageRound(size.height * ratio)};
}

gfx::Point QRNTutorialPageViewBaseLayout::calculateDecorationViewOriginForScaleRatio(double ratio,
                                                                                     const ui::View& centerView) const {
    gfx::Rect visible = centerView.frame();
    gfx::Point c = centerView.center();
    return {tutorialPageRound(c.x - visible.size.width / 2 - tutorialPageRound(decorationViewInsets.left * ratio)),
            tutorialPageRound(c.y - visible.size.height / 2 - tutorialPageRound(decorationViewInsets.top * ratio))};
}

void QRNTutorialPageViewBaseLayout::layoutDecorationView() {
    auto view = tutorialView();
    if (!view || !view->decorationView()) return;
    auto& decoration = *view->decorationView();
    if (!view->centerView()) {
        decoration.setFrame({});
        return;
    }
    double ratio = calculateScaleRatioForDecorationView(decoration, *view->centerView());
    gfx::Size imageSize = decoration.image() ? decoration.image()->size() : gfx::Size{};
    gfx::Size size = ratio > 0 ? scaleSizeOfDecorationImageSize(imageSize, ratio) : gfx::Size{};
    gfx::Point origin = calculateDecorationViewOriginForScaleRatio(ratio, *view->centerView());
    decoration.setFrame({origin, size});
}

gfx::Size QRNTutorialPageViewBaseLayout::titleSizeWithin(gfx::Size room) const {
    auto view = tutorialView();
    if (!view) return {};
    return qrn_textSizeConstrainedToSize(*view->titleLabel(), room);
}

QRNTutorialPageViewPortraitLayout::QRNTutorialPageViewPortraitLayout() { titleRelativeInsets = {0.15, 0.05, 0, 0.05}; }

void QRNTutorialPageViewPortraitLayout::layoutCenterView() {
    auto view = tutorialView();
    if (!view || !view->centerView()) return;
    gfx::Size size = view->bounds().size;
    gfx::Rect title = view->titleLabel()->frame();
    double top = title.origin.y + title.size.height + mockUpSpacing;
    // Below the caption, above the dots.
    fitCenterViewInRoom(size, {mockUpSpacing, top, size.width - 2 * mockUpSpacing, size.height - pageDotsHeight - top});
}

void QRNTutorialPageViewPortraitLayout::layoutTitleLabel() {
    auto view = tutorialView();
    if (!view) return;
    gfx::Size size = view->bounds().size;
    auto insets = qrn_insetsForViewSizeFromRelativeInsets(*view, titleRelativeInsets);
    auto& title = *view->titleLabel();
    qrn_setSize(title, titleSizeWithin({std::max(0.0, size.width - insets.left - insets.right), size.height}));
    qrn_setY(title, insets.top);
    qrn_centerHorizontallyInParent(title);
}

QRNTutorialPageViewLandscapeLayout::QRNTutorialPageViewLandscapeLayout() { titleRelativeInsets = {0, 0, 0, 0.05}; }

void QRNTutorialPageViewLandscapeLayout::layoutCenterView() {
    auto view = tutorialView();
    if (!view || !view->centerView()) return;
    gfx::Size size = view->bounds().size;
    // An upright phone screen left of the caption, above the dots.
    fitCenterViewInRoom({size.height, size.width}, {mockUpSpacing, mockUpSpacing, size.height - 2 * mockUpSpacing,
                                                    size.height - pageDotsHeight - mockUpSpacing});
}

void QRNTutorialPageViewLandscapeLayout::layoutTitleLabel() {
    auto view = tutorialView();
    if (!view) return;
    gfx::Size size = view->bounds().size;
    auto insets = qrn_insetsForViewSizeFromRelativeInsets(*view, titleRelativeInsets);
    auto& title = *view->titleLabel();
    double room = std::max(0.0, size.width - size.height - insets.left - insets.right);
    gfx::Size titleSize = titleSizeWithin({room, size.height});
    qrn_setSize(title, titleSize);
    qrn_setX(title, size.width - insets.right - titleSize.width);
    qrn_centerVerticallyInParent(title);
}

void QRNTutorialPageViewLayout::awakeFromInjection() {
    auto portrait = factory ? factory->getObject<QRNTutorialPageViewPortraitLayout>() : nullptr;
    auto landscape = factory ? factory->getObject<QRNTutorialPageViewLandscapeLayout>() : nullptr;
    portraitLayout = portrait ? portrait : std::make_shared<QRNTutorialPageViewPortraitLayout>();
    landscapeLayout = landscape ? landscape : std::make_shared<QRNTutorialPageViewLandscapeLayout>();
}

// ---- annotations ----

QRNTutorialPageAnnotationView::QRNTutorialPageAnnotationView(std::shared_ptr<QRNTutorialPageAnnotation> annotation)
    : ui::ImageView(annotation ? annotation->image : nullptr) {
    setBackgroundColor(gfx::Color::clearColor());
    if (annotation) layer()->setAnchorPoint(annotation->anchorPoint);
}

const base::Value& QRNTutorialAnnotationsTable::annotationsData() {
    static std::once_flag once;
    static base::Value table;
    std::call_once(once, [] {
        auto entry = [](const char* image, double ax, double ay, const char* label, double vx, double vy) {
            base::Value e = base::Value::object();
            e["imageName"] = image;
            e["anchorPoint"] = base::Value{{"x", ax}, {"y", ay}};
            e["annotatedView"] = QRNLocalizedString(label);
            e["annotatedViewAnchorPoint"] = base::Value{{"x", vx}, {"y", vy}};
            return e;
        };
        table = base::Value::object();
        table["1"] = base::Value::array(
            {entry("tutorialBugScreenshotsAnnotation", 0.0, 0.7, "Add Screenshot", 1.2, 0.6),
             entry("tutorialBugDescriptionAnnotation", 0.756, 0.0, "Problem Description", 0.52, 0.1)});
        table["2"] = base::Value::array(
            {entry("tutorialFeedbackRatingAnnotation", 0.22, 0.825, "Rate App View", 1.03, 0.8),
             entry("tutorialFeedbackDescriptionAnnotation", 0.013, 0.62, "Problem Description", 0.52, 0.03)});
    });
    return table;
}

std::shared_ptr<QRNTutorialPageAnnotation> QRNTutorialPageAnnotationParser::annotationWithData(
    const base::Value& entry) const {
    auto annotation = factory ? factory->getObject<QRNTutorialPageAnnotation>() : nullptr;
    if (!annotation) annotation = std::make_shared<QRNTutorialPageAnnotation>();
    auto point = [&entry](const char* key) {
        const base::Value* p = entry.is_object() ? base::dictionaryFor(entry, key) : nullptr;
        if (!p) return gfx::Point{0, 0};
        return gfx::Point{base::numberFor(*p, "x").value_or(0.0), base::numberFor(*p, "y").value_or(0.0)};
    };
    auto imageName = entry.is_object() ? base::stringFor(entry, "imageName") : std::nullopt;
    annotation->image = imageName ? QRNTutorialImageNamed(*imageName) : nullptr;
    annotation->anchorPoint = point("anchorPoint");
    annotation->annotatedViewLabel = entry.is_object() ? base::stringFor(entry, "annotatedView") : std::nullopt;
    annotation->annotatedViewAnchorPoint = point("annotatedViewAnchorPoint");
    auto view = factory ? factory->getObject<QRNTutorialPageAnnotationView>(annotation) : nullptr;
    annotation->annotationView = view ? view : std::make_shared<QRNTutorialPageAnnotationView>(annotation);
    return annotation;
}

std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> QRNTutorialAnnotationsDataSource::annotationsForIssueType(
    std::uint32_t issueType) const {
    const base::Value* entries = base::arrayFor(annotationsData(), std::to_string(issueType));
    if (!entries) return {};
    return annotationsWithData(*entries);
}

std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> QRNTutorialAnnotationsDataSource::annotationsWithData(
    const base::Value& entries) const {
    std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> made;
    if (!entries.is_array()) return made;
    auto parser = annotationParser ? annotationParser : std::make_shared<QRNTutorialPageAnnotationParser>();
    for (const auto& entry : entries) made.push_back(parser->annotationWithData(entry));
    return made;
}

// ---- page controller ----

void QRNTutorialPageViewController::loadView() { setView(QRNTutorialPageView::makeWithLayout(viewLayout)); }

void QRNTutorialPageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (!childViewController) return;
    addChildViewController(childViewController);
    auto childView = childViewController->view();
    childView->setUserInteractionEnabled(false);
    childView->setTransform(gfx::AffineTransform::makeScale(childViewControllerScale, childViewControllerScale));
    if (auto page = tutorialPageView()) {
        page->setCenterViewScale(childViewControllerScale);
        page->setCenterView(childView);
    }
    childViewController->didMoveToParentViewController(this);
}

std::shared_ptr<QRNTutorialPageView> QRNTutorialPageViewController::tutorialPageView() {
    return std::dynamic_pointer_cast<QRNTutorialPageView>(view());
}

void QRNTutorialPageViewController::addAnnotations(
    const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations) {
    auto page = view();
    for (const auto& annotation : annotations)
        if (annotation && annotation->annotationView) page->addSubview(annotation->annotationView);
}

gfx::Point QRNTutorialPageViewController::annotatedViewAnchorPointCoordinates(const ui::View& annotatedView,
                                                                              gfx::Point anchorPoint) const {
    gfx::Size size = annotatedView.frame().size;
    return {std::round(size.width * anchorPoint.x), std::round(size.height * anchorPoint.y)};
}

void QRNTutorialPageViewController::layoutAnnotations(
    const std::vector<std::shared_ptr<QRNTutorialPageAnnotation>>& annotations) {
    auto page = view();
    for (const auto& annotation : annotations) {
        if (!annotation || !annotation->annotationView) continue;
        ui::ViewPtr control = annotation->annotatedViewLabel
                                  ? qrn_viewWithAccessibilityLabel(*page, *annotation->annotatedViewLabel)
                                  : nullptr;
        gfx::Point pin = page->bounds().origin;
        if (control && control != page) {
            gfx::Point own = annotatedViewAnchorPointCoordinates(*control, annotation->annotatedViewAnchorPoint);
            gfx::Point origin = control->bounds().origin;
            pin = control->convertPointToView({origin.x + own.x, origin.y + own.y}, page.get());
        }
        annotation->annotationView->setCenter(pin);
        moveOutboundingAnnotationView(*annotation->annotationView);
    }
}

void QRNTutorialPageViewController::moveOutboundingAnnotationView(ui::View& annotationView) {
    gfx::Rect page = view()->bounds();
    gfx::Rect a = annotationView.frame();
    auto clampAxis = [](double origin, double length, double start, double room) {
        if (origin + length > start + room) origin = start + room - length;
        if (origin < start) origin = start;
        return origin;
    };
    gfx::Rect moved = a;
    moved.origin.x = clampAxis(a.origin.x, a.size.width, page.origin.x, page.size.width);
    moved.origin.y = clampAxis(a.origin.y, a.size.height, page.origin.y, page.size.height);
    if (moved.origin.x != a.origin.x || moved.origin.y != a.origin.y) annotationView.setFrame(moved);
}

}  // namespace qrn
