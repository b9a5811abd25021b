#pragma once
// Secrets kept out of console lines: an application key shows only its last 4 characters, a
// server address loses its user and password part.

#include <optional>
#include <string>

namespace qrn {

// "****" + the last 4 characters; "****" alone for a key of 4 characters or fewer; none stays none.
std::optional<std::string> QRNRedactedApplicationKey(const std::optional<std::string>& key);
// The address without what comes before its last "@" ("https://u:p@host/x" -> "https://host/x").
std::optional<std::string> QRNRedactedServerURL(const std::optional<std::string>& url);

}  // namespace qrn
