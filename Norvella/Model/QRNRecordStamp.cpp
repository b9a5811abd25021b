#include "Norvella/Model/QRNRecordStamp.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Date.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qrn {

std::string QRNRecordTimestampText() { return QRNUtilities::getUTCTimestamp(); }

double QRNRecordTimestampNow() {
    const double now = base::Date::now().timeIntervalSince1970();
    // The system clock gives whole microseconds: a time that is the double nearest to one is
    // already the value of its "%f" text (below 2^32 s a double is within 0.5 us of it).
    if (std::fabs(now) < 4e9) {
        const double micro = std::round(now * 1e6);
        if (micro / 1e6 == now) return now;
    }
    // Else the value of the "%f" text (to_chars writes what printf does), without the formatter's cost.
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, now, std::chars_format::fixed, 6);
    double value = 0;
    std::from_chars(text, written.ptr, value);
    return value;
}

std::string QRNRecordIdentifier(const std::string& description) {
    // A record made at a freed one's address within the same clock tick (a stopped or virtual
    // clock) would otherwise get its id and replace it: a per-process count tells them apart.
    static std::atomic<uint64_t> made{0};
    return QRNUtilities::md5HexDigest(description + ":" + QRNRecordTimestampText() + ":" +
                                      std::to_string(made.fetch_add(1, std::memory_order_relaxed)));
}

}  // namespace qrn
