#pragma once
// What the test peers' certificates are made of: P-256 keys, authorities and server certificates
// signed by them, PEM files in temporary folders. A fixture, never product code.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace peers::pki {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// All of them throw std::runtime_error when OpenSSL fails.
Key newKey();
// An authority when `subjectAltName` is empty (e.g. "IP:127.0.0.1,DNS:localhost"), else a server
// certificate for those names; self-signed without an issuer.
Certificate newCertificate(EVP_PKEY* key, const std::string& organization, const std::string& commonName, X509* issuer,
                           EVP_PKEY* issuerKey, const std::string& subjectAltName);
void writeCertificates(const std::string& path, std::initializer_list<X509*> chain);
void writeKey(const std::string& path, EVP_PKEY* key);
// A new folder under the temporary folder whose name begins with the prefix.
std::string newTemporaryFolder(const std::string& prefix);
void removeFolder(const std::string& folder);

}  // namespace peers::pki
