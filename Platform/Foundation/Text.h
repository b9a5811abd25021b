#pragma once
// Text helpers over UTF-8 std::string that count and index as the platform does: in UTF-16 code
// units (an emoji outside the BMP is 2 units, "é" is 1). Ill-formed UTF-8 counts as U+FFFD. Texts are
// read up to 2 GiB, the limit of ICU's indexes.

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// A location and a length in UTF-16 units; `location` is NotFound for "no range".
struct TextRange {
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);
    std::size_t location = NotFound;
    std::size_t length = 0;

    bool found() const { return location != NotFound; }
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

enum class ComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

std::u16string toUTF16(std::string_view utf8);
std::string fromUTF16(std::u16string_view utf16);  // a lone surrogate becomes U+FFFD

std::size_t utf16Length(std::string_view text);
// Offsets between the two encodings. A UTF-8 offset inside a character, or a UTF-16 offset between
// the two halves of a surrogate pair, moves back to the start of that character; offsets past the
// end give the end.
std::size_t utf16OffsetFromUTF8(std::string_view text, std::size_t byteOffset);
std::size_t utf8OffsetFromUTF16(std::string_view text, std::size_t unitOffset);

// The characters in [location, location + length) counted in UTF-16 units, clamped to the text.
// A bound that falls inside a surrogate pair moves back to the pair's start, so the result is always
// valid UTF-8 and substring(0, n) + substring(n, rest) is the whole text.
std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length);
std::string utf16SubstringFrom(std::string_view text, std::size_t location);
std::string utf16SubstringTo(std::string_view text, std::size_t index);
// The UTF-16 range of the last character (a surrogate pair as one); empty at 0 for the empty text.
TextRange lastCharacterRange(std::string_view text);

// Locale-independent case mapping (full Unicode mappings: "ß" upper-cases to "SS").
std::string lowercase(std::string_view text);
std::string uppercase(std::string_view text);
// Only A-Z mapped: for protocol words (schemes, tags, header names), whatever the text's bytes.
std::string asciiLowercase(std::string_view text);
// The first letter of each word upper (title) case, the others lower case.
std::string capitalized(std::string_view text);

// Removes Unicode white space and line separators from both ends.
std::string trimWhitespaceAndNewlines(std::string_view text);

// As on the platform, an empty prefix, suffix or needle is never found.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
enum class CaseSensitivity { Sensitive, Insensitive };
// Insensitive compares by Unicode case folding.
bool contains(std::string_view text, std::string_view needle, CaseSensitivity sensitivity = CaseSensitivity::Sensitive);

// "a,,b" by "," is {"a", "", "b"}; an empty separator gives the whole text as the one component.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& components, std::string_view separator);
std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement);

// Compares runs of digits by their numeric value and everything else unit by unit, so "8.0" is
// after "7.1.2" and "1.10" after "1.9".
ComparisonResult compareNumeric(std::string_view a, std::string_view b);

// The ASCII characters a percent-encoded text may keep as they are; every other byte is escaped.
class AllowedCharacters {
public:
    explicit AllowedCharacters(std::string_view characters);
    // Letters, digits and "-._~" (RFC 3986 unreserved).
    static AllowedCharacters unreserved();
    // The platform's sets for a URL's query and path.
    static AllowedCharacters urlQuery();
    static AllowedCharacters urlPath();

    // This set and the given characters.
    AllowedCharacters adding(std::string_view characters) const;

    bool allows(unsigned char byte) const { return byte < 128 && set_.test(byte); }

private:
    std::bitset<128> set_;
};

// Well-formed UTF-8: no overlong forms, surrogates or code points beyond U+10FFFF. Texts longer
// than 2 GiB count as not.
bool isValidUTF8(std::string_view text);

// Every UTF-8 byte outside the set as "%XX" (upper-case hex).
std::string addingPercentEncoding(std::string_view text, const AllowedCharacters& allowed);
// None when a "%" is not followed by two hex digits or the bytes are not valid UTF-8.
std::optional<std::string> removingPercentEncoding(std::string_view text);

// Numbers read as the platform reads them from text: leading white space skipped, an optional sign,
// digits up to the first non-digit; 0 when there are none. Too large values clamp to the type's range.
int intValue(std::string_view text);
long long integerValue(std::string_view text);
// Also a fraction and an exponent, always with "." as decimal point.
double doubleValue(std::string_view text);

}  // namespace base
