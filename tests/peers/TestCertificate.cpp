#include "tests/peers/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace peers {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("test certificate: " + what); }

EVP_PKEY* newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) fail("no key");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || !X509_add_ext(certificate, extension, -1)) fail("extension");
    X509_EXTENSION_free(extension);
}

X509* newCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority) {
    X509* certificate = X509_new();
    if (!certificate) fail("no certificate");
    X509_set_version(certificate, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Orvenda test peers"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    addExtension(certificate, signer, NID_subject_key_identifier, "hash");
    if (authority) {
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        addExtension(certificate, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost,IP:::1");
        addExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    }
    if (!X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256())) fail("signing");
    return certificate;
}

void writeCertificate(const std::string& path, X509* certificate) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file || !PEM_write_X509(file, certificate)) fail("cannot write " + path);
    std::fclose(file);
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file || !PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr)) fail("cannot write " + path);
    std::fclose(file);
}

std::string hex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

}  // namespace

TestCertificate::TestCertificate() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvenda-peer-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    folder_ = pattern;
    authorityPath_ = folder_ + "/authority.pem";
    certificatePath_ = folder_ + "/server.pem";
    privateKeyPath_ = folder_ + "/server-key.pem";

    EVP_PKEY* authorityKey = newKey();
    X509* authority = newCertificate(authorityKey, "Orvenda test authority", nullptr, nullptr, true);
    EVP_PKEY* serverKey = newKey();
    X509* server = newCertificate(serverKey, "127.0.0.1", authority, authorityKey, false);
    writeCertificate(authorityPath_, authority);
    writeCertificate(certificatePath_, server);
    writeKey(privateKeyPath_, serverKey);

    unsigned char* der = nullptr;
    int length = i2d_X509(server, &der);
    if (length > 0) certificateDER_.assign(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    unsigned char* spki = nullptr;
    length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(server), &spki);
    if (length > 0) {
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(spki, static_cast<size_t>(length), digest);
        publicKeySHA256_ = hex(digest, sizeof digest);
    }
    OPENSSL_free(spki);
    X509_free(server);
    X509_free(authority);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(authorityKey);
}

TestCertificate::~TestCertificate() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::shared_ptr<TestCertificate> TestCertificate::shared() {
    static std::mutex mutex;
    static std::shared_ptr<TestCertificate> certificate;
    std::lock_guard lock(mutex);
    if (!certificate) certificate = std::make_shared<TestCertificate>();
    return certificate;
}

}  // namespace peers
