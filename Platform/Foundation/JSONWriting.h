#pragma once
// Pieces of compact JSON appended straight to a buffer, byte for byte as a Value's compact dump
// writes them (UTF-8 kept, control characters escaped, each ill-formed UTF-8 sequence replaced by
// U+FFFD), for records too frequent to build as a tree first. A number that is not finite answers
// false and leaves `out` as it was; a string always answers true.

#include <string>
#include <string_view>

namespace base {

bool appendJSONString(std::string& out, std::string_view text);
bool appendJSONNumber(std::string& out, double number);

}  // namespace base
