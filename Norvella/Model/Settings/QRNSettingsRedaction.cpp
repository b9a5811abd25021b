#include "Norvella/Model/Settings/QRNSettingsRedaction.h"

namespace qrn {

std::optional<std::string> QRNRedactedApplicationKey(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    // Count characters, not bytes, so a multi-byte character is never cut.
    std::size_t start = key->size();
    int characters = 0;
    while (start > 0 && characters < 5) {
        --start;
        if ((static_cast<unsigned char>((*key)[start]) & 0xC0) != 0x80) ++characters;
    }
    if (characters <= 4) return std::string("****");
    std::size_t tail = start;
    // Step forward over the fifth-last character.
    do {
        ++tail;
    } while (tail < key->size() && (static_cast<unsigned char>((*key)[tail]) & 0xC0) == 0x80);
    return "****" + key->substr(tail);
}

std::optional<std::string> QRNRedactedServerURL(const std::optional<std::string>& url) {
    if (!url) return std::nullopt;
    std::size_t scheme = url->find("://");
    std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    // A user part may itself hold "/" (the address pattern allows any non-blank text before "@"),
    // so everything up to the last "@" goes, not only the authority's.
    std::size_t end = url->find_first_of("?#", start);
    if (end == std::string::npos) end = url->size();
    std::size_t at = url->substr(start, end - start).rfind('@');
    if (at == std::string::npos) return url;
    return url->substr(0, start) + url->substr(start + at + 1);
}

}  // namespace qrn
