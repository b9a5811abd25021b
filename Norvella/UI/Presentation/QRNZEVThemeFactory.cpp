/*
 * Yields null when the edition is off or no object factory has been injected, so callers must
 * check the result.
 */
#include "Norvella/UI/Presentation/QRNZEVThemeFactory.h"

#include "Norvella/UI/Presentation/QRNZEVTheme.h"

namespace qrn {

std::shared_ptr<base::Object> QRNZEVThemeFactory::createThemeForSettings(const QRNPrivateSetting& settings) {
    if (!settings.ZEVEnabled() || !factory) return nullptr;
    return factory->getObject<QRNZEVTheme>();
}

}  // namespace qrn
