#pragma once
// SDL2, loaded at run time by the one that opens a window or plays a sound: the library and the
// many it pulls in (X11 and Wayland clients, sound servers' clients and their codecs, D-Bus) cost a
// program that runs headless nothing, neither loading and binding nor page faults.

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace sys::sdl {

struct Functions {
    int (*InitSubSystem)(Uint32 flags);
    void (*QuitSubSystem)(Uint32 flags);
    const char* (*GetError)();
    SDL_bool (*SetHint)(const char* name, const char* value);
    const char* (*GetCurrentVideoDriver)();
    const char* (*GetCurrentAudioDriver)();
    SDL_Window* (*CreateWindow)(const char* title, int x, int y, int w, int h, Uint32 flags);
    void (*DestroyWindow)(SDL_Window* window);
    void (*GetWindowSize)(SDL_Window* window, int* w, int* h);
    void (*SetWindowSize)(SDL_Window* window, int w, int h);
    void (*RaiseWindow)(SDL_Window* window);
    void (*SetWindowIcon)(SDL_Window* window, SDL_Surface* icon);
    SDL_Surface* (*CreateRGBSurfaceWithFormatFrom)(void* pixels, int width, int height, int depth, int pitch,
                                                   Uint32 format);
    void (*FreeSurface)(SDL_Surface* surface);
    SDL_bool (*GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info);
    SDL_Renderer* (*CreateRenderer)(SDL_Window* window, int index, Uint32 flags);
    void (*DestroyRenderer)(SDL_Renderer* renderer);
    int (*GetRendererOutputSize)(SDL_Renderer* renderer, int* w, int* h);
    SDL_Texture* (*CreateTexture)(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
    void (*DestroyTexture)(SDL_Texture* texture);
    int (*UpdateTexture)(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    int (*RenderClear)(SDL_Renderer* renderer);
    int (*RenderCopy)(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect* to);
    int (*RenderCopyEx)(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect* to,
                        double angle, const SDL_Point* centre, SDL_RendererFlip flip);
    void (*RenderPresent)(SDL_Renderer* renderer);
    int (*PollEvent)(SDL_Event* event);
    void (*StartTextInput)();
    SDL_RWops* (*RWFromFile)(const char* file, const char* mode);
};

// Loads the library; none when it cannot be.
const Functions* load();
// Why load() answered none.
std::string loadError();

}  // namespace sys::sdl
