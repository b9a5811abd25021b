#include "Norvella/Model/QRNLogObject.h"

#include "Platform/Foundation/JSONWriting.h"

#include <bit>
#include <cstdint>
#include <string_view>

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

namespace {

// A thread's records come in bursts, many within one tick of the clock: the text of the time
// before is used again instead of being worked out anew.
bool appendTimestamp(std::string& out, double timestamp) {
    struct Last {
        double timestamp = 0;
        std::string text;
    };
    thread_local Last last;
    if (!last.text.empty() && std::bit_cast<std::uint64_t>(last.timestamp) == std::bit_cast<std::uint64_t>(timestamp)) {
        out += last.text;
        return true;
    }
    const size_t start = out.size();
    if (!base::appendJSONNumber(out, timestamp)) return false;
    last.timestamp = timestamp;
    last.text.assign(out, start, std::string::npos);
    return true;
}

// The type's and level's names quoted: ASCII letters, which JSON takes as they are.
std::string_view quotedTypeName(QRNLogType type) { return type == QRNLogTypeMethod ? "\"METHOD\"" : "\"DEBUG\""; }

std::string_view quotedLevelName(QRNInternalLogLevel level) {
    switch (level) {
        case QRNInternalLogLevelVerbose: return "\"VERBOSE\"";
        case QRNInternalLogLevelInfo: return "\"INFO\"";
        case QRNInternalLogLevelWarning: return "\"WARNING\"";
        case QRNInternalLogLevelError: return "\"ERROR\"";
        default: return "\"FATAL\"";
    }
}

}  // namespace

bool QRNLogObject::appendJSONRepresentation(std::string& out) const {
    using namespace std::string_view_literals;  // pieces of known length: no strlen per piece
    const size_t mark = out.size();
    out += "{\"timestamp\":"sv;
    bool ok = appendTimestamp(out, timestamp());
    if (auto group = classGroupType()) {
        out += ",\"group\":"sv;
        ok = ok && base::appendJSONString(out, *group);
    }
    out += ",\"data\":{\"type\":"sv;
    out += quotedTypeName(logType_);
    out += ",\"level\":"sv;
    out += quotedLevelName(logLevel_);
    out += ",\"message\":"sv;
    ok = ok && base::appendJSONString(out, logMessage_ ? std::string_view(*logMessage_) : std::string_view());
    if (debugInfo_) {
        out += ",\"debug_info\":"sv;
        ok = ok && debugInfo_->appendJSONRepresentation(out);
    }
    if (logTag_) {
        out += ",\"tag\":"sv;
        ok = ok && base::appendJSONString(out, *logTag_);
    }
    out += "}}"sv;
    if (!ok) out.resize(mark);
    return ok;
}

}  // namespace qrn
