/*
 * Chooses one of two arrangement methods from the shape of the view's bounds, afresh on each
 * layout pass. configureView has to come first: before it, and after the view is gone, a pass does
 * nothing.
 */
#include "Norvella/UI/Presentation/QRNViewLayout.h"

#include "Norvella/Utility/Categories/NSException+QRNAdditions.h"

namespace qrn {

void QRNViewLayout::configureView(ui::View& view) { view_ = view.weakAs<ui::View>(); }

void QRNViewLayout::layoutSubviews() {
    // Held for the whole pass, so the view can't be freed while its subviews are being placed.
    auto shown = view();
    if (!shown) return;
    auto bounds = shown->bounds();
    if (bounds.size.width > bounds.size.height)
        layoutSubviewsHorizontally();
    else
        layoutSubviewsVertically();
}

void QRNViewLayout::layoutSubviewsVertically() { throw qrn_NotImplementedException(); }

void QRNViewLayout::layoutSubviewsHorizontally() { throw qrn_NotImplementedException(); }

}  // namespace qrn
