#include "Norvella/Utility/QRNConsoleLog.h"

#include "Platform/Foundation/Environment.h"

#include <cstdio>

namespace qrn {

bool QRNConsoleLogEnabled() {
    // Read on any thread while the debug switch may set it on the main thread: through the lock.
    return !base::environmentVariableIs("QRN_DEBUG", "NO");
}

void QRNConsoleLog(std::string_view prefix, std::string_view text) {
    if (prefix.empty() || !QRNConsoleLogEnabled()) return;
    std::string line;
    line.reserve(prefix.size() + text.size() + 1);
    line.append(prefix).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace qrn
