#pragma once
// A shared library opened at run time by its first user instead of linked, so that a program that
// never needs it pays nothing for it at start. Its functions are bound one by one; a library
// missing any of them counts as not loaded. It stays open for the life of the process, as it
// would linked.

#include <string>

namespace base::detail {

class RuntimeLibrary {
public:
    // `onlyIfLoaded`: opens it only when the process has it already.
    explicit RuntimeLibrary(const char* name, bool onlyIfLoaded = false);

    // Sets `into` to the function; after one that is missing, binds nothing more.
    template <typename F>
    void bind(const char* symbol, F& into) {
        if (!handle_) return;
        into = reinterpret_cast<F>(address(symbol));
    }

    bool loaded() const { return handle_ != nullptr; }
    // Why it is not loaded (the loader's words); empty while it is.
    const std::string& failure() const { return failure_; }

private:
    void* address(const char* symbol);

    const char* name_;
    void* handle_;
    std::string failure_;
};

}  // namespace base::detail
