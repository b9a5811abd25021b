/*
 * Holds the style shared by the window animations, built once on first use.
 */
#include "Quillory/PreProduction/Windows/QLYWindowAnimation.h"

namespace qly {

const overlay::WindowAnimationStyle& QLYWindowAnimationStyle() {
    static const overlay::WindowAnimationStyle style{QLYShowAnimationKey, QLYHideAnimationKey, 0.3, 0.5};
    return style;
}

}  // namespace qly
