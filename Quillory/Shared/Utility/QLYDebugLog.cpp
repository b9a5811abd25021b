/*
 * Prints debug lines only while an environment variable allows it, and masks secrets in values
 * meant for such lines. For JSON text it parses, masks the resulting value and serializes it
 * again.
 */
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Geometry.h"

#include <utility>

namespace qly {

bool QLYDebugLogEnabled() { return base::environmentVariable("QLY_DEBUG") == "YES"; }

void QLYDebugLogWithPrefix(std::string_view prefix, std::string_view text) {
    if (!QLYDebugLogEnabled()) return;
    std::string line(prefix);
    line += text;
    base::log(line);
}

std::string QLYMaskedSecret(const std::optional<std::string>& secret) { return secret ? QLYHiddenSecret : "(null)"; }

base::Value QLYMaskedForLog(base::Value value) {
    base::visitMembers(value, [](const std::string& key, base::Value& member) {
        if (key != "session_key" && key != "application_key") return true;
        member = QLYHiddenSecret;
        // A replaced member holds nothing further to search, so the visit is told not to go on
        // into it.
        return false;
    });
    return value;
}

std::string QLYMaskedJSONText(const std::optional<std::string>& text) {
    if (!text) return "(null)";
    if (auto json = base::parseJSON(*text)) return base::toJSONString(QLYMaskedForLog(std::move(*json)));
    // Text that does not parse cannot be searched for keys, so only its size is shown: five bytes
    // of plain text become "<5 bytes>".
    return base::format("<%lu bytes>", static_cast<unsigned long>(text->size()));
}

double QLYDistanceBetweenPoints(const gfx::Point& first, const gfx::Point& second) {
    return std::sqrt((first.x - second.x) * (first.x - second.x) + (first.y - second.y) * (first.y - second.y));
}

}  // namespace qly
