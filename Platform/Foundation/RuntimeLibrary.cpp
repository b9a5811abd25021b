/*
 * Opens a shared library with dlopen and looks up its functions one by one; the first failed
 * lookup keeps the loader's message and clears the handle, which makes later binds do nothing.
 */
#include "Platform/Foundation/RuntimeLibrary.h"

#include <dlfcn.h>

namespace base::detail {

namespace {
// dlerror gives null when no error is pending, hence the fallback.
std::string loaderError(const std::string& otherwise) {
    const char* error = dlerror();
    return error ? error : otherwise;
}
}  // namespace

RuntimeLibrary::RuntimeLibrary(const char* name, bool onlyIfLoaded)
    : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL | (onlyIfLoaded ? RTLD_NOLOAD : 0))) {
    if (!handle_) failure_ = loaderError(std::string("cannot load ") + name);
}

void* RuntimeLibrary::address(const char* symbol) {
    dlerror();  // clears an earlier error: the one read below is this lookup's
    void* found = dlsym(handle_, symbol);
    if (!found) {
        failure_ = loaderError(std::string("no ") + symbol + " in " + name_);
        handle_ = nullptr;
    }
    return found;
}

}  // namespace base::detail
