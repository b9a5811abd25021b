/*
 * Finds a font by name, first passing the theme's encoded file to the loader when the name is not
 * yet recorded.
 */
#include "Norvella/UI/Presentation/QRNCustomFontFactory.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Value.h"

#include <algorithm>

namespace qrn {

bool QRNFontNameList::containsObject(const std::string& name) const {
    base::assertMainThread();
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

gfx::FontPtr QRNCustomFontFactory::customFontWithName(const std::string& name, double size) {
    base::assertMainThread();
    // A missing list counts as "not recorded", so the import is then tried on every call.
    if (!(loadedFonts && loadedFonts->containsObject(name))) {
        auto theme = QRNThemeManager::currentTheme();
        auto table = theme ? theme->customFontForName() : std::nullopt;
        if (table && table->is_object() && customFontLoader) {
            if (auto text = base::stringFor(*table, name)) customFontLoader->importEncodedFont(text);
        }
    }
    // Asked even when nothing was imported, so an installed font is found too.
    auto font = systemFontFactory ? systemFontFactory->fontWithName(name, size) : nullptr;
    // Only success is recorded: a name that gave no font is tried again next time. The second
    // check keeps duplicates out.
    if (font && loadedFonts && !loadedFonts->containsObject(name)) loadedFonts->addObject(name);
    return font;
}

}  // namespace qrn
