// The audio player: a file it cannot read gives a silent player, whatever the file is named; a
// sound told by its content plays once or in a loop until stopped.

#include "Platform/Services/AudioPlayer.h"
#include "tests/support/TempHome.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// A second of a 440 Hz tone as 16-bit mono WAV data.
std::string toneWAV() {
    const uint32_t rate = 22050, count = rate;
    std::string data;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) data.push_back(static_cast<char>(v >> (8 * i)));
    };
    data += "RIFF";
    put32(36 + count * 2);
    data += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    data += "data";
    put32(count * 2);
    for (uint32_t i = 0; i < count; ++i)
        put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1254))));
    return data;
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class AudioPlayers : public testsupport::TempHomeTest {};

TEST_F(AudioPlayers, WithoutAnAudioDeviceEveryPlayerIsSilent) {
    writeFile(home.pathFor("tone.m4r"), toneWAV());
    for (const std::string& path : {home.pathFor("tone.m4r"), home.pathFor("missing.m4r"), std::string()}) {
        sys::AudioPlayer player(path);
        player.setNumberOfLoops(-1);
        EXPECT_FALSE(player.isAudible()) << path;
        EXPECT_FALSE(player.play());
        EXPECT_FALSE(player.isPlaying());
        player.stop();
    }
}

// SDL's display-less audio driver stands for a sound card here.
TEST_F(AudioPlayers, PlaysASoundToldByItsContentAndStops) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 1024), 0) << Mix_GetError();
    writeFile(home.pathFor("tone.m4r"), toneWAV());
    writeFile(home.pathFor("noise.m4r"), std::string(4000, '\x7f'));
    {
        sys::AudioPlayer broken(home.pathFor("noise.m4r"));
        EXPECT_FALSE(broken.isAudible());
        EXPECT_FALSE(broken.play());

        sys::AudioPlayer player(home.pathFor("tone.m4r"));
        ASSERT_TRUE(player.isAudible());
        player.setNumberOfLoops(-1);
        EXPECT_TRUE(player.play());
        EXPECT_TRUE(player.isPlaying());
        EXPECT_TRUE(player.play()) << "playing already";
        player.stop();
        EXPECT_FALSE(player.isPlaying());
        EXPECT_TRUE(player.play()) << "starts again after a stop";
        EXPECT_TRUE(player.isPlaying());
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
