#include "Platform/Foundation/Digest.h"

#include "Platform/Foundation/OpenSSLLibrary.h"

#include <openssl/opensslv.h>
#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <random>

namespace base {

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* type, const void* data, std::size_t size) {
    std::array<std::uint8_t, N> out{};
    unsigned int length = 0;
    // EVP_Digest only fails on allocation failure; the result is then all zeros, as it is without
    // OpenSSL.
    if (type) detail::openSSLLibrary().digest(data, size, out.data(), &length, type, nullptr);
    return out;
}

// Fetched once: given the built-in objects, each digest looks its implementation up anew, which
// costs more than hashing a certificate.
const EVP_MD* fetched(const char* name, const EVP_MD* (*builtIn)()) {
    const auto& ssl = detail::openSSLLibrary();
    if (!ssl.loaded()) return nullptr;
#if OPENSSL_VERSION_MAJOR >= 3
    if (const EVP_MD* type = ssl.fetchDigest(nullptr, name, nullptr)) return type;  // kept for the process
#else
    (void)name;
#endif
    return builtIn();
}

const EVP_MD* md5Type() {
    static const EVP_MD* type = fetched("MD5", detail::openSSLLibrary().md5);
    return type;
}

const EVP_MD* sha256Type() {
    static const EVP_MD* type = fetched("SHA256", detail::openSSLLibrary().sha256);
    return type;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

MD5Digest md5(std::span<const std::uint8_t> bytes) { return digest<16>(md5Type(), bytes.data(), bytes.size()); }
MD5Digest md5(std::string_view text) { return md5(bytesOf(text)); }
SHA256Digest sha256(std::span<const std::uint8_t> bytes) {
    return digest<32>(sha256Type(), bytes.data(), bytes.size());
}
SHA256Digest sha256(std::string_view text) { return sha256(bytesOf(text)); }

std::string hexString(std::span<const std::uint8_t> bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

std::string md5Hex(std::span<const std::uint8_t> bytes) { return hexString(md5(bytes)); }
std::string md5Hex(std::string_view text) { return hexString(md5(text)); }
std::string sha256Hex(std::span<const std::uint8_t> bytes) { return hexString(sha256(bytes)); }
std::string sha256Hex(std::string_view text) { return hexString(sha256(text)); }

// Straight from the kernel's source, which is also what OpenSSL seeds from: asking OpenSSL would
// first load its configuration and start its generators, milliseconds of a program's start.
void fillRandomBytes(std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got > 0) {
            bytes += got;
            count -= static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            // A kernel without the call: OpenSSL finds a source of its own.
            while (count > 0) {
                const int chunk = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
                const auto& ssl = detail::openSSLLibrary();
                if (!ssl.loaded() || ssl.randomBytes(bytes, chunk) != 1) {
                    std::random_device device;
                    for (int i = 0; i < chunk; ++i) bytes[i] = static_cast<std::uint8_t>(device());
                }
                bytes += chunk;
                count -= static_cast<std::size_t>(chunk);
            }
        }
    }
}

std::vector<std::uint8_t> randomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    fillRandomBytes(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace base
