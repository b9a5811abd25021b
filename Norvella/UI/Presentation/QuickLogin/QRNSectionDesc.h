#pragma once
// One section of the quick-login list: the shared title and character, and its number of rows.

#include "Platform/Components/SectionDesc/SectionDesc.h"

#include <cstdint>

namespace qrn {

class QRNSectionDesc : public sectiondesc::SectionDesc {
public:
    std::uint64_t count = 0;
};

}  // namespace qrn
