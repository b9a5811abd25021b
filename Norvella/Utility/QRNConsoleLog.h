#pragma once
// The SDK's own diagnostic lines on standard error: "[QRN]", "[NET]" and "[WARNING]" lines that
// print only while the environment variable QRN_DEBUG is not "NO" (read again whenever the
// environment was changed).

#include "Platform/Foundation/Format.h"

#include <string>
#include <string_view>

namespace qrn {

// Writes prefix + text and a line feed to standard error unless QRN_DEBUG is exactly "NO".
void QRNConsoleLog(std::string_view prefix, std::string_view text);
bool QRNConsoleLogEnabled();

// The strings table maps these prefixes to themselves, so they are used as they stand.
template <typename... Args>
void QRNWarningLog(std::string_view format, const Args&... args) {
    if (QRNConsoleLogEnabled()) QRNConsoleLog("[WARNING]", base::format(format, args...));
}
template <typename... Args>
void QRNNetLog(std::string_view format, const Args&... args) {
    if (QRNConsoleLogEnabled()) QRNConsoleLog("[NET]", base::format(format, args...));
}
template <typename... Args>
void QRNDebugLog(std::string_view format, const Args&... args) {
    if (QRNConsoleLogEnabled()) QRNConsoleLog("[QRN]", base::format(format, args...));
}

}  // namespace qrn
