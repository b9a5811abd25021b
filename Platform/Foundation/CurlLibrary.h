#pragma once
// libcurl, loaded by its first user instead of linked: binding it and the libraries it pulls in
// cost every program about 10 ms at start, and most make no request then.

#include <curl/curl.h>

#include <string>

namespace base::detail {

// The libcurl functions the platform calls, named apart from curl.h's type-checking macros.
struct CurlLibrary {
    // Why libcurl could not be loaded; empty when every function below is bound.
    std::string failure;

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_setopt) multiSetopt = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_socket_action) multiSocketAction = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_share_init) shareInit = nullptr;
    decltype(&curl_share_setopt) shareSetopt = nullptr;
    decltype(&curl_share_cleanup) shareCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_free) free = nullptr;

    bool loaded() const { return failure.empty(); }
};

// The process's libcurl, loaded by the first call from the library `name` (tests give one that
// cannot be loaded); every later call answers the same, whatever name it gives.
const CurlLibrary& curlLibrary(const char* name = "libcurl.so.4");

}  // namespace base::detail
