#include "tests/peers/ApplianceCertificate.h"

#include "Platform/Foundation/URLSession.h"
#include "tests/peers/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace peers {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("appliance certificate: " + what); }

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

Key newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) fail("no key");
    return Key(key);
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension || !X509_add_ext(certificate, extension, -1)) fail("extension");
    X509_EXTENSION_free(extension);
}

// An authority when `ipAddress` is empty, else a server certificate for that address.
Certificate newCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
                           const std::string& ipAddress) {
    Certificate certificate(X509_new());
    if (!certificate) fail("no certificate");
    X509* c = certificate.get();
    X509_set_version(c, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(c));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Orvenda local appliances"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509* signer = issuer ? issuer : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    addExtension(c, signer, NID_subject_key_identifier, "hash");
    if (ipAddress.empty()) {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(c, signer, NID_ext_key_usage, "serverAuth");
        addExtension(c, signer, NID_subject_alt_name, "IP:" + ipAddress);
        addExtension(c, signer, NID_authority_key_identifier, "keyid:always");
    }
    if (!X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256())) fail("signing");
    return certificate;
}

void writeCertificates(const std::string& path, std::initializer_list<X509*> chain) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) fail("cannot write " + path);
    for (X509* certificate : chain) {
        if (!PEM_write_X509(file, certificate)) fail("cannot write " + path);
    }
    std::fclose(file);
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file || !PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr)) fail("cannot write " + path);
    std::fclose(file);
}

std::string newFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvenda-appliance-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    return pattern;
}

// The run's appliance authority: its key stays in memory, its certificate in a file.
struct Authority {
    std::string folder = newFolder();
    std::string path = folder + "/appliance-authority.pem";
    std::string anchorsPath = folder + "/anchors.pem";
    Key key = newKey();
    Certificate certificate = newCertificate(key.get(), "Orvenda appliance authority", nullptr, nullptr, "");

    Authority() { writeCertificates(path, {certificate.get()}); }
    ~Authority() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Authority& authority() {
    static Authority shared;
    return shared;
}

std::mutex& authorityMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

ApplianceCertificate::ApplianceCertificate(const std::string& ipAddress, bool trusted) {
    folder_ = newFolder();
    certificatePath_ = folder_ + "/appliance.pem";
    privateKeyPath_ = folder_ + "/appliance-key.pem";
    Key serverKey = newKey();
    if (trusted) {
        std::lock_guard lock(authorityMutex());
        Authority& issuer = authority();
        Certificate server = newCertificate(serverKey.get(), ipAddress, issuer.certificate.get(), issuer.key.get(), ipAddress);
        writeCertificates(certificatePath_, {server.get()});
    } else {
        Key strangerKey = newKey();
        Certificate stranger = newCertificate(strangerKey.get(), "Unknown authority", nullptr, nullptr, "");
        Certificate server = newCertificate(serverKey.get(), ipAddress, stranger.get(), strangerKey.get(), ipAddress);
        writeCertificates(certificatePath_, {server.get(), stranger.get()});
    }
    writeKey(privateKeyPath_, serverKey.get());
}

ApplianceCertificate::~ApplianceCertificate() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ApplianceCertificate::authorityPath() {
    std::lock_guard lock(authorityMutex());
    return authority().path;
}

void trustLocalAppliances() {
    base::URLSession::restrictToLoopbackForTesting();
    std::lock_guard lock(authorityMutex());
    Authority& own = authority();
    std::ostringstream anchors;
    for (const std::string& path : {own.path, TestCertificate::shared()->authorityPath()}) {
        std::ifstream in(path);
        anchors << in.rdbuf();
    }
    std::ofstream(own.anchorsPath) << anchors.str();
    base::URLSession::setExtraTrustAnchorsFile(own.anchorsPath);
}

}  // namespace peers
