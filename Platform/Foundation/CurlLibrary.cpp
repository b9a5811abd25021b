/*
 * Binds the libcurl functions by name at run time and keeps them in one table for the whole
 * process. The first request loads the library; later ones get the same table, whether loading
 * worked or not. Callers learn of a failure from the table's failure text, and curl_global_init is
 * only bound here, not called.
 */
#include "Platform/Foundation/CurlLibrary.h"

#include "Platform/Foundation/RuntimeLibrary.h"

namespace base::detail {

namespace {

const CurlLibrary* load(const char* name) {
    auto* curl = new CurlLibrary;
    RuntimeLibrary library(name);
    library.bind("curl_global_init", curl->globalInit);
    library.bind("curl_easy_init", curl->easyInit);
    library.bind("curl_easy_reset", curl->easyReset);
    library.bind("curl_easy_cleanup", curl->easyCleanup);
    library.bind("curl_easy_setopt", curl->easySetopt);
    library.bind("curl_easy_getinfo", curl->easyGetinfo);
    library.bind("curl_easy_strerror", curl->easyStrerror);
    library.bind("curl_multi_init", curl->multiInit);
    library.bind("curl_multi_setopt", curl->multiSetopt);
    library.bind("curl_multi_add_handle", curl->multiAddHandle);
    library.bind("curl_multi_remove_handle", curl->multiRemoveHandle);
    library.bind("curl_multi_socket_action", curl->multiSocketAction);
    library.bind("curl_multi_info_read", curl->multiInfoRead);
    library.bind("curl_share_init", curl->shareInit);
    library.bind("curl_share_setopt", curl->shareSetopt);
    library.bind("curl_share_cleanup", curl->shareCleanup);
    library.bind("curl_slist_append", curl->slistAppend);
    library.bind("curl_slist_free_all", curl->slistFreeAll);
    library.bind("curl_url", curl->url);
    library.bind("curl_url_set", curl->urlSet);
    library.bind("curl_url_get", curl->urlGet);
    library.bind("curl_url_cleanup", curl->urlCleanup);
    library.bind("curl_free", curl->free);
    // Checked after all the binds, so the outcome covers the functions as well as the library
    // itself.
    if (!library.loaded()) {
        *curl = CurlLibrary{};  // none of a half-bound library is used
        // Set after the table is cleared, since clearing it would wipe the text.
        curl->failure = "libcurl could not be loaded (" + library.failure() + ")";
    }
    return curl;
}

}  // namespace

const CurlLibrary& curlLibrary(const char* name) {
    // Only the first call's name counts: a later call with another name does not load again.
    static const CurlLibrary& curl = *load(name);  // never destroyed: transfers may end while the process quits
    return curl;
}

}  // namespace base::detail
