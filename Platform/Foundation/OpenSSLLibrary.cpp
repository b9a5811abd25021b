/*
 * Fills a table of function pointers from libcrypto and libssl on first use and keeps it for the
 * life of the process. The outcome is all or nothing: either every pointer is bound or all are
 * null and `failure` says why. Callers check loaded() before calling through the table; a failed
 * load is remembered, not retried.
 */
#include "Platform/Foundation/OpenSSLLibrary.h"

#include "Platform/Foundation/RuntimeLibrary.h"

#include <openssl/opensslv.h>

namespace base::detail {

namespace {

// Takes the version from the headers compiled against, so the library opened matches the
// signatures that decltype gave the pointers.
#define ORVENDA_SONAME(library) library ".so." OPENSSL_MSTR(OPENSSL_SHLIB_VERSION)

const OpenSSLLibrary* load() {
    auto* ssl = new OpenSSLLibrary;
    RuntimeLibrary crypto(ORVENDA_SONAME("libcrypto"));
    crypto.bind("EVP_Digest", ssl->digest);
    crypto.bind("EVP_MD_fetch", ssl->fetchDigest);
    crypto.bind("EVP_md5", ssl->md5);
    crypto.bind("EVP_sha256", ssl->sha256);
    crypto.bind("RAND_bytes", ssl->randomBytes);
    crypto.bind("ERR_clear_error", ssl->clearError);
    // OPENSSL_free is a macro that adds a file and line; callers of this pointer pass those
    // themselves.
    crypto.bind("CRYPTO_free", ssl->free);
    crypto.bind("BIO_new_file", ssl->bioNewFile);
    crypto.bind("BIO_free", ssl->bioFree);
    crypto.bind("PEM_read_bio_X509", ssl->readPEMCertificate);
    crypto.bind("d2i_X509", ssl->certificateFromDER);
    crypto.bind("i2d_X509", ssl->certificateToDER);
    crypto.bind("i2d_X509_PUBKEY", ssl->publicKeyToDER);
    crypto.bind("X509_get_X509_PUBKEY", ssl->certificatePublicKey);
    crypto.bind("X509_free", ssl->certificateFree);
    crypto.bind("X509_get_default_cert_file_env", ssl->defaultCertificateFileVariable);
    crypto.bind("X509_get_default_cert_file", ssl->defaultCertificateFile);
    crypto.bind("X509_get_default_cert_dir_env", ssl->defaultCertificateFolderVariable);
    crypto.bind("X509_get_default_cert_dir", ssl->defaultCertificateFolder);
    crypto.bind("X509_STORE_new", ssl->storeNew);
    crypto.bind("X509_STORE_free", ssl->storeFree);
    crypto.bind("X509_STORE_add_cert", ssl->storeAddCertificate);
    crypto.bind("X509_STORE_load_path", ssl->storeLoadPath);
    crypto.bind("OPENSSL_sk_num", ssl->stackCount);
    crypto.bind("OPENSSL_sk_value", ssl->stackValue);
    RuntimeLibrary tls(ORVENDA_SONAME("libssl"));
    tls.bind("SSL_get_peer_cert_chain", ssl->peerChain);
    // Unlike the chain above, which stays with the connection, this certificate comes with its own
    // reference, to be released through certificateFree.
    tls.bind("SSL_get1_peer_certificate", ssl->peerCertificate);
    tls.bind("SSL_CTX_set1_cert_store", ssl->setContextStore);
    if (!crypto.loaded() || !tls.loaded()) {
        *ssl = OpenSSLLibrary{};  // none of a half-bound library is used
        // Set after the reset, which would have cleared it. If both libraries failed, libcrypto's
        // reason is the one reported.
        ssl->failure = "OpenSSL could not be loaded (" + (crypto.loaded() ? tls : crypto).failure() + ")";
    }
    return ssl;
}

#undef ORVENDA_SONAME

}  // namespace

const OpenSSLLibrary& openSSLLibrary() {
    // Initialisation of a local static runs once even when several threads arrive together, so the
    // libraries are bound a single time.
    static const OpenSSLLibrary& ssl = *load();  // never destroyed: transfers may end while the process quits
    return ssl;
}

}  // namespace base::detail
