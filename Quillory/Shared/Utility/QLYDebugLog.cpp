#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Geometry.h"

namespace qly {

bool QLYDebugLogEnabled() { return base::environmentVariable("QLY_DEBUG") == "YES"; }

void QLYDebugLogWithPrefix(std::string_view prefix, std::string_view text) {
    if (!QLYDebugLogEnabled()) return;
    std::string line(prefix);
    line += text;
    base::log(line);
}

std::string QLYMaskedSecret(const std::optional<std::string>& secret) { return secret ? QLYHiddenSecret : "(null)"; }

base::Value QLYMaskedForLog(const base::Value& value) {
    base::Value masked = value;
    if (masked.is_object()) {
        for (auto it = masked.begin(); it != masked.end(); ++it)
            *it = it.key() == "session_key" || it.key() == "application_key" ? base::Value(QLYHiddenSecret)
                                                                             : QLYMaskedForLog(*it);
    } else if (masked.is_array()) {
        for (auto& item : masked) item = QLYMaskedForLog(item);
    }
    return masked;
}

std::string QLYMaskedJSONText(const std::optional<std::string>& text) {
    if (!text) return "(null)";
    if (auto json = base::parseJSON(*text)) return base::toJSONString(QLYMaskedForLog(*json));
    return base::format("<%lu bytes>", static_cast<unsigned long>(text->size()));
}

double QLYDistanceBetweenPoints(const gfx::Point& first, const gfx::Point& second) {
    return std::sqrt((first.x - second.x) * (first.x - second.x) + (first.y - second.y) * (first.y - second.y));
}

}  // namespace qly
