/*
 * Makes a new section character the title too, leaving a separately set title alone until the
 * character changes.
 */
#include "Platform/Components/SectionDesc/SectionDesc.h"

#include "Platform/Foundation/Text.h"

namespace sectiondesc {

void SectionDesc::setSectionChar(char16_t unit) {
    if (unit == sectionChar_) return;
    sectionChar_ = unit;
    sectionName = base::fromUTF16(std::u16string_view(&unit, 1));
}

}  // namespace sectiondesc
