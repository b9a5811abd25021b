/*
 * Binds the libsecret functions into a table on first use and keeps that one outcome, success or
 * failure, for the rest of the process.
 */
#include "Platform/Services/SecretLibrary.h"

#include "Platform/Foundation/RuntimeLibrary.h"

namespace sys::detail {

namespace {

const SecretLibrary* load() {
    auto* secret = new SecretLibrary;
    base::detail::RuntimeLibrary library("libsecret-1.so.0");
    library.bind("secret_service_get_type", secret->serviceType);
    library.bind("secret_service_open", secret->serviceOpen);
    library.bind("secret_service_open_finish", secret->serviceOpenFinish);
    library.bind("secret_service_search", secret->serviceSearch);
    library.bind("secret_service_search_finish", secret->serviceSearchFinish);
    library.bind("secret_service_store", secret->serviceStore);
    library.bind("secret_service_store_finish", secret->serviceStoreFinish);
    library.bind("secret_service_clear", secret->serviceClear);
    library.bind("secret_service_clear_finish", secret->serviceClearFinish);
    library.bind("secret_item_get_type", secret->itemType);
    library.bind("secret_item_get_secret", secret->itemSecret);
    library.bind("secret_item_get_attributes", secret->itemAttributes);
    library.bind("secret_value_new", secret->valueNew);
    library.bind("secret_value_get", secret->valueGet);
    library.bind("secret_value_unref", secret->valueUnref);
    if (!library.loaded()) {
        *secret = SecretLibrary{};  // none of a half-bound library is used
        // Set after the reset, which would clear it. The fixed words keep it from being empty, so
        // loaded() answers false even if the library gives no reason.
        secret->failure = "libsecret could not be loaded (" + library.failure() + ")";
    }
    return secret;
}

}  // namespace

const SecretLibrary& secretLibrary() {
    // The static's initialisation runs load once even when threads race here. A failure is
    // therefore not retried: later calls get the same table with null functions, so loaded() has
    // to be checked before calling through it.
    static const SecretLibrary& secret = *load();  // never destroyed: used while the process quits
    return secret;
}

}  // namespace sys::detail
