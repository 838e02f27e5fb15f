/*
 * Keeps the state of music, volumes and effect ids whether or not a device is attached. Most
 * requests update that state, go to the trace and are then passed on if device_ is set. Volumes
 * are read from the store at first use and written back at each change. A device attached later is
 * brought up to date by SetDevice.
 */
#include "eng/audio.h"

#include <algorithm>

#include "eng/files.h"
#include "eng/store.h"
#include "eng/trace.h"

namespace eng {
namespace {
const char* const kMusicKey = "engine.audio.music_volume";
const char* const kEffectsKey = "engine.audio.effects_volume";
float Clamp01(float v) {
    // std::clamp would hand NaN back, since every comparison with it is false; hence the test
    // first. 1.7 gives 1, -0.2 gives 0.
    return v != v ? 1.0f : std::clamp(v, 0.0f, 1.0f);
}  // NaN: the default
}  // namespace

Audio& Audio::Inst() {
    static Audio* instance = new Audio;
    return *instance;
}

void Audio::LoadVolumes() {
    if (loaded_) return;
    loaded_ = true;
    // A damaged value (out of range, NaN) reads as the nearest sound one.
    musicVolume_ = Clamp01(Store::Inst().GetFloat(kMusicKey, 1.0f));
    effectsVolume_ = Clamp01(Store::Inst().GetFloat(kEffectsKey, 1.0f));
}

void Audio::SaveVolume(const char* key, float volume) {
    Store::Inst().SetFloat(key, volume);
    Store::Inst().Flush();  // logs on failure; the volume still applies to this run
}

// The next volume access reads the store again and effect ids restart at 1; the device is kept and
// told nothing.
void Audio::Reset() {
    musicPlaying_ = false;
    musicPath_.clear();
    nextEffect_ = 1;
    loaded_ = false;
}

void Audio::PlayMusic(const std::string& path, bool loop) {
    musicPlaying_ = true;
    musicLoop_ = loop;
    musicPath_ = path;
    Trace::Emit("music", {{"action", "play"}, {"path", Files::Inst().AssetName(path)}, {"loop", loop}});
    if (device_) device_->PlayMusic(path, loop);
}

void Audio::StopMusic(bool release) {
    musicPlaying_ = false;
    // Traced before the path is cleared, so the entry can still name the music.
    Trace::Emit("music",
                {{"action", "stop"}, {"path", Files::Inst().AssetName(musicPath_)}, {"release", release}});
    if (release) musicPath_.clear();
    if (device_) device_->StopMusic(release);
}

float Audio::MusicVolume() {
    LoadVolumes();
    return musicVolume_;
}

void Audio::SetMusicVolume(float volume) {
    // Loading first sets loaded_, so a later getter cannot replace the value set here.
    LoadVolumes();
    musicVolume_ = Clamp01(volume);
    SaveVolume(kMusicKey, musicVolume_);
    Trace::Emit("volume", {{"channel", "music"}, {"volume", musicVolume_}});
    if (device_) device_->SetMusicVolume(musicVolume_);
}

float Audio::EffectsVolume() {
    LoadVolumes();
    return effectsVolume_;
}

void Audio::SetEffectsVolume(float volume) {
    LoadVolumes();
    effectsVolume_ = Clamp01(volume);
    SaveVolume(kEffectsKey, effectsVolume_);
    Trace::Emit("volume", {{"channel", "effects"}, {"volume", effectsVolume_}});
    if (device_) device_->SetEffectsVolume(effectsVolume_);
}

int Audio::PlayEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // An id is handed out even without a device, so callers need no special case.
    int id = nextEffect_++;
    Trace::Emit("effect", {{"path", Files::Inst().AssetName(path)},
                           {"id", id},
                           {"loop", loop},
                           {"pitch", pitch},
                           {"pan", pan},
                           {"gain", gain}});
    if (device_) device_->PlayEffect(id, path, loop, pitch, pan, gain);
    return id;
}

void Audio::StopEffect(int id) {
    Trace::Emit("effect", {{"action", "stop"}, {"id", id}});
    if (device_) device_->StopEffect(id);
}

void Audio::SetDevice(AudioDevice* device) {
    device_ = device;
    if (device_) {
        LoadVolumes();
        // Volumes go first, so resumed music does not start at the device's own level.
        device_->SetMusicVolume(musicVolume_);
        device_->SetEffectsVolume(effectsVolume_);
        if (musicPlaying_ && !musicPath_.empty()) device_->PlayMusic(musicPath_, musicLoop_);
    }
}

}  // namespace eng
