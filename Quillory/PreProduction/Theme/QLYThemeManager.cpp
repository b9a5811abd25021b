/*
 * Forwards both calls to the overlay component's holder for this theme type, so the manager keeps
 * no state of its own.
 */
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"

#include "Platform/Components/OverlayWindow/CurrentTheme.h"

namespace qly {

void QLYThemeManager::setCurrentTheme(std::shared_ptr<QLYThemeProtocol> theme) {
    overlay::CurrentTheme<QLYThemeProtocol>::set(std::move(theme));
}

std::shared_ptr<QLYThemeProtocol> QLYThemeManager::currentTheme() {
    return overlay::CurrentTheme<QLYThemeProtocol>::get();
}

}  // namespace qly
