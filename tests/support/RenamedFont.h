#pragma once
// Font files for tests that register fonts: a copy of an installed free font whose names are
// replaced by names no installed font has. Nothing is written to disk.

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The bytes of the font file at `path` with each (from, to) name replaced, in its plain and its
// UTF-16 spellings. Each `to` must be as long as its `from`, so the name table's offsets stay
// right. Empty when the file cannot be read.
std::string renamedFont(const std::string& path, const std::vector<std::pair<std::string, std::string>>& names);

}  // namespace testsupport
