#pragma once
// An audio player for one sound file (WAV, OGG and the like, told by content, whatever the file's
// name), over SDL2_mixer on the audio device the host opened. A file that cannot be read or
// decoded, or a process without an audio device, gives a silent player: every call works and
// nothing plays. Main thread only.

#include "Platform/Foundation/Object.h"

#include <memory>
#include <string>

struct Mix_Chunk;

namespace sys {

namespace mixer {
struct Functions;
}

class AudioPlayer : public base::Object {
public:
    explicit AudioPlayer(const std::string& path);
    ~AudioPlayer() override;

    // Whether the sound was read and can be heard.
    bool isAudible() const { return chunk_ != nullptr; }
    // Extra plays after the first: 0 plays once, -1 loops until stopped.
    int numberOfLoops() const { return loops_; }
    void setNumberOfLoops(int loops) { loops_ = loops; }
    // Starts from the beginning (again, when it has finished); does nothing while it plays.
    bool play();
    void stop();
    bool isPlaying() const;

private:
    // The mixer of the device the host opened; none without one.
    const mixer::Functions* mixer_ = nullptr;
    Mix_Chunk* chunk_ = nullptr;
    int channel_ = -1;
    int loops_ = 0;
};

}  // namespace sys
