/*
 * Computes lower-case hex SHA-256 digests of a chain's first certificate, one over its DER bytes
 * and one over the public key that OpenSSL re-encodes from it.
 */
#include "Platform/Foundation/ServerTrust.h"

#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/OpenSSLLibrary.h"

#include <string_view>

namespace base {

ServerTrust::ServerTrust(std::string host, long port, std::vector<std::string> certificates)
    : host_(std::move(host)), port_(port), certificates_(std::move(certificates)) {}

std::string ServerTrust::leafCertificateSHA256() const {
    return certificates_.empty() ? std::string() : sha256Hex(std::string_view(certificates_.front()));
}

// Also empty when OpenSSL is not loaded or cannot parse the certificate.
std::string ServerTrust::publicKeySHA256() const {
    const auto& ssl = detail::openSSLLibrary();
    if (certificates_.empty() || !ssl.loaded()) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(certificates_.front().data());
    // The parser advances `bytes`, so it is a local pointer.
    X509* certificate = ssl.certificateFromDER(nullptr, &bytes, static_cast<long>(certificates_.front().size()));
    if (!certificate) return {};
    unsigned char* spki = nullptr;
    // With `spki` null the encoder allocates the buffer, released below with OpenSSL's own free.
    int length = ssl.publicKeyToDER(ssl.certificatePublicKey(certificate), &spki);
    ssl.certificateFree(certificate);
    if (length <= 0) return {};
    std::string digest = sha256Hex(std::string_view(reinterpret_cast<char*>(spki), static_cast<size_t>(length)));
    ssl.free(spki, OPENSSL_FILE, OPENSSL_LINE);
    return digest;
}

}  // namespace base
