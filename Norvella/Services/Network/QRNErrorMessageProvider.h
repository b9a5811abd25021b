#pragma once
// The user texts of login errors, from the strings table.

#include <optional>
#include <string>

namespace qrn {

class QRNErrorMessageProvider {
public:
    // The text for a login error name; the generic text (and one system log line) for a name
    // without a text of its own; none for none.
    static std::optional<std::string> loginErrorMessageForKey(const std::optional<std::string>& key);
};

}  // namespace qrn
