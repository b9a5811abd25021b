/*
 * Measures, cuts, searches, converts and parses UTF-8 strings for callers that count positions in
 * UTF-16 units. Offsets are translated by walking the text one code point at a time, and the
 * substring functions are built on that walk, so a cut made through them lands on a code point
 * boundary. Unicode case mapping and case-insensitive search go through ICU's UTF-16 strings,
 * while ASCII text takes a shorter path when its case is changed. Number reading accepts a leading
 * number and ignores what follows it. The functions keep no state between calls apart from the
 * character sets that are built once.
 */
#include "Platform/Foundation/Text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace base {

namespace {

// ICU indexes with int32_t; longer texts are read up to that many bytes.
int32_t icuLength(std::string_view text) { return static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)); }

// Decodes the code point at byte `i`, advancing `i`; ill-formed sequences decode as U+FFFD.
UChar32 nextCodePoint(std::string_view text, int32_t& i, int32_t length) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    return c < 0 ? 0xFFFD : c;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), icuLength(text)));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::u16string toUTF16(std::string_view utf8Text) {
    icu::UnicodeString u = unicode(utf8Text);
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

// Unpaired surrogates have no UTF-8 form and come out as U+FFFD, so such text does not survive a
// round trip.
std::string fromUTF16(std::u16string_view utf16) {
    return utf8(icu::UnicodeString(utf16.data(), static_cast<int32_t>(std::min<std::size_t>(utf16.size(), INT32_MAX))));
}

// Counts two units for a code point above U+FFFF and one for any other: `a` followed by U+1F600 is
// five bytes and three units.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    int32_t length = icuLength(text);
    for (int32_t i = 0; i < length;) units += U16_LENGTH(nextCodePoint(text, i, length));
    return units;
}

// An offset inside a character counts as the start of that character, and one past the end gives
// the full length. In a text of one two-byte character, byte offset 1 gives 0 and byte offset 2
// gives 1.
std::size_t utf16OffsetFromUTF8(std::string_view text, std::size_t byteOffset) {
    std::size_t units = 0;
    int32_t length = icuLength(text);
    for (int32_t i = 0; i < length;) {
        UChar32 c = nextCodePoint(text, i, length);
        if (static_cast<std::size_t>(i) > byteOffset) break;
        units += U16_LENGTH(c);
    }
    return units;
}

// The reverse mapping, rounding down in the same way: for U+1F600 alone, unit offset 1 falls
// inside the surrogate pair and gives byte 0, while offset 2 gives byte 4. Offsets past the end
// give the end.
std::size_t utf8OffsetFromUTF16(std::string_view text, std::size_t unitOffset) {
    std::size_t units = 0;
    int32_t length = icuLength(text);
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        units += U16_LENGTH(nextCodePoint(text, i, length));
        if (units > unitOffset) return static_cast<std::size_t>(start);
    }
    return static_cast<std::size_t>(length);
}

// Both ends round down to a code point. In `a` followed by U+1F600, location 2 with length 1 gives
// the whole second character, while location 1 with length 1 gives an empty string.
std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length) {
    // Compares by subtraction, because `location + length` could wrap around when the length is
    // very large.
    std::size_t endUnit = length > TextRange::NotFound - location ? TextRange::NotFound : location + length;
    std::size_t start = utf8OffsetFromUTF16(text, location);
    std::size_t end = utf8OffsetFromUTF16(text, endUnit);
    return std::string(text.substr(start, end - start));
}

// A location past the end gives an empty string: the byte offset is at most the text's size, so
// substr does not throw.
std::string utf16SubstringFrom(std::string_view text, std::size_t location) {
    return std::string(text.substr(utf8OffsetFromUTF16(text, location)));
}

std::string utf16SubstringTo(std::string_view text, std::size_t index) {
    return std::string(text.substr(0, utf8OffsetFromUTF16(text, index)));
}

// The range is in UTF-16 units and covers one code point, not a whole user-visible character: a
// trailing combining mark is returned alone. For `a` followed by U+1F600, the length is 3, the cut
// at unit 2 leaves `a`, and the result is {1, 2}.
TextRange lastCharacterRange(std::string_view text) {
    std::size_t length = utf16Length(text);
    // Without this, `length - 1` below would wrap around.
    if (length == 0) return {0, 0};
    // Cutting one unit short of the end moves back to the start of a surrogate pair.
    std::size_t start = utf16Length(utf16SubstringTo(text, length - 1));
    return {start, length - start};
}

namespace {
bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string asciiUppercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}
}  // namespace

// ASCII text maps as the root locale maps it, without the trip through UTF-16 (media types,
// schemes and host names are lowered on every exchange).
std::string lowercase(std::string_view text) {
    if (isASCII(text)) return asciiLowercase(text);
    // Naming the root locale keeps the result independent of the process's default; under a
    // Turkish one, `I` would become a dotless i.
    return utf8(unicode(text).toLower(icu::Locale::getRoot()));
}

// The result can be longer than the input: a sharp s becomes `SS`.
std::string uppercase(std::string_view text) {
    if (isASCII(text)) return asciiUppercase(text);
    return utf8(unicode(text).toUpper(icu::Locale::getRoot()));
}

// Bytes of multi-byte characters lie outside A to Z and pass through unchanged, so valid UTF-8
// stays valid.
std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// With no break iterator given, ICU finds the words itself; letters after the first of a word are
// lowered, so `heLLO woRLD` becomes `Hello World`.
std::string capitalized(std::string_view text) { return utf8(unicode(text).toTitle(nullptr, icu::Locale::getRoot())); }

// One forward pass notes where the first non-space character starts and where the latest one ends,
// so inner white space is kept. For two spaces, `hi` and a space, `first` is 2 and `last` is 4.
// Decoding code points also lets it trim multi-byte spaces such as U+00A0.
std::string trimWhitespaceAndNewlines(std::string_view text) {
    int32_t length = icuLength(text);
    int32_t first = -1, last = 0;
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        if (!u_isUWhiteSpace(nextCodePoint(text, i, length))) {
            if (first < 0) first = start;
            last = i;
        }
    }
    if (first < 0) return {};
    return std::string(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)));
}

// An empty prefix matches nothing, unlike in `starts_with`; the suffix and substring tests treat
// an empty argument the same way.
bool hasPrefix(std::string_view text, std::string_view prefix) { return !prefix.empty() && text.starts_with(prefix); }

bool hasSuffix(std::string_view text, std::string_view suffix) { return !suffix.empty() && text.ends_with(suffix); }

bool contains(std::string_view text, std::string_view needle, CaseSensitivity sensitivity) {
    if (needle.empty()) return false;
    if (sensitivity == CaseSensitivity::Sensitive) return text.find(needle) != std::string_view::npos;
    // Full case folding on both sides can change lengths, so a sharp s matches `SS`.
    icu::UnicodeString haystack = unicode(text).foldCase(U_FOLD_CASE_DEFAULT);
    return haystack.indexOf(unicode(needle).foldCase(U_FOLD_CASE_DEFAULT)) >= 0;
}

// Yields one part more than there are separators, keeping empty ones: `a,,b` gives `a`, an empty
// string and `b`, and an empty text gives one empty part.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    // An empty separator would match at `start` without moving it, and the loop would never end.
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
        parts.emplace_back(text.substr(start, at - start));
    parts.emplace_back(text.substr(start));
    return parts;
}

// Undoes `split` when given the same separator.
std::string join(const std::vector<std::string>& components, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i) out += separator;
        out += components[i];
    }
    return out;
}

// Matches are taken from left to right without overlap, and inserted text is not searched again:
// replacing `a` with `aa` in `aba` gives `aabaa`.
std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement) {
    if (target.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(target, start)) != std::string_view::npos; start = at + target.size()) {
        out.append(text.substr(start, at - start));
        out.append(replacement);
    }
    out.append(text.substr(start));
    return out;
}

// Orders runs of digits by value and everything else by UTF-16 unit, so `file9` comes before
// `file10`. Leading zeros do not count: `a01` and `a1` are the same. Runs are compared as text,
// never converted, so their length cannot overflow anything.
ComparisonResult compareNumeric(std::string_view aText, std::string_view bText) {
    std::u16string a = toUTF16(aText), b = toUTF16(bText);
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            while (i < a.size() && a[i] == u'0') ++i;
            while (j < b.size() && b[j] == u'0') ++j;
            std::size_t ai = i, bj = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            std::u16string_view da(a.data() + ai, i - ai), db(b.data() + bj, j - bj);
            // With leading zeros gone, the longer run is the larger number; at equal length, text
            // order is numeric order.
            if (da.size() != db.size())
                return da.size() < db.size() ? ComparisonResult::Ascending : ComparisonResult::Descending;
            if (int order = da.compare(db))
                return order < 0 ? ComparisonResult::Ascending : ComparisonResult::Descending;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? ComparisonResult::Ascending : ComparisonResult::Descending;
        ++i, ++j;
    }
    // When one text is used up first it sorts first: `1.2` comes before `1.2.0`.
    bool aLeft = i < a.size(), bLeft = j < b.size();
    if (aLeft == bLeft) return ComparisonResult::Same;
    return aLeft ? ComparisonResult::Descending : ComparisonResult::Ascending;
}

// Bytes of 128 and above are skipped, so a non-ASCII character adds nothing to the set.
AllowedCharacters::AllowedCharacters(std::string_view characters) {
    for (unsigned char c : characters)
        if (c < 128) set_.set(c);
}

AllowedCharacters AllowedCharacters::adding(std::string_view characters) const {
    AllowedCharacters more = *this;
    for (unsigned char c : characters)
        if (c < 128) more.set_.set(c);
    return more;
}

namespace {
AllowedCharacters alphanumericsAnd(std::string_view extra) {
    std::string all(extra);
    for (char c = 'a'; c <= 'z'; ++c) all += c;
    for (char c = 'A'; c <= 'Z'; ++c) all += c;
    for (char c = '0'; c <= '9'; ++c) all += c;
    return AllowedCharacters(all);
}
}  // namespace

// Built once: every URL a request makes is encoded with one of these.
AllowedCharacters AllowedCharacters::unreserved() {
    static const AllowedCharacters set = alphanumericsAnd("-._~");
    return set;
}
// Leaves `&`, `=` and `+` as they are, which suits a whole query; a single parameter value
// containing them needs a narrower set such as `unreserved`.
AllowedCharacters AllowedCharacters::urlQuery() {
    static const AllowedCharacters set = alphanumericsAnd("!$&'()*+,-./:;=?@_~");
    return set;
}
// Lacks the `;` and `?` of the query set, so a `?` in a path is not taken for the start of the
// query.
AllowedCharacters AllowedCharacters::urlPath() {
    static const AllowedCharacters set = alphanumericsAnd("!$&'()*+,-./:=@_~");
    return set;
}

// Works on bytes, so each byte of a multi-byte character is judged and escaped separately. The
// built-in sets do not allow `%`, so with them encoding twice turns a space into `%2520`.
std::string addingPercentEncoding(std::string_view text, const AllowedCharacters& allowed) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (allowed.allows(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The unsigned byte keeps both indexes within 0 to 15: 0x2F gives 2 and 15, hence
            // `%2F`.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Fails as a whole instead of leaving a bad escape in place. A `+` stays a plus and does not
// become a space.
std::optional<std::string> removingPercentEncoding(std::string_view text) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both hex digits must exist: for `%4` at index 0, 0 + 2 reaches the size 2 and decoding
        // fails.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked after decoding, since escapes can spell any bytes: `%FF` is well formed as an escape
    // but not as UTF-8.
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

bool isValidUTF8(std::string_view text) {
    int32_t length = icuLength(text);
    // A text beyond ICU's index range would have an unchecked tail, so it is refused.
    if (static_cast<std::size_t>(length) != text.size()) return false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Calls the macro directly because `nextCodePoint` would hide an error behind U+FFFD,
        // which is also a valid character in its own right.
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

namespace {

// Skips leading white space, as the platform's number reading does.
std::size_t skipWhitespace(std::string_view text) {
    int32_t length = icuLength(text);
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        if (!u_isUWhiteSpace(nextCodePoint(text, i, length))) return static_cast<std::size_t>(start);
    }
    return static_cast<std::size_t>(length);
}

bool asciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Reads an optional sign and the digits after it, stopping at the first other character: ` -12abc`
// gives -12 and `abc` gives 0. Values out of range are clamped to the nearest limit.
long long integerValue(std::string_view text) {
    std::size_t i = skipWhitespace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number so that the minimum value has room.
    long long value = 0;
    bool overflow = false;
    for (; i < text.size() && asciiDigit(text[i]); ++i) {
        int digit = text[i] - '0';
        // Tests before multiplying, as signed overflow is undefined. With `value` at
        // -922337203685477580, a digit 8 still fits and gives exactly LLONG_MIN, while for 9 the
        // bound is -922337203685477579 and overflow is set.
        if (value < (LLONG_MIN + digit) / 10) overflow = true;
        if (!overflow) value = value * 10 - digit;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return value;
    // 9223372036854775808 without a minus sign accumulates to LLONG_MIN without overflow, yet its
    // negation does not fit.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

int intValue(std::string_view text) {
    long long value = integerValue(text);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Marks out the number by hand before converting, so words such as `inf` and `nan` give 0 and
// trailing text is ignored. The sign is read here because from_chars rejects a leading plus.
double doubleValue(std::string_view text) {
    std::size_t i = skipWhitespace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t start = i, digits = 0;
    for (; i < text.size() && asciiDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && asciiDigit(text[i]); ++i) ++digits;
    // Digits on either side of the point suffice: `.5` and `5.` are numbers, a lone `.` is not.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        // An `e` without digits after it is not an exponent, so `2em` reads as 2.
        if (e < text.size() && asciiDigit(text[e])) {
            for (i = e; i < text.size() && asciiDigit(text[i]); ++i) {}
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    (void)end;
    // from_chars reports both cases with the same error and leaves `value` unchanged.
    if (error == std::errc::result_out_of_range) {
        // Overflow or underflow: tell them apart by the decimal magnitude of the number.
        std::string_view number = text.substr(start, i - start);
        long long magnitude = 0;
        std::size_t e = number.find_first_of("eE");
        if (e != std::string_view::npos) magnitude = integerValue(number.substr(e + 1));
        std::string_view mantissa = number.substr(0, e);
        // Without a point, find gives npos, and the minimum places the point at the mantissa's
        // end.
        std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        std::size_t firstSignificant = mantissa.find_first_of("123456789");
        // `1e400` has its first significant digit one place before the point, so 400 + 1 = 401 and
        // the result is infinity. In `0.001e-400` that digit is three places past the point, so
        // -400 - 3 = -403 and the result is zero.
        if (firstSignificant < point)
            magnitude += static_cast<long long>(point - firstSignificant);
        else if (firstSignificant != std::string_view::npos)
            magnitude -= static_cast<long long>(firstSignificant - point);
        bool tiny = magnitude <= 0;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    // Applied last, so `-1e400` gives negative infinity and `-0` gives negative zero.
    return negative ? -value : value;
}

}  // namespace base
