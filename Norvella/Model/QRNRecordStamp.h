#pragma once
// Time stamps and ids of the records, in one place.

#include <string>

namespace qrn {

// The current UTC time as "%f" text (seconds since 1970, six decimals).
std::string QRNRecordTimestampText();
// The double value of that text, which is what a record keeps.
double QRNRecordTimestampNow();
// 32 lower-case hex digits: MD5 of "<description>:<current timestamp text>:<count>", the count
// telling apart records of one description made within one clock tick.
std::string QRNRecordIdentifier(const std::string& description);

}  // namespace qrn
