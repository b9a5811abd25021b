/*
 * Gives a log line its texts, its weight and its two output forms: a value tree and compact JSON
 * appended to a caller's buffer. Both forms carry the same keys in the same order, but the text
 * form spells them by hand and takes its names from separate quoted copies. A change to a key, a
 * name or the order in one form therefore has to be made in the other.
 */
#include "Norvella/Model/QRNLogObject.h"

#include "Platform/Foundation/JSONWriting.h"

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
        // Level 16 has no case of its own and lands here with unlisted values: 3 becomes "FATAL",
        // and reading that text back gives 16, not 3.
        default: return "FATAL";
    }
}

QRNInternalLogLevel QRNLogObject::qrnInternalLogLevelFromString(const std::optional<std::string>& text) {
    // An empty optional compares unequal to each of these texts, so a missing name needs no check
    // and falls through to the last return.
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
        // Fatal needs its own case above because this default differs from it: 16 weighs 5, an
        // unlisted 3 weighs 1.
        default: return 1;
    }
}

base::Value QRNLogObject::dictionaryRepresentation() const {
    base::Value dictionary = QRNDataObject::dictionaryRepresentation();
    base::Value data = base::Value::object();
    data["type"] = stringFromQRNLogType(logType_);
    data["level"] = stringFromQRNInternalLogLevel(logLevel_);
    // A missing message is written as an empty text, so the key is present either way, while
    // debug_info and tag are left out when absent.
    data["message"] = logMessage_.value_or("");
    if (debugInfo_) data["debug_info"] = debugInfo_->dictionaryRepresentation();
    if (logTag_) data["tag"] = *logTag_;
    dictionary["data"] = std::move(data);
    return dictionary;
}

namespace {

// The type's and level's names quoted: ASCII letters, which JSON takes as they are.
std::string_view quotedTypeName(QRNLogType type) { return type == QRNLogTypeMethod ? "\"METHOD\"" : "\"DEBUG\""; }

// Must match stringFromQRNInternalLogLevel case by case, or the two output forms differ.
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
    // The buffer may already hold the caller's text, so its length is kept to undo a partial
    // write.
    const size_t mark = out.size();
    out += "{\"timestamp\":"sv;
    bool ok = base::appendJSONNumber(out, timestamp());
    // The class is final: its group is the one its groupType() names, plain ASCII.
    out += ",\"group\":\"LOG\",\"data\":{\"type\":"sv;
    out += quotedTypeName(logType_);
    out += ",\"level\":"sv;
    out += quotedLevelName(logLevel_);
    out += ",\"message\":"sv;
    // After a failure the && skips further value writes, though the fixed pieces are still
    // appended; the resize at the end removes them.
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
    // If 10 bytes were there on entry and the tag fails, the buffer is cut back to those 10.
    if (!ok) out.resize(mark);
    return ok;
}

}  // namespace qrn
