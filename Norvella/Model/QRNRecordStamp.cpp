#include "Norvella/Model/QRNRecordStamp.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Date.h"

#include <charconv>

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
    return QRNUtilities::md5HexDigest(description + ":" + QRNRecordTimestampText());
}

}  // namespace qrn
