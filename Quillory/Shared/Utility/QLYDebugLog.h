#pragma once
// The older edition's debug log: "[QLY]" and "[NET]" lines on the platform log, printed only while
// the environment variable QLY_DEBUG is "YES" (read anew for every line). Any thread.

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Value.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {
struct Point;
}

namespace qly {

bool QLYDebugLogEnabled();
// The prefix followed directly by the text.
void QLYDebugLogWithPrefix(std::string_view prefix, std::string_view text);

template <typename... Args>
void QLYLog(std::string_view format, const Args&... args) {
    if (QLYDebugLogEnabled()) QLYDebugLogWithPrefix("[QLY]", base::format(format, args...));
}
template <typename... Args>
void QLYNetLog(std::string_view format, const Args&... args) {
    if (QLYDebugLogEnabled()) QLYDebugLogWithPrefix("[NET]", base::format(format, args...));
}

// What debug lines show of a secret (a session key): never the secret itself.
inline constexpr const char* QLYHiddenSecret = "<hidden>";
std::string QLYMaskedSecret(const std::optional<std::string>& secret);
// The value with every "session_key" and "application_key", at any depth, shown as QLYHiddenSecret.
base::Value QLYMaskedForLog(base::Value value);
// A JSON text for a debug line, masked as above; text that is no JSON shows only its length.
std::string QLYMaskedJSONText(const std::optional<std::string>& text);

// The Euclidean distance of two points.
double QLYDistanceBetweenPoints(const gfx::Point& first, const gfx::Point& second);

// addObjectIfNotNil: appends the object unless it is none.
template <typename T>
void addObjectIfNotNil(std::vector<std::shared_ptr<T>>& array, const std::shared_ptr<T>& object) {
    if (object) array.push_back(object);
}

}  // namespace qly
