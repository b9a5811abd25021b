#pragma once
// Whole-text validation against a regular expression (compiled once, on first use, with no
// options, so matching is case-sensitive); QRNServerURLValidator holds the server-address pattern
// and checks an address against it by parsing.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/RegularExpression.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qrn {

class QRNRegularExpressionValidator : public base::Object {
public:
    // The pattern "^$".
    QRNRegularExpressionValidator();

    const std::string& regularExpression() const { return regularExpression_; }
    // None when the pattern did not compile.
    const base::RegularExpressionPtr& regex() const;

    // True only when the first match starts at the first character and covers the whole text.
    virtual bool validate(const std::optional<std::string>& text) const;

protected:
    explicit QRNRegularExpressionValidator(std::string pattern);

private:
    std::string regularExpression_;
    // Compiled when first asked for: the SDK makes its validators at start, and the server
    // address's long Unicode pattern takes milliseconds to compile that its parser never needs.
    mutable std::once_flag compiled_;
    mutable base::RegularExpressionPtr regex_;
};

class QRNServerURLValidator : public QRNRegularExpressionValidator {
public:
    // http or https, an optional user part, a dotted IPv4 address or a lower-case host name with a
    // top-level label of two or more letters, an optional port of 2 to 5 digits, an optional path.
    static constexpr const char* serverURLPattern =
        R"PATTERN(^(?:(https?):\/\/)(?:\S+(?::\S*)?@)?(?:(?:[1-9]\d?|1\d\d|2[01]\d|22[0-3])(?:\.(?:1?\d{1,2}|2[0-4]\d|25[0-5])){2}(?:\.(?:[1-9]\d?|1\d\d|2[0-4]\d|25[0-4]))|(?:(?:[a-z\x{00a1}-\x{ffff}0-9]+-?)*[a-z\x{00a1}-\x{ffff}0-9]+)(?:\.(?:[a-z\x{00a1}-\x{ffff}0-9]+-?)*[a-z\x{00a1}-\x{ffff}0-9]+)*(?:\.(?:[a-z\x{00a1}-\x{ffff}]{2,})))(?::\d{2,5})?(?:\/[^\s]*)?$)PATTERN";

    QRNServerURLValidator();
    bool validateServerURLString(const std::optional<std::string>& text) const { return validate(text); }
    // Whether the whole text matches the pattern, decided by taking the address apart instead of by
    // the pattern, whose backtracking on a long bad address costs up to a second: linear in the
    // text's length (`charactersVisited`, when given, counts the work for tests). Digits are ASCII.
    bool validate(const std::optional<std::string>& text) const override;
    static bool matchesServerAddress(std::string_view text, std::size_t* charactersVisited = nullptr);
};

}  // namespace qrn
