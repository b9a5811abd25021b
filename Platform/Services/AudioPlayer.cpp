/*
 * Plays one decoded sound on whichever mixer channel is free, and does nothing when there is no
 * chunk to play.
 */
#include "Platform/Services/AudioPlayer.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Services/Mixer.h"
#include "Platform/Services/SDLLibrary.h"

namespace sys {

AudioPlayer::AudioPlayer(const std::string& path) {
    // Mixer chunks are decoded for the open device; without one nothing can be heard.
    mixer_ = mixer::loaded();
    if (path.empty() || !mixer_ || mixer_->querySpec(nullptr, nullptr, nullptr) == 0) return;
    // The mixer brought SDL in with it.
    const sdl::Functions* sdl = sdl::load();
    if (!sdl) return;
    // The last argument has the mixer close the file source once it is done with it.
    chunk_ = mixer_->loadWAV(sdl->RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk_) base::log(base::format("cannot read the sound %s: %s", path.c_str(), sdl->GetError()));
}

AudioPlayer::~AudioPlayer() {
    // The channel must be halted before the chunk it plays is freed.
    stop();
    if (chunk_) mixer_->freeChunk(chunk_);
}

bool AudioPlayer::play() {
    base::assertMainThread();
    if (!chunk_) return false;
    if (isPlaying()) return true;
    channel_ = mixer_->playChannel(-1, chunk_, loops_, -1);
    return channel_ >= 0;
}

void AudioPlayer::stop() {
    base::assertMainThread();
    if (isPlaying()) mixer_->haltChannel(channel_);
    channel_ = -1;
}

bool AudioPlayer::isPlaying() const {
    base::assertMainThread();
    // The mixer reuses channels, so a busy channel counts only while it still holds this player's
    // chunk; otherwise stop() could silence another sound.
    return chunk_ && channel_ >= 0 && mixer_->playing(channel_) && mixer_->getChunk(channel_) == chunk_;
}

}  // namespace sys
