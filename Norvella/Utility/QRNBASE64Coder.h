#pragma once
// The SDK's own Base64 coder (standard alphabet, "=" padding, no line breaks). Decoding is strict:
// the length must be a multiple of 4 and every character before the final "=" padding must be of
// the alphabet, otherwise it answers none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qrn {

class QRNBASE64Coder {
public:
    static std::string encode(const std::uint8_t* bytes, std::size_t length);
    // Data in, text out; the data is any sequence of bytes.
    static std::string encode(std::string_view data);
    // The text's UTF-8 bytes.
    static std::string encodeString(const std::string& text);
    // None for a null pointer or a length that is not a multiple of 4.
    static std::optional<std::string> decode(const char* characters, std::size_t length);
    // None also for text that is not ASCII.
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace qrn
