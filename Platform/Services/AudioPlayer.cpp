#include "Platform/Services/AudioPlayer.h"

#include "Platform/Foundation/Log.h"

#include <SDL_mixer.h>

namespace sys {

AudioPlayer::AudioPlayer(const std::string& path) {
    // Mixer chunks are decoded for the open device; without one nothing can be heard.
    if (path.empty() || Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return;
    chunk_ = Mix_LoadWAV(path.c_str());
    if (!chunk_) base::log(base::format("cannot read the sound %s: %s", path.c_str(), Mix_GetError()));
}

AudioPlayer::~AudioPlayer() {
    stop();
    if (chunk_) Mix_FreeChunk(chunk_);
}

bool AudioPlayer::play() {
    if (!chunk_) return false;
    if (isPlaying()) return true;
    channel_ = Mix_PlayChannel(-1, chunk_, loops_);
    return channel_ >= 0;
}

void AudioPlayer::stop() {
    if (isPlaying()) Mix_HaltChannel(channel_);
    channel_ = -1;
}

bool AudioPlayer::isPlaying() const {
    return chunk_ && channel_ >= 0 && Mix_Playing(channel_) && Mix_GetChunk(channel_) == chunk_;
}

}  // namespace sys
