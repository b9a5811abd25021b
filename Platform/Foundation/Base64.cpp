/*
 * Turns bytes into Base64 text and back through 24-bit groups, each holding three bytes or four
 * characters of six bits. Encoding writes the whole groups, then pads what is left. Decoding looks
 * characters up in a table built at compile time from the encoder's alphabet, and counts
 * characters and padding to decide whether the last group is complete.
 */
#include "Platform/Foundation/Base64.h"

#include <array>

namespace base {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    // Stops at 64 to leave out the string's terminating null, so a null byte in the text stays
    // unknown (-1).
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(Alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> Values = makeTable();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += Alphabet[(group >> 18) & 63];
        out += Alphabet[(group >> 12) & 63];
        out += Alphabet[(group >> 6) & 63];
        out += Alphabet[group & 63];
    }
    std::size_t left = bytes.size() - i;
    if (left > 0) {
        // Missing bytes count as zero bits: the single byte 77 gives the values 19 and 16, hence
        // "TQ==".
        std::uint32_t group = bytes[i] << 16;
        if (left == 2) group |= bytes[i + 1] << 8;
        out += Alphabet[(group >> 18) & 63];
        out += Alphabet[(group >> 12) & 63];
        out += left == 2 ? Alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    return base64Encode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text, Base64DecodingOptions options) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0;   // characters of the current group
    int padding = 0;  // "=" seen; only more "=" may follow
    // Unsigned, because a plain char may be negative and would index outside the table.
    for (unsigned char c : text) {
        if (c == '=') {
            // Padding completes the last group only, after at least two characters of it.
            if (filled + padding < 2) return std::nullopt;
            if (++padding + filled > 4) return std::nullopt;
            continue;
        }
        int8_t value = Values[c];
        if (value < 0) {
            if (options == Base64DecodingOptions::IgnoreUnknownCharacters) continue;
            return std::nullopt;
        }
        // A letter after padding is refused, so two padded texts joined together do not decode.
        if (padding > 0) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++filled == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    if (filled == 0 && padding == 0) return out;
    // A sum of 4 means two or three characters here, since padding after fewer was refused above.
    // "TQ==" has the group 1232, which shifted by 12 bits gives the byte 77.
    if (filled + padding != 4) return std::nullopt;
    // Two characters carry one byte, three carry two.
    group <<= 6 * padding;
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (filled == 3) out.push_back(static_cast<std::uint8_t>(group >> 8));
    return out;
}

std::optional<std::string> base64DecodeToString(std::string_view text, Base64DecodingOptions options) {
    auto bytes = base64Decode(text, options);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace base
