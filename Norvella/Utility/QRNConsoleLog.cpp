#include "Norvella/Utility/QRNConsoleLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qrn {

bool QRNConsoleLogEnabled() {
    const char* value = std::getenv("QRN_DEBUG");
    return !value || std::strcmp(value, "NO") != 0;
}

void QRNConsoleLog(std::string_view prefix, std::string_view text) {
    if (prefix.empty() || !QRNConsoleLogEnabled()) return;
    std::string line;
    line.reserve(prefix.size() + text.size() + 1);
    line.append(prefix).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace qrn
