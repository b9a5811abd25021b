/*
 * Builds the OpenSSL store that TLS connections verify against and reuses it until the setting
 * changes. Under a mutex, trustStore compares the current setting with the cached one; when they
 * differ it gathers certificates from the system bundle and then the extra file, adds them to a
 * new store and points that store at the hashed folder. A system bundle that can't be read is
 * passed over, while an unreadable extra file leaves the store null.
 */
#include "Platform/Foundation/TrustAnchors.h"

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/OpenSSLLibrary.h"

#include <mutex>
#include <vector>

namespace base::detail {

namespace {

// Frees the certificates along with their vector. A store takes its own reference to a certificate
// added to it, so these can go once it is filled.
struct CertificatesFree {
    void operator()(std::vector<X509*>* certificates) const {
        for (X509* certificate : *certificates) openSSLLibrary().certificateFree(certificate);
        delete certificates;
    }
};

// The certificates of a PEM file; none when it cannot be read or holds none.
std::optional<std::vector<X509*>> readCertificates(const char* path) {
    const auto& ssl = openSSLLibrary();
    BIO* file = ssl.bioNewFile(path, "r");
    if (!file) return std::nullopt;
    std::vector<X509*> certificates;
    while (X509* certificate = ssl.readPEMCertificate(file, nullptr, nullptr, nullptr))
        certificates.push_back(certificate);
    ssl.clearError();  // the end of the file reads as an error
    ssl.bioFree(file);
    if (certificates.empty()) return std::nullopt;
    return certificates;
}

// A variable that is set but empty counts as unset, so the built-in location is used.
std::string defaultLocation(const char* environmentName, const char* builtIn) {
    auto fromEnvironment = environmentVariable(environmentName);
    return fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : std::string(builtIn);
}

struct StoreFree {
    void operator()(X509_STORE* store) const { openSSLLibrary().storeFree(store); }
};

}  // namespace

TrustStore trustStore() {
    static std::mutex mutex;
    // Never destroyed: the transfer threads may still connect while the process quits.
    static TrustStore& cached = *new TrustStore;
    static auto& cachedSetting = *new std::optional<AnchorsSetting>;

    const AnchorsSetting setting = currentAnchorsSetting();
    std::lock_guard lock(mutex);
    // cachedSetting starts without a value and so equals no setting, which makes the first call
    // build. A null store is cached too: an unreadable extra file is not tried again until the
    // path or the generation changes.
    if (cachedSetting == setting) return cached;
    const auto& ssl = openSSLLibrary();
    if (!ssl.loaded()) return {};  // no store: every TLS connection fails
    std::unique_ptr<std::vector<X509*>, CertificatesFree> certificates(new std::vector<X509*>);
    const std::string systemFile = defaultLocation(ssl.defaultCertificateFileVariable(), ssl.defaultCertificateFile());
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
        store = TrustStore(ssl.storeNew(), StoreFree());
        if (store) {
            for (X509* certificate : *certificates) ssl.storeAddCertificate(store.get(), certificate);
            const std::string folder =
                defaultLocation(ssl.defaultCertificateFolderVariable(), ssl.defaultCertificateFolder());
            ssl.storeLoadPath(store.get(), folder.c_str());
            ssl.clearError();
        }
    }
    cached = store;
    cachedSetting = setting;
    return cached;
}

}  // namespace base::detail
