#pragma once
// A session log read while it is open: the file ends in the zeros its mapping keeps for the next
// records (cut when it closes), which are no part of the log. JSON text never holds a zero byte.

#include <string>

namespace testsupport {

inline std::string withoutUnusedLogTail(std::string bytes) {
    size_t end = bytes.find_last_not_of('\0');
    bytes.resize(end == std::string::npos ? 0 : end + 1);
    return bytes;
}

}  // namespace testsupport
