#pragma once
// The base of every record the older edition logs: a UTC timestamp, a level text, a weight that
// drives the push and a dictionary form that the session writes as one JSON object.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qly {

enum QLYLogLevel : int {
    QLYLogLevelVerbose = 0,
    QLYLogLevelInfo = 2,
    QLYLogLevelWarning = 4,
    QLYLogLevelError = 8,
    QLYLogLevelFatal = 16,
};

// Anything with a dictionary form.
class QLYDictionaryConvertable {
public:
    virtual ~QLYDictionaryConvertable() = default;
    virtual base::Value dictionaryRepresentation() const = 0;
};

class QLYDataObject : public base::Object, public QLYDictionaryConvertable {
public:
    // The current UTC time, at the resolution of its "%f" text.
    QLYDataObject();
    explicit QLYDataObject(double timestamp);

    // The group name of the class: none for the base, which is never logged itself.
    static std::optional<std::string> groupType() { return std::nullopt; }
    // 2, 8, 4 and 0 by the table, every other number "FATAL".
    static std::string stringFromQLYLogLevel(int level);
    // The four texts by the table; every other text, none included, 16.
    static int qlyLogLevelFromString(const std::optional<std::string>& text);

    double timestamp() const { return timestamp_; }
    // The level text: set for log lines only.
    const std::optional<std::string>& logLevelText() const { return logLevelText_; }
    // The number of the level text.
    virtual int logLevel() const { return qlyLogLevelFromString(logLevelText_); }
    virtual double dataObjectWeight() const { return 0; }

    // {"timestamp", "group"}; subclasses add "data".
    base::Value dictionaryRepresentation() const override;
    // "%@ <weight %1.0f> \n%@": the object, its weight and its dictionary.
    std::string description() const override;

protected:
    virtual std::optional<std::string> classGroupType() const { return groupType(); }
    void setLogLevelText(std::optional<std::string> text) { logLevelText_ = std::move(text); }

private:
    double timestamp_ = 0;
    std::optional<std::string> logLevelText_;
};

// The current UTC time as a record keeps it (the double of its "%f" text).
double QLYTimestampNow();

}  // namespace qly
