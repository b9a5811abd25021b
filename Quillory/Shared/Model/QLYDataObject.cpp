/*
 * Gives records their timestamp, level conversions and dictionary form. Subclasses feed the shared
 * output through virtual calls for the group, weight and dictionary.
 */
#include "Quillory/Shared/Model/QLYDataObject.h"

#include "Platform/Foundation/Format.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <charconv>

namespace qly {

double QLYTimestampNow() {
    const std::string text = QLYUtilities::getUTCTimestamp();
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is always a point. If the text does
    // not parse, value stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QLYDataObject::QLYDataObject() : timestamp_(QLYTimestampNow()) {}

QLYDataObject::QLYDataObject(double timestamp) : timestamp_(timestamp) {}

std::string QLYDataObject::stringFromQLYLogLevel(int level) {
    switch (level) {
        case QLYLogLevelInfo: return "INFO";
        case QLYLogLevelError: return "ERROR";
        case QLYLogLevelWarning: return "WARNING";
        case QLYLogLevelVerbose: return "VERBOSE";
        default: return "FATAL";
    }
}

// The match is exact and case-sensitive: "INFO" gives 2, but "info" gives 16. An empty optional
// equals none of the texts and also ends at 16.
int QLYDataObject::qlyLogLevelFromString(const std::optional<std::string>& text) {
    if (text == "VERBOSE") return QLYLogLevelVerbose;
    if (text == "INFO") return QLYLogLevelInfo;
    if (text == "WARNING") return QLYLogLevelWarning;
    if (text == "ERROR") return QLYLogLevelError;
    return QLYLogLevelFatal;
}

base::Value QLYDataObject::dictionaryRepresentation() const {
    base::Value dictionary = base::Value::object();
    dictionary["timestamp"] = timestamp_;
    // The call is virtual, so a subclass's group appears here; without one the key is left out.
    if (auto group = classGroupType()) dictionary["group"] = *group;
    return dictionary;
}

std::string QLYDataObject::description() const {
    return base::format("%@ <weight %1.0f> \n%@", base::Object::description(), dataObjectWeight(),
                        dictionaryRepresentation());
}

}  // namespace qly
