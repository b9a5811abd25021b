#pragma once
// SDL2_mixer, loaded at run time by the one that opens a sound device: the library and the many it
// pulls in (synthesizers, module players, codecs, sound servers' clients) cost a program that starts
// without sound nothing, neither loading nor page faults.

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
const Functions* loaded();

}  // namespace sys::mixer
