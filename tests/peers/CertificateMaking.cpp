/*
 * Builds X.509 certificates with OpenSSL and writes them and their keys as PEM files. A caller
 * makes a key, has newCertificate() fill in and sign a certificate with it or with an issuer's
 * key, then writes both into a folder from newTemporaryFolder(), which it must later pass to
 * removeFolder().
 */
#include "tests/peers/CertificateMaking.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace peers::pki {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("test peer certificate: " + what); }

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context gives the extension code both certificates: the subject key identifier is
    // computed from the subject, the authority key identifier is taken from the issuer.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension || !X509_add_ext(certificate, extension, -1)) fail("extension");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

void addName(X509_NAME* name, const char* field, const std::string& value) {
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1,
                               0);
}

}  // namespace

Key newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) fail("no key");
    return Key(key);
}

Certificate newCertificate(EVP_PKEY* key, const std::string& organization, const std::string& commonName, X509* issuer,
                           EVP_PKEY* issuerKey, const std::string& subjectAltName) {
    Certificate certificate(X509_new());
    if (!certificate) fail("no certificate");
    X509* c = certificate.get();
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(c, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial positive and within 16 bytes: a first byte of 0xFF
    // becomes 0x7F.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(c));
    BN_free(number);
    // Starting an hour back tolerates a clock that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    addName(name, "O", organization);
    addName(name, "CN", commonName);
    X509* signer = issuer ? issuer : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    // Must follow X509_set_pubkey, since "hash" is a digest of the public key.
    addExtension(c, signer, NID_subject_key_identifier, "hash");
    if (subjectAltName.empty()) {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(c, signer, NID_ext_key_usage, "serverAuth");
        addExtension(c, signer, NID_subject_alt_name, subjectAltName);
        // "always" makes this fail unless the issuer has a subject key identifier, which every
        // certificate made here gets.
        addExtension(c, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (!X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256())) fail("signing");
    return certificate;
}

void writeCertificates(const std::string& path, std::initializer_list<X509*> chain) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) fail("cannot write " + path);
    for (X509* certificate : chain) {
        if (!PEM_write_X509(file, certificate)) {
            std::fclose(file);
            fail("cannot write " + path);
        }
    }
    std::fclose(file);
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) fail("cannot write " + path);
    // No cipher and no passphrase: the key is written unencrypted.
    const bool written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    if (!written) fail("cannot write " + path);
}

std::string newTemporaryFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so the buffer must be writable and then holds
    // the real name.
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    return pattern;
}

void removeFolder(const std::string& folder) {
    // Errors are dropped so that destructors can call this without a filesystem exception
    // escaping.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace peers::pki
