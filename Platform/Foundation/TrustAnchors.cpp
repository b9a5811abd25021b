#include "Platform/Foundation/TrustAnchors.h"

#include "Platform/Foundation/Environment.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <mutex>
#include <vector>

namespace base::detail {

namespace {

struct CertificatesFree {
    void operator()(std::vector<X509*>* certificates) const {
        for (X509* certificate : *certificates) X509_free(certificate);
        delete certificates;
    }
};

// The certificates of a PEM file; none when it cannot be read or holds none.
std::optional<std::vector<X509*>> readCertificates(const char* path) {
    BIO* file = BIO_new_file(path, "r");
    if (!file) return std::nullopt;
    std::vector<X509*> certificates;
    while (X509* certificate = PEM_read_bio_X509(file, nullptr, nullptr, nullptr)) certificates.push_back(certificate);
    ERR_clear_error();  // the end of the file reads as an error
    BIO_free(file);
    if (certificates.empty()) return std::nullopt;
    return certificates;
}

std::string defaultLocation(const char* environmentName, const char* builtIn) {
    auto fromEnvironment = environmentVariable(environmentName);
    return fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : std::string(builtIn);
}

struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};

}  // namespace

TrustStore trustStore() {
    static std::mutex mutex;
    // Never destroyed: the transfer threads may still connect while the process quits.
    static TrustStore& cached = *new TrustStore;
    static auto& cachedSetting = *new std::optional<AnchorsSetting>;

    const AnchorsSetting setting = currentAnchorsSetting();
    std::lock_guard lock(mutex);
    if (cachedSetting == setting) return cached;
    std::unique_ptr<std::vector<X509*>, CertificatesFree> certificates(new std::vector<X509*>);
    const std::string systemFile = defaultLocation(X509_get_default_cert_file_env(), X509_get_default_cert_file());
    if (auto system = readCertificates(systemFile.c_str())) *certificates = std::move(*system);
    TrustStore store;
    bool readable = true;
    if (setting.path) {
        auto extra = readCertificates(setting.path->c_str());
        if (extra) {
            certificates->insert(certificates->end(), extra->begin(), extra->end());
        } else {
            readable = false;
        }
    }
    if (readable) {
        store = TrustStore(X509_STORE_new(), StoreFree());
        if (store) {
            for (X509* certificate : *certificates) X509_STORE_add_cert(store.get(), certificate);
            const std::string folder = defaultLocation(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
            X509_STORE_load_path(store.get(), folder.c_str());
            ERR_clear_error();
        }
    }
    cached = store;
    cachedSetting = setting;
    return cached;
}

}  // namespace base::detail
