#pragma once
// libsecret, loaded once a Secret Service is found on the session bus instead of linked: it and
// libgcrypt under it cost every program about 850 bindings at start, and most sessions a program
// runs in have no such service.

#include <libsecret/secret.h>

#include <string>

namespace sys::detail {

// The libsecret functions the keychain calls (its type macros by the type functions under them).
struct SecretLibrary {
    // Why libsecret could not be loaded; empty when every function below is bound.
    std::string failure;

    decltype(&secret_service_get_type) serviceType = nullptr;
    decltype(&secret_service_open) serviceOpen = nullptr;
    decltype(&secret_service_open_finish) serviceOpenFinish = nullptr;
    decltype(&secret_service_search) serviceSearch = nullptr;
    decltype(&secret_service_search_finish) serviceSearchFinish = nullptr;
    decltype(&secret_service_store) serviceStore = nullptr;
    decltype(&secret_service_store_finish) serviceStoreFinish = nullptr;
    decltype(&secret_service_clear) serviceClear = nullptr;
    decltype(&secret_service_clear_finish) serviceClearFinish = nullptr;
    decltype(&secret_item_get_type) itemType = nullptr;
    decltype(&secret_item_get_secret) itemSecret = nullptr;
    decltype(&secret_item_get_attributes) itemAttributes = nullptr;
    decltype(&secret_value_new) valueNew = nullptr;
    decltype(&secret_value_get) valueGet = nullptr;
    decltype(&secret_value_unref) valueUnref = nullptr;

    bool loaded() const { return failure.empty(); }
};

// The process's libsecret, loaded by the first call.
const SecretLibrary& secretLibrary();

}  // namespace sys::detail
