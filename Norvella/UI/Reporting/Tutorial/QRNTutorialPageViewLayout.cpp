/*
 * Places a tutorial page's caption, miniature and frame picture, with one layout for upright pages
 * and one for sideways ones. A pass sizes the caption, scales the miniature into a room derived
 * from the page, and then fits the frame picture around the miniature's resulting frame. The
 * subclasses choose the caption's place and the room, while scaling and framing are shared. The
 * page view is held weakly, and a pass does nothing once it is gone.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageViewLayout.h"

#include "Norvella/UI/Presentation/PasscodeLogin/QRNPasscodeLoginView.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <algorithm>
#include <cmath>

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

// The decoration insets are the frame picture's borders in its own points: top 98, left 27, bottom
// 95, right 24. They must match the picture in use, since its screen area is taken as its size
// less these.
QRNTutorialPageViewBaseLayout::QRNTutorialPageViewBaseLayout()
    : decorationViewInsets{98, 27, 95, 24},
      pageDotsHeight(QRNTutorialSubviewsLayout::PageControlSize.height +
                     QRNTutorialSubviewsLayout::PageControlBottomMargin) {}

void QRNTutorialPageViewBaseLayout::configureView(ui::View& view) {
    auto page = std::dynamic_pointer_cast<QRNTutorialPageView>(view.shared_from_this());
    if (page) tutorialView_ = page;
}

void QRNTutorialPageViewBaseLayout::layoutSubviews() {
    // The order matters: the portrait layout reads the caption's frame to find its room, and the
    // frame picture is sized from the miniature's frame.
    layoutTitleLabel();
    layoutCenterView();
    layoutDecorationView();
}

// The caller makes sure that the page view and its centre view exist; neither is checked here.
// With the default borders a 371 x 833 picture has a 320 x 640 screen, so a box 320 wide becomes
// 320 x 640 and the whole picture stays 371 x 833. In a room of 300 x 416.5 at (10, 100) the scale
// is the least of, say, 0.7, 300 / 371 and 416.5 / 833, which is 0.5.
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
    // The box keeps its unscaled size and only the transform shrinks it, so the embedded screen is
    // laid out as at full size.
    qrn_setSize(center, box);
    center.setTransform(gfx::AffineTransform::makeScale(scale, scale));
    // Centres the shrunken picture in the room, then steps in by its border. In the example left
    // is 10 + 57.25 + 13.5 = 80.75, rounded to 81, which puts the centre at 81 + 80 = 161; top is
    // 149 and its centre 309.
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
    // The frame, unlike the bounds, includes the transform: a 320 wide box at scale 0.5 gives 160
    // / 320 = 0.5.
    return centerView.frame().size.width / screenWidth;
}

gfx::Size QRNTutorialPageViewBaseLayout::scaleSizeOfDecorationImageSize(gfx::Size size, double ratio) const {
    return {tutorialPageRound(size.width * ratio), tutorialPageRound(size.height * ratio)};
}

// The scaled border is rounded by itself before it is taken off. For ratio 0.5, centre (161, 309)
// and a visible 160 x 320, the origin is (161 - 80 - 14, 309 - 160 - 49) = (67, 100).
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
    // A caption that reaches down to the dots leaves a negative height, which fitCenterViewInRoom
    // turns into scale 0.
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
    // Sized before it is centred, as centring depends on the width. On a 320 wide page the side
    // insets are 16 each, so the text wraps within 288.
    qrn_setSize(title, titleSizeWithin({std::max(0.0, size.width - insets.left - insets.right), size.height}));
    qrn_setY(title, insets.top);
    qrn_centerHorizontallyInParent(title);
}

QRNTutorialPageViewLandscapeLayout::QRNTutorialPageViewLandscapeLayout() { titleRelativeInsets = {0, 0, 0, 0.05}; }

// Width and height trade places: a 600 x 320 page gives a 320 x 600 box, fitted into a column 300
// wide that starts 10 from the left.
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
    // What remains beside a column as wide as the page is high: 600 - 320 - 30 = 250 on a 600 x
    // 320 page. A page that is not wide enough gives 0, not a negative width.
    double room = std::max(0.0, size.width - size.height - insets.left - insets.right);
    gfx::Size titleSize = titleSizeWithin({room, size.height});
    qrn_setSize(title, titleSize);
    qrn_setX(title, size.width - insets.right - titleSize.width);
    qrn_centerVerticallyInParent(title);
}

// Needs factory to be set beforehand; a layout it does not supply is made directly, so both exist
// afterwards.
void QRNTutorialPageViewLayout::awakeFromInjection() {
    auto portrait = factory ? factory->getObject<QRNTutorialPageViewPortraitLayout>() : nullptr;
    auto landscape = factory ? factory->getObject<QRNTutorialPageViewLandscapeLayout>() : nullptr;
    portraitLayout = portrait ? portrait : std::make_shared<QRNTutorialPageViewPortraitLayout>();
    landscapeLayout = landscape ? landscape : std::make_shared<QRNTutorialPageViewLandscapeLayout>();
}

}  // namespace qrn
