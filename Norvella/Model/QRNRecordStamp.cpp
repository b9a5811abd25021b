#include "Norvella/Model/QRNRecordStamp.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Date.h"

#include <atomic>
#include <charconv>
#include <cstdint>

namespace qrn {

std::string QRNRecordTimestampText() { return QRNUtilities::getUTCTimestamp(); }

double QRNRecordTimestampNow() {
    // The value of the "%f" text (to_chars writes what printf does), without the formatter's cost.
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, base::Date::now().timeIntervalSince1970(),
                                 std::chars_format::fixed, 6);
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
