#pragma once
// One section of the quick-login list: its title, the first character (a UTF-16 unit) of the names
// in it, and its number of rows.

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qrn {

class QRNSectionDesc : public base::Object {
public:
    // The title; none for the single section of a short list.
    std::optional<std::string> sectionName;
    std::uint64_t count = 0;

    char16_t sectionChar() const { return sectionChar_; }
    // A new character also becomes the title; the same one again changes nothing.
    void setSectionChar(char16_t unit);

private:
    char16_t sectionChar_ = 0;
};

}  // namespace qrn
