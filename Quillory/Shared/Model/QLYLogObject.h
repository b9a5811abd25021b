#pragma once
// One log line of the older edition (group "LOG"), and one condition record (group "CONDITION").

#include "Quillory/Shared/Model/QLYDebugInfo.h"

namespace qly {

enum QLYLogType : int { QLYLogTypeDebug = 0, QLYLogTypeMethod = 1 };

class QLYLogObject : public QLYDataObject {
public:
    // initWithLogLevel:type:message:tag:debugInfo:
    QLYLogObject(int level, QLYLogType type, std::optional<std::string> message, std::optional<std::string> tag,
                 std::shared_ptr<QLYDebugInfo> debugInfo);

    static std::optional<std::string> groupType() { return "LOG"; }

    int logLevel() const override { return level_; }
    QLYLogType logType() const { return type_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::string>& tag() const { return tag_; }
    const std::shared_ptr<QLYDebugInfo>& debugInfo() const { return debugInfo_; }

    // FATAL 5, ERROR 4, WARNING 3, INFO 2, any other level 1.
    double dataObjectWeight() const override;
    // data: "type", "level", "message" (empty when none), "debug_info" and "tag" when present.
    base::Value dictionaryRepresentation() const override;

protected:
    std::optional<std::string> classGroupType() const override { return groupType(); }

private:
    int level_;
    QLYLogType type_;
    std::optional<std::string> message_;
    std::optional<std::string> tag_;
    std::shared_ptr<QLYDebugInfo> debugInfo_;
};

class QLYConditionObject : public QLYDataObject {
public:
    // initWithConditions:userInfo: — the conditions must be a dictionary.
    explicit QLYConditionObject(base::Value conditions, std::optional<base::Value> userInfo = std::nullopt);

    static std::optional<std::string> groupType() { return "CONDITION"; }

    int logLevel() const override { return QLYLogLevelFatal; }
    double dataObjectWeight() const override { return 1.0; }
    const base::Value& conditions() const { return conditions_; }
    // data: the conditions' entries plus "user" when there is user info.
    base::Value dictionaryRepresentation() const override;

protected:
    std::optional<std::string> classGroupType() const override { return groupType(); }

private:
    base::Value conditions_;
    std::optional<base::Value> userInfo_;
};

}  // namespace qly
