#pragma once
// One section of a list of people sorted by name: its title and the first character (a UTF-16
// unit) of the names in it. Each edition's section adds its own row count.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace sectiondesc {

class SectionDesc : public base::Object {
public:
    // The title; none gives a section without header.
    std::optional<std::string> sectionName;

    char16_t sectionChar() const { return sectionChar_; }
    // A new character also becomes the title; the same one again changes nothing.
    void setSectionChar(char16_t unit);

private:
    char16_t sectionChar_ = 0;
};

}  // namespace sectiondesc
