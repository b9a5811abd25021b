/*
 * Asks the superview for layout after an image change, because the thumbnail's size follows the
 * image's aspect.
 */
#include "Norvella/UI/Reporting/GiveFeedback/QRNIncludedScreenShotImageView.h"

namespace qrn {

void QRNIncludedScreenShotImageView::setImage(gfx::ImagePtr image) {
    ui::ImageView::setImage(std::move(image));
    if (auto row = superview()) row->setNeedsLayout();
}

}  // namespace qrn
