/*
 * Compiles patterns with ICU and searches UTF-8 text after turning it into UTF-16, which is why
 * match ranges count UTF-16 units. The counting, matching and replacing methods all go through
 * Compiled::search(), which makes a matcher of its own for each call, limits its work and passes
 * each match to a callback that says whether to go on. Results gathered before a failure are kept,
 * and the failure is reported beside them.
 */
#include "Platform/Foundation/RegularExpression.h"

#include "Platform/Foundation/Format.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <climits>

namespace base {

namespace {

// The work allowed per search, in ICU's units of about ten thousand matching steps (well under a
// second). Patterns with nested repetition, such as the SDK's server-address pattern, otherwise take
// exponential time on a long host name that fails to match at its end.
constexpr int32_t SearchWorkLimit = 2000;

constexpr const char* ErrorDomain = "RegularExpressionErrorDomain";

// ICU lengths are 32-bit, so text beyond INT32_MAX bytes is cut there. Malformed UTF-8 becomes
// replacement characters instead of failing.
icu::UnicodeString regexUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
}

std::string utf8(const icu::UnicodeString& text, int32_t start, int32_t end) {
    std::string out;
    text.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The platform's bits have other values than ICU's, so they are translated one by one and unknown
// bits are ignored: 9 (1 + 8) gives case-insensitive and dot-matches-all.
uint32_t icuFlags(unsigned options) {
    uint32_t flags = 0;
    if (options & RegularExpressionCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & RegularExpressionAllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & RegularExpressionIgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & RegularExpressionDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & RegularExpressionAnchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & RegularExpressionUseUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
    if (options & RegularExpressionUseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

// `text` must be the string the matcher searches, as the offsets index into it. There is one entry
// for the whole match and one per group, whether it took part or not: `(a)|(b)` on "b" gives {0,
// 1}, not found, {0, 1}.
RegularExpressionMatch makeMatch(icu::RegexMatcher& matcher, const icu::UnicodeString& text) {
    RegularExpressionMatch match;
    int32_t groups = matcher.groupCount();
    for (int32_t g = 0; g <= groups; ++g) {
        // A fresh status per group, because ICU calls do nothing once the status holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        int32_t start = matcher.start(g, status);
        int32_t end = matcher.end(g, status);
        if (U_FAILURE(status) || start < 0) {
            match.ranges.push_back(TextRange{});
            match.texts.emplace_back();
            continue;
        }
        match.ranges.push_back(TextRange{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
        match.texts.push_back(utf8(text, start, end));
    }
    return match;
}

}  // namespace

struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;

    // Calls `each(matcher)` for every match until it answers false; a failed search sets `error`.
    template <typename Each>
    void search(const icu::UnicodeString& text, ErrorPtr* error, Each&& each) const {
        UErrorCode status = U_ZERO_ERROR;
        // The matcher refers to `text` without copying it, so the caller's string must outlive the
        // search. If making it fails, the status keeps the code below from touching it.
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
        if (U_SUCCESS(status)) matcher->setTimeLimit(SearchWorkLimit, status);
        while (U_SUCCESS(status) && matcher->find(status)) {
            if (!each(*matcher)) break;
        }
        // `error` is written only on failure, so a caller that tests it has to clear it first.
        if (U_FAILURE(status) && error) {
            std::string reason = status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW
                                     ? "The search was stopped: it took too much work."
                                     : "The search failed.";
            *error = std::make_shared<Error>(
                ErrorDomain, status,
                base::Value{{LocalizedDescriptionKey, reason}, {"NSDebugDescription", u_errorName(status)}});
        }
    }
};

RegularExpression::RegularExpression(Private, std::string pattern, unsigned options, std::unique_ptr<Compiled> compiled)
    : pattern_(std::move(pattern)), options_(options), compiled_(std::move(compiled)) {}

RegularExpression::~RegularExpression() = default;

std::shared_ptr<RegularExpression> RegularExpression::make(std::string_view pattern, unsigned options,
                                                           ErrorPtr* error) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(regexUnicode(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (error) {
            *error = std::make_shared<Error>(
                CocoaErrorDomain, 2048,
                base::Value{{"NSInvalidValue", std::string(pattern)},
                            {LocalizedDescriptionKey, "The value \u201c" + std::string(pattern) + "\u201d is invalid."},
                            {"NSDebugDescription", format("%s at offset %d", u_errorName(status), parseError.offset)}});
        }
        return nullptr;
    }
    auto holder = std::make_unique<Compiled>();
    holder->pattern = std::move(compiled);
    return std::make_shared<RegularExpression>(Private{}, std::string(pattern), options, std::move(holder));
}

std::size_t RegularExpression::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString empty;
    // The count is read from a matcher on an empty string; nothing is searched. A failure answers
    // 0, like a pattern without groups.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(empty, status));
    return U_SUCCESS(status) ? static_cast<std::size_t>(matcher->groupCount()) : 0;
}

std::size_t RegularExpression::numberOfMatches(std::string_view text, ErrorPtr* error) const {
    icu::UnicodeString input = regexUnicode(text);
    std::size_t count = 0;
    compiled_->search(input, error, [&](icu::RegexMatcher&) {
        ++count;
        return true;
    });
    return count;
}

std::optional<RegularExpressionMatch> RegularExpression::firstMatch(std::string_view text, ErrorPtr* error) const {
    icu::UnicodeString input = regexUnicode(text);
    std::optional<RegularExpressionMatch> first;
    compiled_->search(input, error, [&](icu::RegexMatcher& matcher) {
        // Copied out here, since the matcher is gone when search() returns.
        first = makeMatch(matcher, input);
        return false;
    });
    return first;
}

std::vector<RegularExpressionMatch> RegularExpression::matches(std::string_view text, ErrorPtr* error) const {
    icu::UnicodeString input = regexUnicode(text);
    std::vector<RegularExpressionMatch> all;
    compiled_->search(input, error, [&](icu::RegexMatcher& matcher) {
        all.push_back(makeMatch(matcher, input));
        return true;
    });
    return all;
}

// Builds the output from the text between matches and the expanded template. Replacing `(b)` in
// "abc" with "[$12]" gives "a[b2]c": there is no group 12, so `$1` inserts "b" and the 2 stays as
// text.
std::string RegularExpression::replacingMatches(std::string_view text, std::string_view templ, ErrorPtr* error) const {
    icu::UnicodeString input = regexUnicode(text);
    icu::UnicodeString pattern = regexUnicode(templ);
    icu::UnicodeString out;
    // Everything in the input before this offset is already in `out`, copied or replaced.
    int32_t copied = 0;
    compiled_->search(input, error, [&](icu::RegexMatcher& matcher) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t start = matcher.start(status), end = matcher.end(status);
        out.append(input, copied, start - copied);
        copied = end;
        int32_t groups = matcher.groupCount();
        for (int32_t i = 0; i < pattern.length(); ++i) {
            char16_t c = pattern.charAt(i);
            // A backslash or dollar sign at the very end of the template has nothing to act on and
            // is copied as it is.
            if (c == u'\\' && i + 1 < pattern.length()) {
                out.append(pattern.charAt(++i));
            } else if (c == u'$' && i + 1 < pattern.length() && isAsciiDigit(pattern.charAt(i + 1))) {
                // The longest run of digits that still names an existing group.
                int32_t group = pattern.charAt(++i) - u'0';
                while (i + 1 < pattern.length() && isAsciiDigit(pattern.charAt(i + 1))) {
                    // A leading zero is allowed: with one group, "$01" reads 0, then 1, and
                    // inserts group 1.
                    int32_t longer = group * 10 + (pattern.charAt(i + 1) - u'0');
                    if (longer > groups) break;
                    group = longer;
                    ++i;
                }
                // Only a first digit can be too large, since longer numbers are checked above.
                // "$5" with two groups inserts nothing, and its digit is used up.
                if (group > groups) continue;
                UErrorCode groupStatus = U_ZERO_ERROR;
                int32_t gs = matcher.start(group, groupStatus), ge = matcher.end(group, groupStatus);
                if (U_SUCCESS(groupStatus) && gs >= 0) out.append(input, gs, ge - gs);
            } else {
                out.append(c);
            }
        }
        return true;
    });
    // Also covers no match at all, and a search stopped early: the rest of the text goes through
    // unreplaced.
    out.append(input, copied, input.length() - copied);
    std::string result;
    out.toUTF8String(result);
    return result;
}

std::string RegularExpression::description() const {
    std::string base = Object::description();
    // The format below writes the closing bracket back, so it is taken off here to avoid doubling
    // it.
    if (!base.empty() && base.back() == '>') base.pop_back();
    return format("%s> %s 0x%x", base, pattern_, options_);
}

}  // namespace base
