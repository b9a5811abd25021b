#include "Platform/Services/SDLLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace sys::sdl {

namespace {

constexpr const char* Library = "libSDL2-2.0.so.0";

std::mutex& guard() {
    static auto& mutex = *new std::mutex;  // never destroyed: a sound may end while the process quits
    return mutex;
}

const Functions* functions = nullptr;
std::string& failure() {
    static auto& text = *new std::string;
    return text;
}

template <typename F>
bool bind(void* library, const char* name, F& into) {
    into = reinterpret_cast<F>(dlsym(library, name));
    if (!into) failure() = std::string("no ") + name + " in " + Library;
    return into != nullptr;
}

}  // namespace

const Functions* load() {
    std::lock_guard lock(guard());
    if (functions) return functions;
    // The library stays for the life of the process, as it would linked.
    void* library = dlopen(Library, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        failure() = why ? why : std::string("cannot load ") + Library;
        return nullptr;
    }
    static Functions bound{};
    bool ok =
        bind(library, "SDL_InitSubSystem", bound.InitSubSystem) &&
        bind(library, "SDL_QuitSubSystem", bound.QuitSubSystem) && bind(library, "SDL_GetError", bound.GetError) &&
        bind(library, "SDL_SetHint", bound.SetHint) &&
        bind(library, "SDL_GetCurrentVideoDriver", bound.GetCurrentVideoDriver) &&
        bind(library, "SDL_GetCurrentAudioDriver", bound.GetCurrentAudioDriver) &&
        bind(library, "SDL_CreateWindow", bound.CreateWindow) &&
        bind(library, "SDL_DestroyWindow", bound.DestroyWindow) &&
        bind(library, "SDL_GetWindowSize", bound.GetWindowSize) &&
        bind(library, "SDL_SetWindowSize", bound.SetWindowSize) &&
        bind(library, "SDL_GetWindowWMInfo", bound.GetWindowWMInfo) &&
        bind(library, "SDL_CreateRenderer", bound.CreateRenderer) &&
        bind(library, "SDL_DestroyRenderer", bound.DestroyRenderer) &&
        bind(library, "SDL_GetRendererOutputSize", bound.GetRendererOutputSize) &&
        bind(library, "SDL_CreateTexture", bound.CreateTexture) &&
        bind(library, "SDL_DestroyTexture", bound.DestroyTexture) &&
        bind(library, "SDL_UpdateTexture", bound.UpdateTexture) &&
        bind(library, "SDL_RenderClear", bound.RenderClear) && bind(library, "SDL_RenderCopy", bound.RenderCopy) &&
        bind(library, "SDL_RenderCopyEx", bound.RenderCopyEx) &&
        bind(library, "SDL_RenderPresent", bound.RenderPresent) && bind(library, "SDL_PollEvent", bound.PollEvent) &&
        bind(library, "SDL_StartTextInput", bound.StartTextInput) && bind(library, "SDL_RWFromFile", bound.RWFromFile);
    if (ok) functions = &bound;
    return functions;
}

std::string loadError() {
    std::lock_guard lock(guard());
    return failure();
}

}  // namespace sys::sdl
