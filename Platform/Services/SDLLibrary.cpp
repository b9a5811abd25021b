/*
 * Binds SDL's functions by name at run time into one table that the whole process shares. The
 * first successful load publishes the table and later calls return it at once, while a failed load
 * leaves its reason for loadError. One mutex covers both the published pointer and the reason.
 */
#include "Platform/Services/SDLLibrary.h"

#include "Platform/Foundation/RuntimeLibrary.h"

#include <mutex>
#include <string>

namespace sys::sdl {

namespace {

std::mutex& guard() {
    static auto& mutex = *new std::mutex;  // never destroyed: a sound may end while the process quits
    return mutex;
}

// Stays null until the library reports itself loaded, so no caller is handed a partly filled
// table.
const Functions* functions = nullptr;
std::string& failure() {
    static auto& text = *new std::string;
    return text;
}

}  // namespace

const Functions* load() {
    std::lock_guard lock(guard());
    if (functions) return functions;
    base::detail::RuntimeLibrary library("libSDL2-2.0.so.0");
    // Static because callers keep using the table after load returns. A retry after a failure
    // fills the same table again, which nobody has been handed yet.
    static Functions bound{};
    library.bind("SDL_InitSubSystem", bound.InitSubSystem);
    library.bind("SDL_QuitSubSystem", bound.QuitSubSystem);
    library.bind("SDL_GetError", bound.GetError);
    library.bind("SDL_SetHint", bound.SetHint);
    library.bind("SDL_GetCurrentVideoDriver", bound.GetCurrentVideoDriver);
    library.bind("SDL_GetCurrentAudioDriver", bound.GetCurrentAudioDriver);
    library.bind("SDL_CreateWindow", bound.CreateWindow);
    library.bind("SDL_DestroyWindow", bound.DestroyWindow);
    library.bind("SDL_GetWindowSize", bound.GetWindowSize);
    library.bind("SDL_SetWindowSize", bound.SetWindowSize);
    library.bind("SDL_RaiseWindow", bound.RaiseWindow);
    library.bind("SDL_SetWindowIcon", bound.SetWindowIcon);
    library.bind("SDL_CreateRGBSurfaceWithFormatFrom", bound.CreateRGBSurfaceWithFormatFrom);
    library.bind("SDL_FreeSurface", bound.FreeSurface);
    library.bind("SDL_GetWindowWMInfo", bound.GetWindowWMInfo);
    library.bind("SDL_CreateRenderer", bound.CreateRenderer);
    library.bind("SDL_DestroyRenderer", bound.DestroyRenderer);
    library.bind("SDL_GetRendererOutputSize", bound.GetRendererOutputSize);
    library.bind("SDL_CreateTexture", bound.CreateTexture);
    library.bind("SDL_DestroyTexture", bound.DestroyTexture);
    library.bind("SDL_UpdateTexture", bound.UpdateTexture);
    library.bind("SDL_RenderClear", bound.RenderClear);
    library.bind("SDL_RenderCopy", bound.RenderCopy);
    library.bind("SDL_RenderCopyEx", bound.RenderCopyEx);
    library.bind("SDL_RenderPresent", bound.RenderPresent);
    library.bind("SDL_PollEvent", bound.PollEvent);
    library.bind("SDL_StartTextInput", bound.StartTextInput);
    library.bind("SDL_RWFromFile", bound.RWFromFile);
    if (library.loaded())
        functions = &bound;
    else
        failure() = library.failure();
    // Null after a failure, which is not final: functions is still unset, so the next call tries
    // the library again.
    return functions;
}

// Returns a copy made under the lock, since a failed load on another thread may rewrite the text.
// It is empty before the first failure, and a later success does not clear it.
std::string loadError() {
    std::lock_guard lock(guard());
    return failure();
}

}  // namespace sys::sdl
