#pragma once
// Regular expressions with ICU's syntax and the platform's options. Ranges are in UTF-16 units of
// the searched text (see Text.h); each match also carries its groups as UTF-8 text. A compiled
// expression is immutable and may be used from several threads at once.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Text.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The platform's option bits.
enum RegularExpressionOptions : unsigned {
    RegularExpressionCaseInsensitive = 1 << 0,
    RegularExpressionAllowCommentsAndWhitespace = 1 << 1,
    RegularExpressionIgnoreMetacharacters = 1 << 2,
    RegularExpressionDotMatchesLineSeparators = 1 << 3,
    RegularExpressionAnchorsMatchLines = 1 << 4,
    RegularExpressionUseUnixLineSeparators = 1 << 5,
    RegularExpressionUseUnicodeWordBoundaries = 1 << 6,
};

// One match: range 0 is the whole match, range i the i-th capture group. A group that took no part
// has a range that is not found and an empty text.
struct RegularExpressionMatch {
    std::vector<TextRange> ranges;
    std::vector<std::string> texts;

    std::size_t numberOfRanges() const { return ranges.size(); }
    TextRange range(std::size_t group = 0) const { return group < ranges.size() ? ranges[group] : TextRange{}; }
    std::string text(std::size_t group = 0) const { return group < texts.size() ? texts[group] : std::string(); }
};

class RegularExpression final : public Object {
    // Only make() builds one: it compiles the pattern, and answers none when ICU refuses it.
    struct Private {
        explicit Private() = default;
    };

public:
    // None for a pattern ICU does not accept, with the reason in `error` if given; never throws.
    static std::shared_ptr<RegularExpression> make(std::string_view pattern, unsigned options = 0,
                                                   ErrorPtr* error = nullptr);
    ~RegularExpression() override;

    const std::string& pattern() const { return pattern_; }
    unsigned options() const { return options_; }
    std::size_t numberOfCaptureGroups() const;

    // A search that runs away (catastrophic backtracking over hostile text) is stopped after a fixed
    // amount of work and ends as "no further match", with the reason in `error` if given.
    std::size_t numberOfMatches(std::string_view text, ErrorPtr* error = nullptr) const;
    std::optional<RegularExpressionMatch> firstMatch(std::string_view text, ErrorPtr* error = nullptr) const;
    std::vector<RegularExpressionMatch> matches(std::string_view text, ErrorPtr* error = nullptr) const;
    // Every match replaced by the template: "$0".."$n" insert groups (the longest number that names a
    // group), "\" takes the next character literally.
    std::string replacingMatches(std::string_view text, std::string_view templ, ErrorPtr* error = nullptr) const;

    std::string description() const override;

    struct Compiled;
    RegularExpression(Private, std::string pattern, unsigned options, std::unique_ptr<Compiled> compiled);

private:
    std::string pattern_;
    unsigned options_;
    std::unique_ptr<Compiled> compiled_;
};

using RegularExpressionPtr = std::shared_ptr<RegularExpression>;

}  // namespace base
