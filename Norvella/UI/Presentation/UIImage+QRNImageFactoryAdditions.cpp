/*
 * Looks up an image by name through the default injector's QRNImageFactory, using the theme
 * current at the call; null without an injector or factory.
 */
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"

#include "Norvella/UI/Presentation/QRNImageFactory.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Platform/Components/Injection/Injector.h"

namespace qrn {

gfx::ImagePtr qrn_imageNamed(const std::string& name) {
    auto injector = di::defaultInjector();
    auto factory = injector ? injector->getObject<QRNImageFactory>() : nullptr;
    return factory ? factory->imageNamed(name, QRNThemeManager::currentTheme()) : nullptr;
}

}  // namespace qrn
