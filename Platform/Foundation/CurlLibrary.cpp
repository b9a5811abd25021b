#include "Platform/Foundation/CurlLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace base::detail {

namespace {

std::string lastLoadError() {
    const char* error = dlerror();
    return error ? error : "no reason given";
}

const CurlLibrary* load(const char* name) {
    auto* curl = new CurlLibrary;
    // The library stays for the life of the process, as it would linked.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    bool bound = library != nullptr;
    auto bind = [&](const char* symbol, auto& into) {
        if (!bound) return;
        into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(dlsym(library, symbol));
        bound = into != nullptr;
    };
    bind("curl_global_init", curl->globalInit);
    bind("curl_easy_init", curl->easyInit);
    bind("curl_easy_reset", curl->easyReset);
    bind("curl_easy_cleanup", curl->easyCleanup);
    bind("curl_easy_setopt", curl->easySetopt);
    bind("curl_easy_getinfo", curl->easyGetinfo);
    bind("curl_easy_strerror", curl->easyStrerror);
    bind("curl_multi_init", curl->multiInit);
    bind("curl_multi_setopt", curl->multiSetopt);
    bind("curl_multi_add_handle", curl->multiAddHandle);
    bind("curl_multi_remove_handle", curl->multiRemoveHandle);
    bind("curl_multi_socket_action", curl->multiSocketAction);
    bind("curl_multi_info_read", curl->multiInfoRead);
    bind("curl_share_init", curl->shareInit);
    bind("curl_share_setopt", curl->shareSetopt);
    bind("curl_share_cleanup", curl->shareCleanup);
    bind("curl_slist_append", curl->slistAppend);
    bind("curl_slist_free_all", curl->slistFreeAll);
    bind("curl_url", curl->url);
    bind("curl_url_set", curl->urlSet);
    bind("curl_url_get", curl->urlGet);
    bind("curl_url_cleanup", curl->urlCleanup);
    bind("curl_free", curl->free);
    if (!bound) {
        *curl = CurlLibrary{};  // none of a half-bound library is used
        curl->failure = "libcurl could not be loaded (" + lastLoadError() + ")";
    }
    return curl;
}

}  // namespace

const CurlLibrary& curlLibrary(const char* name) {
    static const CurlLibrary& curl = *load(name);  // never destroyed: transfers may end while the process quits
    return curl;
}

}  // namespace base::detail
