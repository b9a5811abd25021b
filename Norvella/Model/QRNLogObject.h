#pragma once
// A log line of the session log: level, type, message, tag and, from INFO up, debug information.

#include "Norvella/Model/QRNDataObject.h"
#include "Norvella/Model/QRNDebugInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qrn {

// Single bits, compared numerically against the server's minimal level; any other 32-bit value
// can occur and reads as "FATAL".
enum QRNInternalLogLevel : std::int32_t {
    QRNInternalLogLevelVerbose = 0,
    QRNInternalLogLevelInfo = 2,
    QRNInternalLogLevelWarning = 4,
    QRNInternalLogLevelError = 8,
    QRNInternalLogLevelFatal = 16,
};

enum QRNLogType : std::int32_t {
    QRNLogTypeDebug = 0,
    // The method-call lines of the logging proxy.
    QRNLogTypeMethod = 1,
};

// Final: its JSON writes the group of its own class, without asking a subclass.
class QRNLogObject final : public QRNDataObject {
public:
    // initWithLogLevel:type:message:tag:debugInfo:
    QRNLogObject(QRNInternalLogLevel level, QRNLogType type, std::optional<std::string> message,
                 std::optional<std::string> tag, std::shared_ptr<QRNDebugInfo> debugInfo);

    static std::string stringFromQRNInternalLogLevel(QRNInternalLogLevel level);
    // "ERROR", "WARNING", "INFO", "VERBOSE"; any other text, "FATAL" and none included, is FATAL.
    static QRNInternalLogLevel qrnInternalLogLevelFromString(const std::optional<std::string>& text);
    static std::string stringFromQRNLogType(QRNLogType type);
    static std::optional<std::string> groupType() { return "LOG"; }

    QRNInternalLogLevel logLevel() const { return logLevel_; }
    QRNLogType logType() const { return logType_; }
    void setLogType(QRNLogType type) { logType_ = type; }
    const std::optional<std::string>& logMessage() const { return logMessage_; }
    void setLogMessage(std::optional<std::string> message) { logMessage_ = std::move(message); }
    const std::optional<std::string>& logTag() const { return logTag_; }
    void setLogTag(std::optional<std::string> tag) { logTag_ = std::move(tag); }
    const std::shared_ptr<QRNDebugInfo>& debugInfo() const { return debugInfo_; }
    void setDebugInfo(std::shared_ptr<QRNDebugInfo> debugInfo) { debugInfo_ = std::move(debugInfo); }

    double dataObjectWeight() const override;
    base::Value dictionaryRepresentation() const override;
    // The dictionary form's compact JSON, the very bytes of its dump, appended to `out` without
    // building the tree; false (and `out` unchanged) when a text is not UTF-8.
    bool appendJSONRepresentation(std::string& out) const;

protected:
    std::optional<std::string> classGroupType() const override { return groupType(); }

private:
    const QRNInternalLogLevel logLevel_;
    QRNLogType logType_;
    std::optional<std::string> logMessage_;
    std::optional<std::string> logTag_;
    std::shared_ptr<QRNDebugInfo> debugInfo_;
};

}  // namespace qrn
