/*
 * Builds the title and the stars and arranges them in one of two ways, chosen by style_. The style
 * drives both layoutSubviews and sizeThatFits, so a caller must set it before measuring, or the
 * size belongs to the other arrangement. setStyle only marks the row for layout; the frames change
 * when layoutSubviews next runs.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingRowView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackRowText.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNRatingView.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/UIKit/Label.h"

#include <algorithm>
#include <cmath>

namespace qrn {

std::shared_ptr<QRNRatingRowView> QRNRatingRowView::make() {
    auto row = std::make_shared<QRNRatingRowView>(Private{});
    row->setBackgroundColor(norvella_lightSteel());
    row->titleLabel_ =
        qrnFeedbackRowLabel("Rate this App", qrnFeedbackFont(true, 16), norvella_paleBlack(), row->backgroundColor());
    row->titleLabel_->sizeToFit();
    row->addSubview(row->titleLabel_);
    row->ratingView_ = QRNRatingView::make(5);
    row->ratingView_->setAccessibilityLabel(QRNLocalizedString("Rate App View"));
    row->ratingView_->setBackgroundColor(row->backgroundColor());
    row->ratingView_->setRatedImage(qrn_imageNamed("selectedStarImage"));
    row->ratingView_->setUnRatedImage(qrn_imageNamed("starImage"));
    // Comes after the rated image is set, because the stars' fitting size is computed from that
    // image. sizeThatFits reads the resulting width in style 0, possibly before any layout.
    row->ratingView_->sizeToFit();
    row->addSubview(row->ratingView_);
    return row;
}

void QRNRatingRowView::setStyle(int style) {
    // Layout code sets the style on each pass, so an unchanged value must not ask for yet another
    // layout.
    if (style == style_) return;
    style_ = style;
    setNeedsLayout();
}

void QRNRatingRowView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (style_ == 0)
        layoutSubviewsHorizontally();
    else
        layoutSubviewsVertically();
}

void QRNRatingRowView::layoutSubviewsHorizontally() {
    const gfx::Size size = bounds().size;
    auto& rating = *ratingView_;
    // The stars are sized first and keep their full width; the title gets the rest. Stars 166 wide
    // in a row of 320 leave it 320 - 166 - 36 = 118.
    qrn_setSize(rating, rating.sizeThatFits(size));
    qrn_setX(rating, size.width - edgeInsets_.right - qrn_width(rating));
    qrn_centerVerticallyInParent(rating);
    const double available = size.width - qrn_width(rating) - edgeInsets_.right - edgeInsets_.left;
    qrn_setSize(*titleLabel_, qrnFeedbackTextSize(*titleLabel_, {available, QRNFeedbackUnboundedHeight}));
    qrn_centerVerticallyInParent(*titleLabel_);
    qrn_setX(*titleLabel_, edgeInsets_.left);
}

void QRNRatingRowView::layoutSubviewsVertically() {
    const gfx::Size size = bounds().size;
    qrn_setSize(*titleLabel_, qrnFeedbackTextSize(*titleLabel_, size));
    qrn_centerHorizontallyInParent(*titleLabel_);
    qrn_setY(*titleLabel_, edgeInsets_.top);
    auto& rating = *ratingView_;
    qrn_setSize(rating, rating.sizeThatFits(size));
    // The stars sit directly under the title with no gap, which is why the height in sizeThatFits
    // is just both heights plus the top and bottom insets.
    qrn_setY(rating, qrn_bottomEdge(*titleLabel_));
    qrn_centerHorizontallyInParent(rating);
}

gfx::Size QRNRatingRowView::sizeThatFits(gfx::Size size) const {
    const auto& in = edgeInsets_;
    if (style_ != 0) {
        const gfx::Size title = titleLabel_->sizeThatFits(size);
        const gfx::Size rating = ratingView_->sizeThatFits(size);
        // The wider of the two sets the width and the heights add up, both cut to whole points:
        // 120.6 becomes 120.
        return {std::trunc(std::max(title.width, rating.width) + in.left + in.right),
                std::trunc(rating.height + title.height + in.top + in.bottom)};
    }
    // Uses the stars' current width, not the fitting one computed below. The title is measured 30
    // points narrower than layoutSubviewsHorizontally makes it: 88 rather than 118 in a row of 320
    // with stars 166 wide.
    const double width = std::trunc(size.width - qrn_width(*ratingView_) - in.left - in.right - 30.0);
    const gfx::Size title = qrnFeedbackTextSize(*titleLabel_, {width, QRNFeedbackUnboundedHeight});
    const gfx::Size rating = ratingView_->sizeThatFits(size);
    // Side by side, the widths add up and the taller of the two sets the height.
    return {rating.width + title.width + in.left + in.right,
            std::max(title.height, rating.height) + in.top + in.bottom};
}

}  // namespace qrn
