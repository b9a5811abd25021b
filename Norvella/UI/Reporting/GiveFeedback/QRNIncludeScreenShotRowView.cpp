/*
 * Builds the row's subviews and lays them out from the top down, each frame derived from those
 * already set. The switch places the title and the line, the line's bottom edge decides the
 * thumbnail's height, and the thumbnail's right edge decides the description's width. The
 * calculate methods read these live frames, so their results hold only once the earlier steps of
 * layoutSubviews have run. sizeThatFits adds up the same distances without laying anything out.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludeScreenShotRowView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackRowText.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludedScreenShotImageView.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Switch.h"

#include <cmath>

namespace qrn {

std::shared_ptr<QRNIncludeScreenShotRowView> QRNIncludeScreenShotRowView::make() {
    auto row = std::make_shared<QRNIncludeScreenShotRowView>(Private{});
    // Set before the labels are made, as they are handed the row's background colour.
    row->setBackgroundColor(norvella_lightSteel());
    auto theme = QRNThemeManager::currentTheme();

    row->imageView_ = std::make_shared<QRNIncludedScreenShotImageView>();
    qrn_configureAccessibilityLabel(*row->imageView_, QRNLocalizedString("Included Screenshot View"),
                                    QRNLocalizedString("Tap here to show it on full screen."));
    row->imageView_->setIsAccessibilityElement(true);
    // There may be no current theme; the thumbnail and the switch then go without its styling.
    if (theme) theme->themeScreenShotThumbnailView(*row->imageView_);
    row->addSubview(row->imageView_);

    row->titleLabel_ = qrnFeedbackRowLabel("Include screenshot", qrnFeedbackFont(true, 16), norvella_paleBlack(),
                                           row->backgroundColor());
    row->addSubview(row->titleLabel_);
    row->horizontalSeparatorView_ = QRNViewFactory::horizontalSeparator();
    row->addSubview(row->horizontalSeparatorView_);
    row->descriptionLabel_ = qrnFeedbackRowLabel("Send screenshot of the last page that you were on.",
                                                 qrnFeedbackFont(false, 14), norvella_steel(), row->backgroundColor());
    row->addSubview(row->descriptionLabel_);

    row->switch_ = std::make_shared<ui::Switch>();
    row->switch_->setAccessibilityLabel(QRNLocalizedString("Include or exclude screenshot"));
    if (theme) row->switch_->setOnTintColor(theme->feedbackMainColor());
    // Gives the switch its size now, because sizeThatFits and calculateTitleSize read it and
    // layoutSubviews only moves the switch.
    row->switch_->sizeToFit();
    row->addSubview(row->switch_);
    return row;
}

gfx::Size QRNIncludeScreenShotRowView::calculateTitleSize() const {
    // What the switch and the side insets leave: a row 320 wide with a switch of 51 gives the
    // title 320 - 36 - 51 = 233.
    const double width = qrn_width(*this) - edgeInsets_.right - edgeInsets_.left - qrn_width(*switch_);
    return qrnFeedbackTextSize(*titleLabel_, {width, QRNFeedbackUnboundedHeight});
}

gfx::Size QRNIncludeScreenShotRowView::calculateScreenshotSize() const {
    const auto& image = imageView_->image();
    const gfx::Size size = image ? image->size() : gfx::Size{};
    // Covers a missing image as well as an empty one, and keeps the aspect divisions below from
    // dividing by zero. The description then starts two left insets in, at 36.
    if (size.width == 0 || size.height == 0) return {};
    const double aspect = size.width / size.height;
    // The space under the line less an inset above and below the thumbnail, so the line must
    // already be in place.
    const double height = qrn_height(*this) - qrn_bottomEdge(*horizontalSeparatorView_) - 2 * edgeInsets_.bottom;
    const float maximal =
        std::round(static_cast<float>((qrn_width(*this) - edgeInsets_.left - edgeInsets_.right) * 0.5));
    const float width = std::round(static_cast<float>(aspect * height));
    // Too wide an image is limited by width and its height recomputed to keep the aspect. In a row
    // 320 wide the limit is 142: at height 73, a 320 by 480 image gives 49 by 73, while one of
    // aspect 2 would need 146 and becomes 142 by 71.
    if (width > maximal) return {maximal, std::round(static_cast<float>(maximal / aspect))};
    return {width, height};
}

gfx::Size QRNIncludeScreenShotRowView::calculateDescriptionSize() const {
    // The second left inset is the gap between thumbnail and text. With the thumbnail's right edge
    // at 67 in a row 320 wide, the text gets 217 and runs from 85 to 302, the right inset's edge.
    const double width = qrn_width(*this) - qrn_rightEdge(*imageView_) - edgeInsets_.left - edgeInsets_.right;
    return qrnFeedbackTextSize(*descriptionLabel_, {width, QRNFeedbackUnboundedHeight});
}

void QRNIncludeScreenShotRowView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = qrn_width(*this);
    auto& toggle = *switch_;
    qrn_setOrigin(toggle, {width - edgeInsets_.right - qrn_width(toggle), edgeInsets_.top});

    qrn_setSize(*titleLabel_, calculateTitleSize());
    qrn_setX(*titleLabel_, edgeInsets_.left);
    qrn_centerVerticallyWithView(*titleLabel_, toggle);

    auto& line = *horizontalSeparatorView_;
    qrn_setSize(line, {width, qrn_height(line)});
    // The switch's y is added again to leave the same gap below it as above: a switch 31 high at
    // 13 ends at 44, and the line goes to 57.
    qrn_setOrigin(line, {0, qrn_bottomEdge(toggle) + qrn_y(toggle)});

    qrn_setSize(*imageView_, calculateScreenshotSize());
    qrn_setOrigin(*imageView_, {edgeInsets_.left, qrn_bottomEdge(line) + edgeInsets_.bottom});

    // Comes after the thumbnail is sized and placed, since the width is measured from its right
    // edge.
    qrn_setSize(*descriptionLabel_, calculateDescriptionSize());
    qrn_setX(*descriptionLabel_, qrn_rightEdge(*imageView_) + edgeInsets_.left);
    qrn_centerVerticallyWithView(*descriptionLabel_, *imageView_);
}

gfx::Size QRNIncludeScreenShotRowView::sizeThatFits(gfx::Size size) const {
    const auto& in = edgeInsets_;
    // The 73 is the height left for the thumbnail when the row gets exactly this size. With a
    // switch of 31 and a line of 0.5 the sum is 166.5; calculateScreenshotSize then finds 166.5 -
    // 57.5 - 36 = 73.
    return {size.width, in.top + qrn_height(*switch_) + in.top + qrn_height(*horizontalSeparatorView_) + in.bottom +
                            73.0 + in.bottom};
}

}  // namespace qrn
