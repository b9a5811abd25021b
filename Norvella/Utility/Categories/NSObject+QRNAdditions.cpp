/*
 * Turns a boxed value into the C++ type that a setter takes and passes it on. qrn_setValue asks
 * the receiver for the setter's type code, QRNConvertArgument picks the variant alternative for
 * that code, and invokeSelector receives the result. PlainArgument::read accepts only the exact
 * alternative and otherwise gives a zero value, so the codes here and in QRNArgumentTraits must
 * change together.
 */
#include "Norvella/Utility/Categories/NSObject+QRNAdditions.h"

#include "Platform/Foundation/Text.h"

#include <cctype>
#include <climits>
#include <cmath>

namespace qrn {

namespace {

const char* skipSpace(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// A text's truth: after blanks, a sign and zeros, "Y", "y", "T", "t" or a digit 1-9.
bool textBool(const std::string& text) {
    const char* p = skipSpace(text.c_str());
    if (*p == '+' || *p == '-') ++p;
    while (*p == '0') ++p;
    // "-007" gets as far as the 7 and is true; "0.5" stops at the point and is false.
    return *p == 'Y' || *p == 'y' || *p == 'T' || *p == 't' || (*p >= '1' && *p <= '9');
}

// Null, arrays and objects end at the last line and give 0, so a setter with a number type still
// gets a value.
long long valueLongLong(const base::Value& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    // A value above LLONG_MAX wraps to a negative one here; valueUnsignedLongLong reads such
    // numbers directly to keep them.
    if (value.is_number_unsigned()) return static_cast<long long>(value.get<unsigned long long>());
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (std::isnan(d)) return 0;
        // Casting a double outside the range of long long is undefined, so both ends are clamped
        // first. The limit is 2^63, the first double above LLONG_MAX.
        if (d >= 9.2233720368547758e18) return LLONG_MAX;
        if (d <= -9.2233720368547758e18) return LLONG_MIN;
        return static_cast<long long>(d);
    }
    if (value.is_string()) return base::integerValue(value.get_ref<const std::string&>());
    return 0;
}

// Negative numbers wrap: -1 becomes 2^64 - 1.
unsigned long long valueUnsignedLongLong(const base::Value& value) {
    if (value.is_number_unsigned()) return value.get<unsigned long long>();
    return static_cast<unsigned long long>(valueLongLong(value));
}

double valueDouble(const base::Value& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return base::doubleValue(value.get_ref<const std::string&>());
    return 0;
}

bool valueBool(const base::Value& value) {
    if (value.is_boolean()) return value.get<bool>();
    // Compared as a double, because cutting 0.5 to a whole number would make it false.
    if (value.is_number_float()) return value.get<double>() != 0;
    if (value.is_number()) return valueLongLong(value) != 0;
    if (value.is_string()) return textBool(value.get_ref<const std::string&>());
    return false;
}

std::string valueText(const base::Value& value) {
    if (value.is_string()) return value.get<std::string>();
    return base::toJSONString(value);
}

}  // namespace

std::optional<std::string> QRNArgumentTraits<std::optional<std::string>>::read(const QRNArgument& argument) {
    const base::Value* value = std::get_if<base::Value>(&argument);
    if (!value || value->is_null()) return std::nullopt;
    return valueText(*value);
}

// A code may stand anywhere in the encoding, and the first matching row wins, so the order of the
// rows matters.
QRNArgument QRNConvertArgument(const base::Value& value, const std::string& typeEncoding) {
    auto has = [&](char code) { return typeEncoding.find(code) != std::string::npos; };
    // Objects pass through unconverted, null included; the optional text trait makes the text
    // later.
    if (has('@') || has('#')) return value;
    // Narrowing keeps the low bits: 300 becomes 44 in a char.
    if (has('c')) return static_cast<char>(valueLongLong(value));
    if (has('i')) return static_cast<int>(valueLongLong(value));
    if (has('s')) return static_cast<short>(valueLongLong(value));
    if (has('l')) return static_cast<long>(valueLongLong(value));
    if (has('q')) return valueLongLong(value);
    if (has('C')) return static_cast<unsigned char>(valueUnsignedLongLong(value));
    if (has('I')) return static_cast<unsigned int>(valueUnsignedLongLong(value));
    if (has('S')) return static_cast<unsigned short>(valueUnsignedLongLong(value));
    if (has('L')) return static_cast<unsigned long>(valueUnsignedLongLong(value));
    if (has('Q')) return valueUnsignedLongLong(value);
    if (has('f')) return static_cast<float>(valueDouble(value));
    if (has('d')) return valueDouble(value);
    if (has('B')) return valueBool(value);
    if (has('*')) return valueText(value);
    return std::monostate{};
}

void qrn_setValue(QRNTypedSetterTarget& receiver, const base::Value& value, const std::string& selector) {
    auto encoding = receiver.argumentTypeEncoding(selector);
    if (!encoding) return;
    receiver.invokeSelector(selector, QRNConvertArgument(value, *encoding));
}

}  // namespace qrn
