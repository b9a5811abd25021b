/*
 * Works out sizes and positions for the shake page from its view's bounds, the labels' text sizes
 * and the pictures' proportions. Each arrangement sizes the square container first, because the
 * phone, the shadow and the motion marks are all derived from it. The view is known from
 * configureView on and held weakly; without it the steps return early. A picture that is not set
 * gives an empty size instead of a division by zero.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageLayout.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageView.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
// The value is narrowed to float before rounding, so one a hair below a half can go up:
// 2.4999999999 becomes 2.5 and then 3.
double shakePageRound(double value) { return static_cast<double>(std::round(static_cast<float>(value))); }
}  // namespace

void QRNTutorialShakePageBaseLayout::configureView(ui::View& view) {
    // The view must already be owned by a shared pointer here. A view of another type leaves the
    // earlier one in place.
    if (auto page = std::dynamic_pointer_cast<QRNTutorialShakePageView>(view.shared_from_this()))
        shakeTutorialView_ = page;
}

gfx::Size QRNTutorialShakePageBaseLayout::calculateDeviceImageSizeForContainerSize(gfx::Size containerSize) const {
    auto view = shakeTutorialView();
    auto image = view ? view->deviceImageView->image() : nullptr;
    gfx::Size size = image ? image->size() : gfx::Size{};
    if (size.height <= 0) return {};
    // The inset is the share of the height left free. With 0.3 and a container 200 high, the phone
    // is 140 high, and a 200 by 400 picture makes it 70 wide.
    double height = shakePageRound((1 - deviceImageRelativeInset) * containerSize.height);
    return {shakePageRound(size.width / size.height * height), height};
}

void QRNTutorialShakePageBaseLayout::layoutDeviceImageView() {
    auto view = shakeTutorialView();
    if (!view) return;
    gfx::Size container = qrn_size(*view->deviceImageContainerView);
    qrn_setSize(*view->deviceImageView, calculateDeviceImageSizeForContainerSize(container));
    // Placing by the centre holds while the phone is rotated by the shake animation; a rotated
    // view's frame is only the box around it.
    view->deviceImageView->setCenter({container.width / 2, container.height / 2});
}

gfx::Size QRNTutorialShakePageBaseLayout::calculateShadowSize() const {
    auto view = shakeTutorialView();
    auto image = view ? view->deviceShadowImageView->image() : nullptr;
    gfx::Size size = image ? image->size() : gfx::Size{};
    if (size.width <= 0) return {};
    // Here the width leads and the height follows: a container 200 wide and the ratio 0.6 give
    // 120, and a 300 by 30 picture is then 12 high.
    double width = shakePageRound(qrn_width(*view->deviceImageContainerView) * deviceShadowWidthRatio);
    return {width, shakePageRound(size.height / size.width * width)};
}

void QRNTutorialShakePageBaseLayout::layoutDeviceImageDecorationViews() {
    auto view = shakeTutorialView();
    if (!view) return;
    auto& container = *view->deviceImageContainerView;
    // The container itself is never transformed, so its frame is its box.
    view->annotationsImageView->setFrame(container.frame());
    gfx::Size shadow = calculateShadowSize();
    qrn_setSize(*view->deviceShadowImageView, shadow);
    // The shadow begins at the container's bottom edge and so lies outside it, which works because
    // setupImages turns clipping off. For widths 200 and 120, x is 40.
    qrn_setOrigin(*view->deviceShadowImageView,
                  {shakePageRound((qrn_width(container) - shadow.width) / 2), qrn_height(container)});
}

void QRNTutorialShakePagePortraitLayout::layoutSubviews() {
    auto view = shakeTutorialView();
    if (!view) return;
    double W = view->bounds().size.width, H = view->bounds().size.height;
    // T is the space above the captions and phone, B the space below them and S each gap between
    // them. For a height of 600 they are 90, 60 and 48, and the container's side D is 180.
    double T = shakePageRound(0.15 * H), B = shakePageRound(0.10 * H), S = shakePageRound(0.08 * H);
    double D = shakePageRound(H * deviceImageHeightRatio);
    // The labels share what the fixed parts leave, 600 - 426 = 174 in that example. The top label
    // takes its height first; if that is 60, the bottom one gets at most 114, so the stack keeps
    // within the view.
    double room = std::max(0.0, H - (B + (T + (S + S + D))));
    gfx::Size top = qrn_textSizeConstrainedToSize(*view->topLabel, {W, room});
    top.height = std::min(top.height, room);
    double left = std::max(0.0, room - top.height);
    gfx::Size bottom = qrn_textSizeConstrainedToSize(*view->bottomLabel, {W, left});
    bottom.height = std::min(bottom.height, left);
    qrn_setSize(*view->topLabel, top);
    qrn_setSize(*view->deviceImageContainerView, {D, D});
    qrn_setSize(*view->bottomLabel, bottom);
    for (const ui::ViewPtr& v :
         {ui::ViewPtr(view->topLabel), view->deviceImageContainerView, ui::ViewPtr(view->bottomLabel)})
        qrn_centerHorizontallyInParent(*v);
    qrn_linearVerticalLayoutForViews(*view, {view->topLabel, view->deviceImageContainerView, view->bottomLabel}, T, S);
    layoutDeviceImageView();
    layoutDeviceImageDecorationViews();
}

void QRNTutorialShakePageLandscapeLayout::layoutSubviews() {
    layoutLabels();
    layoutDeviceImageViewContainer();
    layoutDeviceImageView();
    layoutDeviceImageDecorationViews();
}

void QRNTutorialShakePageLandscapeLayout::layoutLabels() {
    auto view = shakeTutorialView();
    if (!view) return;
    double W = view->bounds().size.width, H = view->bounds().size.height;
    double M = shakePageRound(0.5 * W);
    gfx::Size top = qrn_textSizeConstrainedToSize(*view->topLabel, {M, H});
    gfx::Size bottom = qrn_textSizeConstrainedToSize(*view->bottomLabel, {M, H});
    qrn_setSize(*view->topLabel, top);
    qrn_setSize(*view->bottomLabel, bottom);
    // Both labels are centred as one group in the left half. For a view 400 high with labels of 60
    // and 80 and a spacing of 40, the group is 180, so the top one starts at 110 and the bottom
    // one at 210.
    double group = top.height + topBottomLabelSpacing + bottom.height;
    double y = shakePageRound((H - group) / 2);
    qrn_setOrigin(*view->topLabel, {shakePageRound((M - top.width) / 2), y});
    qrn_setOrigin(*view->bottomLabel, {shakePageRound((M - bottom.width) / 2), y + top.height + topBottomLabelSpacing});
}

void QRNTutorialShakePageLandscapeLayout::layoutDeviceImageViewContainer() {
    auto view = shakeTutorialView();
    if (!view) return;
    double W = view->bounds().size.width, H = view->bounds().size.height;
    double D = shakePageRound(H * deviceImageHeightRatio);
    auto& container = *view->deviceImageContainerView;
    qrn_setSize(container, {D, D});
    // Centres the container in the right half, measured from the right edge. An 800 by 400 view
    // with the ratio 0.6 gives a side of 240 and a gap of 80, so x is 480 and y is 80.
    qrn_setOrigin(container, {W - std::floor((0.5 * W - D) / 2) - D, shakePageRound((H - D) / 2)});
}

// An arrangement the factory does not give is made here, so both are set afterwards. This has to
// run before the first layout pass.
void QRNTutorialShakePageLayout::awakeFromInjection() {
    auto portrait = factory ? factory->getObject<QRNTutorialShakePagePortraitLayout>() : nullptr;
    auto landscape = factory ? factory->getObject<QRNTutorialShakePageLandscapeLayout>() : nullptr;
    portraitLayout = portrait ? portrait : std::make_shared<QRNTutorialShakePagePortraitLayout>();
    landscapeLayout = landscape ? landscape : std::make_shared<QRNTutorialShakePageLandscapeLayout>();
}

}  // namespace qrn
