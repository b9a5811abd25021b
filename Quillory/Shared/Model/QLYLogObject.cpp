/*
 * Turns log lines and condition records into dictionaries of one shape: the entries of
 * QLYDataObject plus a "data" dictionary with the record's own content. A log line also hands its
 * level as text to the base class when it is built, and derives its weight from the level.
 */
#include "Quillory/Shared/Model/QLYLogObject.h"

#include "Platform/Foundation/Exception.h"

namespace qly {

QLYLogObject::QLYLogObject(int level, QLYLogType type, std::optional<std::string> message,
                           std::optional<std::string> tag, std::shared_ptr<QLYDebugInfo> debugInfo)
    : level_(level), type_(type), message_(std::move(message)), tag_(std::move(tag)), debugInfo_(std::move(debugInfo)) {
    setLogLevelText(stringFromQLYLogLevel(level));
}

double QLYLogObject::dataObjectWeight() const {
    switch (level_) {
        case QLYLogLevelFatal: return 5.0;
        case QLYLogLevelError: return 4.0;
        case QLYLogLevelWarning: return 3.0;
        case QLYLogLevelInfo: return 2.0;
        default: return 1.0;
    }
}

base::Value QLYLogObject::dictionaryRepresentation() const {
    base::Value dictionary = QLYDataObject::dictionaryRepresentation();
    base::Value data = base::Value::object();
    data["type"] = type_ == QLYLogTypeMethod ? "METHOD" : "DEBUG";
    data["level"] = stringFromQLYLogLevel(level_);
    data["message"] = message_.value_or("");
    if (debugInfo_) data["debug_info"] = debugInfo_->dictionaryRepresentation();
    if (tag_) data["tag"] = *tag_;
    dictionary["data"] = std::move(data);
    return dictionary;
}

QLYConditionObject::QLYConditionObject(base::Value conditions, std::optional<base::Value> userInfo)
    : conditions_(std::move(conditions)), userInfo_(std::move(userInfo)) {
    // The check reads the member, because the parameter has already been moved from. Throwing here
    // means a finished record holds a dictionary, which dictionaryRepresentation relies on when it
    // adds "user".
    if (!conditions_.is_object())
        throw base::Exception("NSInternalInconsistencyException",
                              "A condition record needs a dictionary of conditions");
}

base::Value QLYConditionObject::dictionaryRepresentation() const {
    base::Value dictionary = QLYDataObject::dictionaryRepresentation();
    // Works on a copy, so "user" does not end up in conditions_; user info replaces a condition of
    // that same name.
    base::Value data = conditions_;
    if (userInfo_) data["user"] = *userInfo_;
    dictionary["data"] = std::move(data);
    return dictionary;
}

}  // namespace qly
