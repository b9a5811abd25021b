/*
 * Checks the version before the call, so on older systems the image is simply dropped.
 */
#include "Norvella/Utility/Categories/UINavigationBar+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities.h"

namespace qrn {

void qrn_setShadowImage(ui::NavigationBar& bar, gfx::ImagePtr image) {
    if (QRNUtilities::systemVersion() >= 60000) bar.setShadowImage(std::move(image));
}

}  // namespace qrn
