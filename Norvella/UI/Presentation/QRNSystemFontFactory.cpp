/*
 * Passes name and size straight to the platform's lookup by name.
 */
#include "Norvella/UI/Presentation/QRNSystemFontFactory.h"

namespace qrn {

gfx::FontPtr QRNSystemFontFactory::fontWithName(const std::string& name, double size) const {
    return gfx::Font::named(name, size);
}

}  // namespace qrn
