#pragma once
// Message digests (MD5, SHA-256) of bytes or of a text's UTF-8 bytes, and cryptographic random bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

using MD5Digest = std::array<std::uint8_t, 16>;
using SHA256Digest = std::array<std::uint8_t, 32>;

MD5Digest md5(std::span<const std::uint8_t> bytes);
MD5Digest md5(std::string_view text);
SHA256Digest sha256(std::span<const std::uint8_t> bytes);
SHA256Digest sha256(std::string_view text);

// Lower-case hexadecimal, two digits per byte.
std::string hexString(std::span<const std::uint8_t> bytes);
std::string md5Hex(std::span<const std::uint8_t> bytes);
std::string md5Hex(std::string_view text);
std::string sha256Hex(std::span<const std::uint8_t> bytes);
std::string sha256Hex(std::string_view text);

// Bytes from the system's cryptographic random source.
std::vector<std::uint8_t> randomBytes(std::size_t count);
void fillRandomBytes(std::uint8_t* bytes, std::size_t count);

}  // namespace base
