/*
 * Derives a section's title from its character; setting the same character again leaves the title
 * as it is.
 */
#include "Norvella/UI/Presentation/QuickLogin/QRNSectionDesc.h"

#include "Platform/Foundation/Text.h"

namespace qrn {

void QRNSectionDesc::setSectionChar(char16_t unit) {
    if (unit == sectionChar_) return;
    sectionChar_ = unit;
    sectionName = base::fromUTF16(std::u16string_view(&unit, 1));
}

}  // namespace qrn
