#pragma once
// One section of the users list: the shared title and character, and its number of rows.

#include "Platform/Components/SectionDesc/SectionDesc.h"

#include <cstdint>

namespace qly {

class QLYSectionDesc : public sectiondesc::SectionDesc {
public:
    std::int32_t count = 0;
};

}  // namespace qly
