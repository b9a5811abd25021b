#pragma once
// Pieces of compact JSON appended straight to a buffer, byte for byte as a Value's compact dump
// writes them (UTF-8 kept, control characters escaped), for records too frequent to build as a
// tree first. A string that is not valid UTF-8 and a number that is not finite answer false and
// leave `out` as it was.

#include <string>
#include <string_view>

namespace base {

bool appendJSONString(std::string& out, std::string_view text);
bool appendJSONNumber(std::string& out, double number);

}  // namespace base
