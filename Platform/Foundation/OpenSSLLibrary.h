#pragma once
// OpenSSL's libcrypto and libssl, loaded by their first user instead of linked: binding them cost
// every program about 4,000 symbols at start, and nothing before the first frame hashes or speaks
// TLS (libcurl, itself loaded at run time, brings its own copy of the same libraries).

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

namespace base::detail {

// The OpenSSL functions the platform calls (the stack and free macros by the functions under them).
struct OpenSSLLibrary {
    // Why OpenSSL could not be loaded; empty when every function below is bound.
    std::string failure;

    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_MD_fetch) fetchDigest = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&RAND_bytes) randomBytes = nullptr;
    decltype(&ERR_clear_error) clearError = nullptr;
    decltype(&CRYPTO_free) free = nullptr;
    decltype(&BIO_new_file) bioNewFile = nullptr;
    decltype(&BIO_free) bioFree = nullptr;
    decltype(&PEM_read_bio_X509) readPEMCertificate = nullptr;
    decltype(&d2i_X509) certificateFromDER = nullptr;
    decltype(&i2d_X509) certificateToDER = nullptr;
    decltype(&i2d_X509_PUBKEY) publicKeyToDER = nullptr;
    decltype(&X509_get_X509_PUBKEY) certificatePublicKey = nullptr;
    decltype(&X509_free) certificateFree = nullptr;
    decltype(&X509_get_default_cert_file_env) defaultCertificateFileVariable = nullptr;
    decltype(&X509_get_default_cert_file) defaultCertificateFile = nullptr;
    decltype(&X509_get_default_cert_dir_env) defaultCertificateFolderVariable = nullptr;
    decltype(&X509_get_default_cert_dir) defaultCertificateFolder = nullptr;
    decltype(&X509_STORE_new) storeNew = nullptr;
    decltype(&X509_STORE_free) storeFree = nullptr;
    decltype(&X509_STORE_add_cert) storeAddCertificate = nullptr;
    decltype(&X509_STORE_load_path) storeLoadPath = nullptr;
    decltype(&OPENSSL_sk_num) stackCount = nullptr;
    decltype(&OPENSSL_sk_value) stackValue = nullptr;
    decltype(&SSL_get_peer_cert_chain) peerChain = nullptr;
    decltype(&SSL_get1_peer_certificate) peerCertificate = nullptr;
    decltype(&SSL_CTX_set1_cert_store) setContextStore = nullptr;

    bool loaded() const { return failure.empty(); }
};

// The process's OpenSSL, loaded by the first call.
const OpenSSLLibrary& openSSLLibrary();

}  // namespace base::detail
