#include "Norvella/Model/QRNRecordStamp.h"

#include "Norvella/Utility/QRNUtilities.h"

#include <charconv>

namespace qrn {

std::string QRNRecordTimestampText() { return QRNUtilities::getUTCTimestamp(); }

double QRNRecordTimestampNow() {
    std::string text = QRNRecordTimestampText();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string QRNRecordIdentifier(const std::string& description) {
    return QRNUtilities::md5HexDigest(description + ":" + QRNRecordTimestampText());
}

}  // namespace qrn
