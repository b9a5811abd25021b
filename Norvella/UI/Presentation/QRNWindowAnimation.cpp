/*
 * Builds, on first use, the one style the window animations share, so their keys and durations
 * stay the same.
 */
#include "Norvella/UI/Presentation/QRNWindowAnimation.h"

namespace qrn {

const overlay::WindowAnimationStyle& QRNWindowAnimationStyle() {
    static const overlay::WindowAnimationStyle style{QRNShowAnimationKey, QRNHideAnimationKey, 0.3, 0.3};
    return style;
}

}  // namespace qrn
