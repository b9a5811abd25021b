/*
 * Forwards the SDK's current theme to the overlay components' CurrentTheme slot for
 * QRNThemeProtocol, keeping no copy or state here.
 */
#include "Norvella/UI/Presentation/QRNThemeManager.h"

#include "Platform/Components/OverlayWindow/CurrentTheme.h"

namespace qrn {

void QRNThemeManager::setCurrentTheme(std::shared_ptr<QRNThemeProtocol> theme) {
    overlay::CurrentTheme<QRNThemeProtocol>::set(std::move(theme));
}

std::shared_ptr<QRNThemeProtocol> QRNThemeManager::currentTheme() {
    return overlay::CurrentTheme<QRNThemeProtocol>::get();
}

}  // namespace qrn
