/*
 * Makes an authority and a server pair signed by it, writes them as PEM files, and keeps the
 * server certificate's DER bytes and public key hash in memory. The constructor does all of this
 * in order: the folder comes first, and the authority precedes the server certificate, which needs
 * its key. The destructor removes the folder, so the paths serve only while the object lives.
 */
#include "tests/peers/TestCertificate.h"

#include "tests/peers/CertificateMaking.h"

#include <openssl/sha.h>

#include <mutex>

namespace peers {

namespace {

std::string hex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

}  // namespace

TestCertificate::TestCertificate() {
    folder_ = pki::newTemporaryFolder("orvenda-peer");
    authorityPath_ = folder_ + "/authority.pem";
    certificatePath_ = folder_ + "/server.pem";
    privateKeyPath_ = folder_ + "/server-key.pem";

    const std::string organization = "Orvenda test peers";
    pki::Key authorityKey = pki::newKey();
    pki::Certificate authority =
        pki::newCertificate(authorityKey.get(), organization, "Orvenda test authority", nullptr, nullptr, "");
    pki::Key serverKey = pki::newKey();
    pki::Certificate server = pki::newCertificate(serverKey.get(), organization, "127.0.0.1", authority.get(),
                                                  authorityKey.get(), "IP:127.0.0.1,DNS:localhost,IP:::1");
    pki::writeCertificates(authorityPath_, {authority.get()});
    pki::writeCertificates(certificatePath_, {server.get()});
    // The authority's private key is not written out; only the server's is needed to serve.
    pki::writeKey(privateKeyPath_, serverKey.get());

    // Given a null pointer, OpenSSL allocates the buffer itself, so it is freed here after the
    // copy.
    unsigned char* der = nullptr;
    int length = i2d_X509(server.get(), &der);
    if (length > 0) certificateDER_.assign(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    unsigned char* spki = nullptr;
    // The hash covers the whole encoded key info, algorithm included: 32 bytes, so 64 hex digits.
    length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(server.get()), &spki);
    if (length > 0) {
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(spki, static_cast<size_t>(length), digest);
        publicKeySHA256_ = hex(digest, sizeof digest);
    }
    OPENSSL_free(spki);
}

TestCertificate::~TestCertificate() { pki::removeFolder(folder_); }

std::shared_ptr<TestCertificate> TestCertificate::shared() {
    static std::mutex mutex;
    static std::shared_ptr<TestCertificate> certificate;
    // Held while the pair is made, so threads that arrive together get the same one.
    std::lock_guard lock(mutex);
    if (!certificate) certificate = std::make_shared<TestCertificate>();
    return certificate;
}

}  // namespace peers
