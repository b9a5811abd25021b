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

double QLYDistanceBetweenPoints(const gfx::Point& first, const gfx::Point& second) {
    return std::sqrt((first.x - second.x) * (first.x - second.x) + (first.y - second.y) * (first.y - second.y));
}

}  // namespace qly
