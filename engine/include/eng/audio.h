// Audio: background music (one file, looping, with a volume) and sound effects (played
// once or looping, with pitch, pan and gain, each with an id), both with volumes kept
// between runs in the key-value store ("engine.audio.music_volume",
// "engine.audio.effects_volume", 1.0 by default).
//
// Audio is the front every module calls; it writes each request to the trace (its file
// named as the asset folder names it, Files::AssetName) and hands it, with the file's
// full path, to the back end's AudioDevice (the desktop mixer, or the headless recorder). With
// no device the requests are only traced. The store is read when a device is attached
// or a volume is asked for, not for playing: the device already has the volumes. A
// device attached while music is playing (asked for before there was a device, or
// before the device could sound) is told to play it, so that it is heard.
// Depends on trace.h, store.h, files.h.
#pragma once

#include <string>

namespace eng {

// What a back end implements to make sound.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void PlayMusic(const std::string& path, bool loop) = 0;
    virtual void StopMusic(bool release) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void StopEffect(int id) = 0;
    virtual void SetEffectsVolume(float volume) = 0;
};

class Audio {
public:
    static Audio& Inst();

    void PlayMusic(const std::string& path, bool loop = true);
    void StopMusic(bool release = true);
    bool MusicPlaying() const { return musicPlaying_; }
    const std::string& MusicPath() const { return musicPath_; }

    // Volumes are clamped to 0..1 and saved at once.
    float MusicVolume();
    void SetMusicVolume(float volume);
    float EffectsVolume();
    void SetEffectsVolume(float volume);

    // Returns the effect's id (1, 2, ...), which StopEffect takes.
    int PlayEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void StopEffect(int id);

    // The device the requests go to (null: none). Setting one gives it the volumes.
    void SetDevice(AudioDevice* device);
    AudioDevice* Device() const { return device_; }

    // Forgets the playing music; the volumes are read from the store again when next
    // needed (tests, a store opened elsewhere).
    void Reset();

private:
    void LoadVolumes();
    void SaveVolume(const char* key, float volume);

    AudioDevice* device_ = nullptr;
    bool loaded_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool musicPlaying_ = false;
    bool musicLoop_ = true;
    std::string musicPath_;
    int nextEffect_ = 1;
};

}  // namespace eng
