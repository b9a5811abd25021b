/*
 * Binds the SDL2_mixer functions into one static table and hands out a pointer to it, null as long
 * as the library is not loaded. load() may bring the library in; loaded() first waits for an
 * opening announced through setDeviceOpening(), then asks for the library only if it is there
 * already. Both end in open(), whose lock keeps two threads from filling the table at once.
 */
#include "Platform/Services/Mixer.h"

#include "Platform/Foundation/RuntimeLibrary.h"

#include <mutex>

namespace sys::mixer {

namespace {

constexpr const char* Library = "libSDL2_mixer-2.0.so.0";

std::mutex& guard() {
    static auto& mutex = *new std::mutex;  // never destroyed: sounds may end while the process quits
    return mutex;
}

const Functions* functions = nullptr;

const Functions* open(bool onlyIfLoaded) {
    std::lock_guard lock(guard());
    // Once set, the pointer stays until the process ends; a failed attempt leaves it null, so a
    // later call tries again.
    if (functions) return functions;
    base::detail::RuntimeLibrary library(Library, onlyIfLoaded);
    static Functions bound{};
    library.bind("Mix_OpenAudio", bound.openAudio);
    library.bind("Mix_CloseAudio", bound.closeAudio);
    library.bind("Mix_QuerySpec", bound.querySpec);
    library.bind("Mix_LoadWAV_RW", bound.loadWAV);
    library.bind("Mix_FreeChunk", bound.freeChunk);
    library.bind("Mix_PlayChannelTimed", bound.playChannel);
    library.bind("Mix_HaltChannel", bound.haltChannel);
    library.bind("Mix_Playing", bound.playing);
    library.bind("Mix_GetChunk", bound.getChunk);
    library.bind("Mix_ChannelFinished", bound.channelFinished);
    if (library.loaded()) functions = &bound;
    return functions;
}

}  // namespace

const Functions* load() { return open(false); }

namespace {

std::mutex& openingGuard() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

std::shared_future<void>& opening() {
    static auto& future = *new std::shared_future<void>;
    return future;
}

}  // namespace

void setDeviceOpening(std::shared_future<void> opened) {
    std::lock_guard lock(openingGuard());
    opening() = std::move(opened);
}

const Functions* loaded() {
    std::shared_future<void> pending;
    {
        std::lock_guard lock(openingGuard());
        // Copied out so that the wait runs without the lock, which setDeviceOpening() needs too.
        pending = opening();
    }
    if (pending.valid()) pending.wait();
    return open(true);
}

}  // namespace sys::mixer
