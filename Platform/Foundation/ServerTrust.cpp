#include "Platform/Foundation/ServerTrust.h"

#include "Platform/Foundation/Digest.h"

#include <openssl/crypto.h>
#include <openssl/x509.h>

#include <string_view>

namespace base {

ServerTrust::ServerTrust(std::string host, long port, std::vector<std::string> certificates)
    : host_(std::move(host)), port_(port), certificates_(std::move(certificates)) {}

std::string ServerTrust::leafCertificateSHA256() const {
    return certificates_.empty() ? std::string() : sha256Hex(std::string_view(certificates_.front()));
}

std::string ServerTrust::publicKeySHA256() const {
    if (certificates_.empty()) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(certificates_.front().data());
    X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(certificates_.front().size()));
    if (!certificate) return {};
    unsigned char* spki = nullptr;
    int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &spki);
    X509_free(certificate);
    if (length <= 0) return {};
    std::string digest = sha256Hex(std::string_view(reinterpret_cast<char*>(spki), static_cast<size_t>(length)));
    OPENSSL_free(spki);
    return digest;
}

}  // namespace base
