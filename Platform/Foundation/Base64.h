#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648), without line breaks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view bytes);

enum class Base64DecodingOptions {
    Strict,                   // any character outside the alphabet makes the text invalid
    IgnoreUnknownCharacters,  // white space, line breaks and other strangers are skipped
};

// None for text that is not padded Base64: a length (of the alphabet characters) that is not a
// multiple of four, "=" anywhere but at the end, or an unknown character in strict mode.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text,
                                                      Base64DecodingOptions options = Base64DecodingOptions::Strict);
// The same, with the bytes as a std::string.
std::optional<std::string> base64DecodeToString(std::string_view text,
                                                Base64DecodingOptions options = Base64DecodingOptions::Strict);

}  // namespace base
