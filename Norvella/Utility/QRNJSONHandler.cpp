/*
 * Converts between JSON values and text, accepting only an object or array at the top level in
 * both directions. Input that is refused leads to a logged warning and an answer of none, so
 * callers need only test the result.
 */
#include "Norvella/Utility/QRNJSONHandler.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Utility/QRNConsoleLog.h"

#include <cmath>

namespace qrn {

namespace {

// JSON has no form for NaN or infinity, so one such number at any depth makes the whole value
// unfit. Integers, strings, booleans and null pass.
bool numbersAreFinite(const base::Value& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (!numbersAreFinite(element)) return false;
        }
    }
    return true;
}

bool isValidJSONObject(const base::Value& object) {
    return (object.is_object() || object.is_array()) && numbersAreFinite(object);
}

// Data as the platform describes it: hex bytes in groups of four, in angle brackets.
std::string dataDescription(const std::string& data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "<";
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Five bytes 01 to 05 come out as <01020304 05>.
        if (i > 0 && i % 4 == 0) out += ' ';
        auto byte = static_cast<unsigned char>(data[i]);
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out + ">";
}

}  // namespace

std::optional<std::string> QRNJSONHandler::createJSONStringFromObject(const base::Value& object) {
    if (!isValidJSONObject(object)) {
        QRNWarningLog(
            QRNLocalizedString("[Norvella] Cannot create JSON string from: %@. Error: not valid JSON object."), object);
        return std::nullopt;
    }
    // Text that is not UTF-8 (a host's bytes in a log line) is kept, each ill-formed sequence as U+FFFD.
    return base::toJSONString(object);
}

std::optional<base::Value> QRNJSONHandler::createJSONObjectWithData(const std::optional<std::string>& data) {
    // Absent data is told apart from empty data, which goes on to the parser.
    if (!data) {
        QRNWarningLog(QRNLocalizedString("Cannot create JSON object from: %@. Error: data is nil."), nullptr);
        return std::nullopt;
    }
    std::string reason;
    auto parsed = base::parseJSON(*data, &reason);
    // A bare value such as 5 can parse but is refused here. Clearing the result sends it through
    // the same warning as a parse failure, with its own reason.
    if (parsed && !parsed->is_object() && !parsed->is_array()) {
        parsed.reset();
        reason = "JSON text did not start with array or object";
    }
    if (!parsed) {
        QRNWarningLog(QRNLocalizedString("[Norvella] Cannot create JSON object from: %@. Error: %@."),
                      dataDescription(*data), reason);
    }
    return parsed;
}

}  // namespace qrn
