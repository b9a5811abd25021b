#include "Norvella/Utility/QRNConsoleLog.h"

#include "Platform/Foundation/Environment.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace qrn {

bool QRNConsoleLogEnabled() {
    // Asked on every record from any thread: the answer is kept (with the environment's change
    // count when it was read, times two) until the environment changes, so that threads logging
    // at once do not queue on the environment's lock.
    static std::atomic<std::uint64_t> kept{~std::uint64_t{0}};
    const std::uint64_t changes = base::environmentChanges();
    std::uint64_t answer = kept.load(std::memory_order_acquire);
    if (answer >> 1 == changes) return (answer & 1) != 0;
    const bool enabled = !base::environmentVariableIs("QRN_DEBUG", "NO");
    kept.store((changes << 1) | (enabled ? 1 : 0), std::memory_order_release);
    return enabled;
}

void QRNConsoleLog(std::string_view prefix, std::string_view text) {
    if (prefix.empty() || !QRNConsoleLogEnabled()) return;
    std::string line;
    line.reserve(prefix.size() + text.size() + 1);
    line.append(prefix).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace qrn
