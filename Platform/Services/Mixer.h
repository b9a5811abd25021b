#pragma once
// SDL2_mixer, loaded at run time by the one that opens a sound device: the library and the many it
// pulls in (synthesizers, module players, codecs, sound servers' clients) cost a program that starts
// without sound nothing, neither loading nor page faults.

#include <future>

struct Mix_Chunk;
struct SDL_RWops;

namespace sys::mixer {

struct Functions {
    int (*openAudio)(int frequency, unsigned short format, int channels, int chunkSize);
    void (*closeAudio)();
    int (*querySpec)(int* frequency, unsigned short* format, int* channels);
    Mix_Chunk* (*loadWAV)(SDL_RWops* source, int freeSource);
    void (*freeChunk)(Mix_Chunk* chunk);
    int (*playChannel)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*haltChannel)(int channel);
    int (*playing)(int channel);
    Mix_Chunk* (*getChunk)(int channel);
    void (*channelFinished)(void (*finished)(int channel));
};

// Loads the library; none when it cannot be.
const Functions* load();
// The library only when it is loaded already (a device can be open only then); none otherwise.
// While a device is being opened on another thread (setDeviceOpening), it waits for that first.
const Functions* loaded();

// A host that opens the sound device on a thread of its own says so: until `opened` is ready,
// loaded() waits for it, so that nothing is decoded or played for a device half open.
void setDeviceOpening(std::shared_future<void> opened);

}  // namespace sys::mixer
