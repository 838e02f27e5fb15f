// Sound on the desktop with SDL2_mixer: one music stream (Ogg Vorbis, looping or not)
// and effects on the mixer's free channels with pan and gain; the music and effects
// volumes are applied to the mixer.
//
// Without an audio device (a machine with no sound card, as in CI) or when the mixer
// cannot open, Open logs one line and every request is silently dropped; a file that
// is missing or cannot be decoded logs one line and plays nothing. The engine's Audio
// front traces every request either way. The mixer has no pitch control: pitch is
// accepted and ignored.
//
// The sound library itself is loaded by Open (mixer_library.h), so a program that never
// opens the audio, or opens it after its first frame, does not wait for it at start-up;
// when it cannot be loaded Open logs one line and the sound stays off as without a device.
// Depends on SDL2, mixer_library.h, audio.h, log.h.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "eng/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng::sdl {

struct MixerLibrary;

class MixerAudio : public AudioDevice {
public:
    static constexpr int kChannels = 16;

    MixerAudio();  // with the system's SDL2_mixer
    // With the sound library in file `library`: for tests.
    explicit MixerAudio(std::string library);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // False with one log line when there is no device; the object still takes requests.
    bool Open();
    void Close();
    bool IsOpen() const { return open_; }

    void PlayMusic(const std::string& path, bool loop) override;
    void StopMusic(bool release) override;
    void SetMusicVolume(float volume) override;
    void PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void StopEffect(int id) override;
    void SetEffectsVolume(float volume) override;

    // What the mixer was told, for tests and for the curious.
    bool MusicPlaying() const;
    const std::string& MusicPath() const { return musicPath_; }
    int MusicVolume() const;            // 0..128, as the mixer has it
    int EffectsVolume() const;          // 0..128, the mixer's master volume
    int ChannelOf(int effectId) const;  // -1 when the effect is not playing
    int ChannelVolume(int channel) const;
    struct Pan {
        int left = 255, right = 255;
    };
    Pan ChannelPan(int channel) const;

private:
    Mix_Chunk* Chunk(const std::string& path);

    std::string library_;
    const MixerLibrary* mix_ = nullptr;  // loaded by the first Open
    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: the file failed once, don't retry
    std::vector<int> channelEffect_ = std::vector<int>(kChannels, 0);  // effect id per channel
    std::vector<Mix_Chunk*> channelChunk_ = std::vector<Mix_Chunk*>(kChannels, nullptr);
    std::vector<Pan> channelPan_ = std::vector<Pan>(kChannels);
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

// Mixer volume (0..128) of a volume or gain in 0..1.
int MixerVolume(float volume);
// Left and right channel levels (0..255) of a pan in -1 (left) .. 1 (right): the far
// side is lowered, the near side stays full.
MixerAudio::Pan PanLevels(float pan);

}  // namespace eng::sdl
