/*
 * Parses text with an ICU format made afresh for each call, then accepts the result only if the
 * entire text was consumed and the value is finite.
 */
#include "Platform/Foundation/NumberFormatter.h"

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>

namespace base {

std::optional<Value> NumberFormatter::numberFromString(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = locale_ ? icu::Locale(locale_->c_str()) : icu::Locale::getDefault();
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !format) return std::nullopt;
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::Formattable result;
    icu::ParsePosition position(0);
    format->parse(unicode, result, position);
    // ICU stops at the first character it cannot use: "12abc" ends at index 2 of 5 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicode.length()) return std::nullopt;
    double value = result.getDouble(status);
    if (U_FAILURE(status) || !std::isfinite(value)) return std::nullopt;
    // Below 9.0e15, under 2^53, a double holds each whole number exactly, so the cast loses
    // nothing. In en_US "1,234" gives the integer 1234 and "1,234.5" a double.
    if (value == std::floor(value) && std::fabs(value) < 9.0e15) return Value(static_cast<long long>(value));
    return Value(value);
}

}  // namespace base
