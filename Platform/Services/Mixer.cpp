#include "Platform/Services/Mixer.h"

#include <dlfcn.h>

#include <mutex>

namespace sys::mixer {

namespace {

constexpr const char* Library = "libSDL2_mixer-2.0.so.0";

std::mutex& guard() {
    static auto& mutex = *new std::mutex;  // never destroyed: sounds may end while the process quits
    return mutex;
}

const Functions* functions = nullptr;

template <typename F>
bool bind(void* library, const char* name, F& into) {
    into = reinterpret_cast<F>(dlsym(library, name));
    return into != nullptr;
}

const Functions* open(int mode) {
    std::lock_guard lock(guard());
    if (functions) return functions;
    // The library stays for the life of the process, as it would linked.
    void* library = dlopen(Library, mode);
    if (!library) return nullptr;
    static Functions bound{};
    bool ok =
        bind(library, "Mix_OpenAudio", bound.openAudio) && bind(library, "Mix_CloseAudio", bound.closeAudio) &&
        bind(library, "Mix_QuerySpec", bound.querySpec) && bind(library, "Mix_LoadWAV_RW", bound.loadWAV) &&
        bind(library, "Mix_FreeChunk", bound.freeChunk) && bind(library, "Mix_PlayChannelTimed", bound.playChannel) &&
        bind(library, "Mix_HaltChannel", bound.haltChannel) && bind(library, "Mix_Playing", bound.playing) &&
        bind(library, "Mix_GetChunk", bound.getChunk) && bind(library, "Mix_ChannelFinished", bound.channelFinished);
    if (ok) functions = &bound;
    return functions;
}

}  // namespace

const Functions* load() { return open(RTLD_NOW | RTLD_LOCAL); }

const Functions* loaded() { return open(RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD); }

}  // namespace sys::mixer
