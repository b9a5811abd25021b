/*
 * Gives the view to both arrangements up front, then sends each layout pass to the one that fits,
 * portrait for vertical and landscape for horizontal; a missing arrangement is skipped.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNOrientationAwareLayout.h"

namespace qrn {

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

}  // namespace qrn
