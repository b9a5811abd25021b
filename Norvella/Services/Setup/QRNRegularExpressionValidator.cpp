#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"

#include "Platform/Foundation/Text.h"

namespace qrn {

QRNRegularExpressionValidator::QRNRegularExpressionValidator() : QRNRegularExpressionValidator("^$") {}

QRNRegularExpressionValidator::QRNRegularExpressionValidator(std::string pattern)
    : regularExpression_(std::move(pattern)) {}

const base::RegularExpressionPtr& QRNRegularExpressionValidator::regex() const {
    std::call_once(compiled_, [this] { regex_ = base::RegularExpression::make(regularExpression_, 0); });
    return regex_;
}

bool QRNRegularExpressionValidator::validate(const std::optional<std::string>& text) const {
    if (!text || !regex()) return false;
    auto match = regex_->firstMatch(*text);
    if (!match) return false;
    base::TextRange range = match->range();
    return range.location == 0 && range.length == base::utf16Length(*text);
}

QRNServerURLValidator::QRNServerURLValidator() : QRNRegularExpressionValidator(serverURLPattern) {}

bool QRNServerURLValidator::validate(const std::optional<std::string>& text) const {
    return text && matchesServerAddress(*text);
}

namespace {

// The pattern's \s (the White_Space characters).
bool isPatternSpace(char16_t c) {
    switch (c) {
        case 0x0085:
        case 0x00a0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202f:
        case 0x205f:
        case 0x3000: return true;
        default: return (c >= u'\t' && c <= u'\r') || c == u' ' || (c >= 0x2000 && c <= 0x200a);
    }
}

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// [a-z\x{00a1}-\x{ffff}]: a half of a surrogate pair stands for a character past U+FFFF.
bool isHostLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= 0x00a1 && (c < 0xd800 || c > 0xdfff)); }

class ServerAddressParser {
public:
    ServerAddressParser(std::u16string_view text, std::size_t& visited) : text_(text), visited_(visited) {}

    // "http(s)://", an optional user part ending in "@", the host, an optional port, an optional path.
    bool matches() {
        std::u16string_view rest = text_;
        if (rest.starts_with(u"https://"))
            rest.remove_prefix(8);
        else if (rest.starts_with(u"http://"))
            rest.remove_prefix(7);
        else
            return false;
        // The user part and the path hold no white space; the host has characters of its own.
        std::size_t firstSpace = std::u16string_view::npos, lastSpace = std::u16string_view::npos;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            ++visited_;
            if (!isPatternSpace(rest[i])) continue;
            if (firstSpace == std::u16string_view::npos) firstSpace = i;
            lastSpace = i;
        }
        // The host and port run to the next "/" and hold no "@". So the host starts at the
        // beginning (no user part) or after an "@" with no other "@" before the next "/", and
        // each such stretch is looked at once. A user part is at least one character.
        std::size_t start = 0;
        while (true) {
            std::size_t end = start;
            while (end < rest.size() && rest[end] != u'/' && rest[end] != u'@') ++end, ++visited_;
            if (end < rest.size() && rest[end] == u'@') {
                start = end + 1;
                continue;
            }
            bool userPartFits =
                start == 0 || (start > 1 && (firstSpace == std::u16string_view::npos || firstSpace >= start - 1));
            bool pathFits = lastSpace == std::u16string_view::npos || lastSpace < end;
            if (userPartFits && pathFits && hostAndPort(rest.substr(start, end - start))) return true;
            while (end < rest.size() && rest[end] != u'@') ++end, ++visited_;
            if (end == rest.size()) return false;
            start = end + 1;
        }
    }

private:
    bool hostAndPort(std::u16string_view segment) {
        std::size_t colon = segment.find(u':');
        std::u16string_view host = segment.substr(0, colon);
        if (colon != std::u16string_view::npos) {
            std::u16string_view port = segment.substr(colon + 1);
            if (port.size() < 2 || port.size() > 5) return false;
            for (char16_t c : port) {
                ++visited_;
                if (!isAsciiDigit(c)) return false;
            }
        }
        return ipv4(host) || hostName(host);
    }

    // Four dotted numbers: the first 1-223 and the last 1-254 without leading zeros; the middle two
    // 0-255, where one or two digits may be any.
    bool ipv4(std::u16string_view host) {
        int part = 0;
        std::size_t at = 0;
        while (true) {
            std::size_t end = at;
            // Four digits already refuse the part: a long run of digits is read once, by the host name.
            while (end < host.size() && end - at < 4 && isAsciiDigit(host[end])) ++end, ++visited_;
            std::size_t digits = end - at;
            if (digits == 0 || digits > 3) return false;
            int value = 0;
            for (std::size_t i = at; i < end; ++i) value = value * 10 + (host[i] - u'0');
            bool edge = part == 0 || part == 3;
            if (edge && host[at] == u'0') return false;
            if (digits == 3 && value > (part == 0 ? 223 : part == 3 ? 254 : 255)) return false;
            if (digits == 3 && host[at] == u'0') return false;
            ++part;
            if (part == 4) return end == host.size();
            if (end >= host.size() || host[end] != u'.') return false;
            at = end + 1;
        }
    }

    // Dotted labels of lower-case letters, digits and single inner hyphens, the last of two or more
    // letters only.
    bool hostName(std::u16string_view host) {
        int labels = 0;
        std::size_t at = 0;
        while (true) {
            std::size_t end = at;
            bool lettersOnly = true;
            while (end < host.size() && host[end] != u'.') {
                ++visited_;
                char16_t c = host[end];
                bool hyphen = c == u'-';
                if (hyphen) {
                    if (end == at || end + 1 == host.size() || host[end + 1] == u'-' || host[end + 1] == u'.')
                        return false;
                    lettersOnly = false;
                } else if (isAsciiDigit(c)) {
                    lettersOnly = false;
                } else if (!isHostLetter(c)) {
                    return false;
                }
                ++end;
            }
            if (end == at) return false;
            ++labels;
            if (end == host.size()) return labels >= 2 && lettersOnly && end - at >= 2;
            at = end + 1;
        }
    }

    std::u16string_view text_;
    std::size_t& visited_;
};

}  // namespace

bool QRNServerURLValidator::matchesServerAddress(std::string_view text, std::size_t* charactersVisited) {
    std::size_t visited = 0;
    std::u16string units = base::toUTF16(text);
    bool matches = ServerAddressParser(units, visited).matches();
    if (charactersVisited) *charactersVisited = visited;
    return matches;
}

}  // namespace qrn
