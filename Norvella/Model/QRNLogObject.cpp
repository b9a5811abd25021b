#include "Norvella/Model/QRNLogObject.h"

#include "Platform/Foundation/JSONWriting.h"

namespace qrn {

QRNLogObject::QRNLogObject(QRNInternalLogLevel level, QRNLogType type, std::optional<std::string> message,
                           std::optional<std::string> tag, std::shared_ptr<QRNDebugInfo> debugInfo)
    : logLevel_(level),
      logType_(type),
      logMessage_(std::move(message)),
      logTag_(std::move(tag)),
      debugInfo_(std::move(debugInfo)) {}

std::string QRNLogObject::stringFromQRNInternalLogLevel(QRNInternalLogLevel level) {
    switch (level) {
        case QRNInternalLogLevelVerbose: return "VERBOSE";
        case QRNInternalLogLevelInfo: return "INFO";
        case QRNInternalLogLevelWarning: return "WARNING";
        case QRNInternalLogLevelError: return "ERROR";
        default: return "FATAL";
    }
}

QRNInternalLogLevel QRNLogObject::qrnInternalLogLevelFromString(const std::optional<std::string>& text) {
    if (text == "ERROR") return QRNInternalLogLevelError;
    if (text == "WARNING") return QRNInternalLogLevelWarning;
    if (text == "INFO") return QRNInternalLogLevelInfo;
    if (text == "VERBOSE") return QRNInternalLogLevelVerbose;
    return QRNInternalLogLevelFatal;
}

std::string QRNLogObject::stringFromQRNLogType(QRNLogType type) {
    return type == QRNLogTypeMethod ? "METHOD" : "DEBUG";
}

double QRNLogObject::dataObjectWeight() const {
    switch (logLevel_) {
        case QRNInternalLogLevelVerbose: return 1;
        case QRNInternalLogLevelInfo: return 2;
        case QRNInternalLogLevelWarning: return 3;
        case QRNInternalLogLevelError: return 4;
        case QRNInternalLogLevelFatal: return 5;
        default: return 1;
    }
}

base::Value QRNLogObject::dictionaryRepresentation() const {
    base::Value dictionary = QRNDataObject::dictionaryRepresentation();
    base::Value data = base::Value::object();
    data["type"] = stringFromQRNLogType(logType_);
    data["level"] = stringFromQRNInternalLogLevel(logLevel_);
    data["message"] = logMessage_.value_or("");
    if (debugInfo_) data["debug_info"] = debugInfo_->dictionaryRepresentation();
    if (logTag_) data["tag"] = *logTag_;
    dictionary["data"] = std::move(data);
    return dictionary;
}

bool QRNLogObject::appendJSONRepresentation(std::string& out) const {
    const size_t mark = out.size();
    out += "{\"timestamp\":";
    bool ok = base::appendJSONNumber(out, timestamp());
    if (auto group = classGroupType()) {
        out += ",\"group\":";
        ok = ok && base::appendJSONString(out, *group);
    }
    out += ",\"data\":{\"type\":";
    ok = ok && base::appendJSONString(out, stringFromQRNLogType(logType_));
    out += ",\"level\":";
    ok = ok && base::appendJSONString(out, stringFromQRNInternalLogLevel(logLevel_));
    out += ",\"message\":";
    ok = ok && base::appendJSONString(out, logMessage_ ? std::string_view(*logMessage_) : std::string_view());
    if (debugInfo_) {
        out += ",\"debug_info\":";
        ok = ok && debugInfo_->appendJSONRepresentation(out);
    }
    if (logTag_) {
        out += ",\"tag\":";
        ok = ok && base::appendJSONString(out, *logTag_);
    }
    out += "}}";
    if (!ok) out.resize(mark);
    return ok;
}

}  // namespace qrn
