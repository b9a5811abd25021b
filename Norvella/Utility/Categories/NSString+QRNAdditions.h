#pragma once
// Text helpers of the SDK: a hexadecimal number parser, a contains test and size rounding.

#include "Norvella/Utility/QRNGeometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qrn {

// The text as an unsigned 32-bit hexadecimal number ("0xFF" and "ff" give 255); none for empty,
// "0x"-only or non-hex text. Too large a value gives the largest 32-bit value.
std::optional<std::uint32_t> qrn_hexNumberValue(const std::string& text);

// True when the text contains the other, non-empty one.
bool qrn_containsString(const std::string& text, const std::string& other);

// Each dimension in single precision, rounded up to a whole number.
QRNSize ceilSize(const QRNSize& size);

}  // namespace qrn
