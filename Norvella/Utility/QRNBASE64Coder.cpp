/*
 * Turns bytes into Base64 text and back, three bytes to four characters of six bits each. The
 * other overloads convert their arguments and pass them to the pointer versions, which do the
 * work. Decoding checks the whole text before it builds any output, so the answer is either
 * complete or none.
 */
#include "Norvella/Utility/QRNBASE64Coder.h"

#include <array>

namespace qrn {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const std::array<std::int8_t, 128>& decodingTable() {
    // Entries not filled in stay 0, which is also the value of 'A'. inAlphabet therefore tests for
    // 'A' by name, and sextet must only be given characters that passed it, as it does not check
    // the index.
    static const std::array<std::int8_t, 128> table = [] {
        std::array<std::int8_t, 128> t{};
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
        return t;
    }();
    return table;
}

bool inAlphabet(char c) {
    auto code = static_cast<unsigned char>(c);
    return code < 128 && (decodingTable()[code] != 0 || c == 'A');
}

std::uint8_t sextet(char c) { return static_cast<std::uint8_t>(decodingTable()[static_cast<unsigned char>(c)]); }

}  // namespace

std::string QRNBASE64Coder::encode(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    if (!bytes && length) return out;
    // Rounds up to whole groups: 1 to 3 bytes take 4 characters, 4 bytes take 8.
    out.resize(4 * ((length + 2) / 3));
    std::size_t o = 0;
    for (std::size_t i = 0; i < length; i += 3) {
        std::size_t remaining = length - i;
        // The bytes sit at the top of 24 bits, with missing ones left 0. "Ma" gives the sextets
        // 19, 22 and 4, so "TWE" and one "=".
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (remaining > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (remaining > 2) group |= bytes[i + 2];
        out[o++] = alphabet[(group >> 18) & 0x3F];
        out[o++] = alphabet[(group >> 12) & 0x3F];
        out[o++] = remaining > 1 ? alphabet[(group >> 6) & 0x3F] : '=';
        out[o++] = remaining > 2 ? alphabet[group & 0x3F] : '=';
    }
    return out;
}

std::string QRNBASE64Coder::encode(std::string_view data) {
    return encode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

std::string QRNBASE64Coder::encodeString(const std::string& text) { return encode(std::string_view(text)); }

std::optional<std::string> QRNBASE64Coder::decode(const char* characters, std::size_t length) {
    if (!characters || length % 4 != 0) return std::nullopt;
    while (length > 0 && characters[length - 1] == '=') --length;
    // A character outside the alphabet makes the text invalid rather than a silent 0 (or a read
    // past the table for bytes above 127).
    for (std::size_t i = 0; i < length; ++i) {
        if (!inAlphabet(characters[i])) return std::nullopt;
    }
    // Counted without the padding: "TWE=" leaves 3 characters and 9 / 4 = 2 bytes, "TQ==" leaves 2
    // and 1 byte.
    const std::size_t outputLength = 3 * length / 4;
    std::string out(outputLength, '\0');
    std::size_t o = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint8_t a = sextet(characters[i]);
        std::uint8_t b = i + 1 < length ? sextet(characters[i + 1]) : 0;
        std::uint8_t c = i + 2 < length ? sextet(characters[i + 2]) : 0;  // a missing character counts as "A"
        std::uint8_t d = i + 3 < length ? sextet(characters[i + 3]) : 0;
        const std::uint8_t group[3] = {static_cast<std::uint8_t>((a << 2) | (b >> 4)),
                                       static_cast<std::uint8_t>(((b & 0x0F) << 4) | (c >> 2)),
                                       static_cast<std::uint8_t>(((c & 0x03) << 6) | d)};
        for (std::uint8_t byte : group) {
            // A short last group still yields three bytes; the limit drops those that come only
            // from filled-in zeros.
            if (o < outputLength) out[o++] = static_cast<char>(byte);
        }
    }
    return out;
}

std::optional<std::string> QRNBASE64Coder::decode(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 127) return std::nullopt;
    }
    // An empty view may hold a null pointer, which the other overload refuses; this lets empty
    // text decode to an empty result.
    return decode(text.data() ? text.data() : "", text.size());
}

}  // namespace qrn
