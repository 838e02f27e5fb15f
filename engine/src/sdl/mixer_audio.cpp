/*
 * Plays one music stream and up to kChannels effects through the function table that
 * LoadMixerLibrary returns. Open fills mix_ and sets open_ once every step has worked, and the
 * methods that use the table check that flag first. Volumes set while closed are stored and
 * applied by Open. Effects are decoded once per path and kept in chunks_ until Close, while three
 * arrays indexed by channel record which effect, chunk and pan each channel was last given.
 */
#include "mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "eng/log.h"
#include "mixer_library.h"

namespace eng::sdl {

// Out-of-range input is clamped, then rounded to the nearest step: 0.3 gives 38.4 and so 38, and
// 1.5 gives 128. The negated comparison is what catches NaN, for which every ordered comparison is
// false.
int MixerVolume(float volume) {
    if (!(volume >= 0.0f)) return 0;  // NaN and negatives
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// A pan of 0.5 lowers left to 128 (127.5 rounded) and leaves right at 255; -0.25 lowers right to
// 191. NaN counts as the centre and is replaced first, because clamp would hand it through.
MixerAudio::Pan PanLevels(float pan) {
    if (pan != pan) pan = 0.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);
    MixerAudio::Pan levels;
    if (pan > 0) levels.left = static_cast<int>(std::lround(255.0f * (1.0f - pan)));
    if (pan < 0) levels.right = static_cast<int>(std::lround(255.0f * (1.0f + pan)));
    return levels;
}

MixerAudio::MixerAudio() : MixerAudio(kMixerLibrary) {}

MixerAudio::MixerAudio(std::string library) : library_(std::move(library)) {}

MixerAudio::~MixerAudio() {
    Close();
}

bool MixerAudio::Open() {
    if (open_) return true;
    std::string why;
    mix_ = LoadMixerLibrary(library_, why);
    if (!mix_) {
        log::Console("MixerAudio: no sound library " + library_ + " (" + why + "); sound is off");
        return false;
    }
    // From here on each failure has to undo this call itself: open_ is still false, so Close would
    // return without doing it.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Console(std::string("MixerAudio: no audio (") + SDL_GetError() + "); sound is off",
                     log::Priority::Warn);
        return false;
    }
    // Opening the default device of a machine without sound cards makes the sound
    // library print pages of errors; a count of zero says the same in one line.
    if (SDL_GetNumAudioDevices(0) == 0) {
        log::Console(std::string("MixerAudio: no audio device on driver ") + SDL_GetCurrentAudioDriver() +
                         "; sound is off",
                     log::Priority::Warn);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (mix_->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Console(
            std::string("MixerAudio: cannot open the audio device (") + Mix_GetError() + "); sound is off",
            log::Priority::Warn);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix_->Init(MIX_INIT_OGG);  // files that need it fail to load later, each with its line
    mix_->AllocateChannels(kChannels);
    open_ = true;
    mix_->VolumeMusic(MixerVolume(musicVolume_));
    mix_->MasterVolume(MixerVolume(effectsVolume_));
    return true;
}

// Playback is halted before music and chunks are freed, and they are freed while the mixer is
// still open. The table in mix_ stays valid, so Open can be called again.
void MixerAudio::Close() {
    if (!open_) return;
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
    if (music_) mix_->FreeMusic(music_);
    music_ = nullptr;
    musicPath_.clear();
    for (auto& [path, chunk] : chunks_) {
        if (chunk) mix_->FreeChunk(chunk);
    }
    chunks_.clear();
    std::fill(channelEffect_.begin(), channelEffect_.end(), 0);
    std::fill(channelChunk_.begin(), channelChunk_.end(), nullptr);
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

void MixerAudio::PlayMusic(const std::string& path, bool loop) {
    if (!open_) return;
    // The same music asked for again while it plays goes on rather than restarting:
    // screens that start the music on entry then do not make it jump.
    if (music_ && path == musicPath_ && mix_->PlayingMusic()) return;
    mix_->HaltMusic();
    if (music_) mix_->FreeMusic(music_);
    music_ = nullptr;
    musicPath_.clear();
    Mix_Music* music = mix_->LoadMUS(path.c_str());
    if (!music) {
        log::Console("MixerAudio: cannot play music " + path + " (" + Mix_GetError() + ")",
                     log::Priority::Warn);
        return;
    }
    // The two play calls count differently: for music 1 means once through, for a channel 0 extra
    // repeats means once; -1 loops without end in both. The music is stored in music_ only after
    // it has started, so on failure it is freed here and no path is remembered.
    if (mix_->PlayMusic(music, loop ? -1 : 1) != 0) {
        log::Console("MixerAudio: cannot play music " + path + " (" + Mix_GetError() + ")",
                     log::Priority::Warn);
        mix_->FreeMusic(music);
        return;
    }
    music_ = music;
    musicPath_ = path;
}

// Without release the music stays loaded and its path known, but PlayMusic for that path still
// loads it afresh, since nothing is playing then.
void MixerAudio::StopMusic(bool release) {
    if (!open_) return;
    mix_->HaltMusic();
    if (release) {
        if (music_) mix_->FreeMusic(music_);
        music_ = nullptr;
        musicPath_.clear();
    }
}

void MixerAudio::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    if (open_) mix_->VolumeMusic(MixerVolume(volume));
}

// The map owns the chunk, and the pointer stays good until Close. A null result means the file
// could not be loaded.
Mix_Chunk* MixerAudio::Chunk(const std::string& path) {
    auto found = chunks_.find(path);
    if (found != chunks_.end()) return found->second;
    Mix_Chunk* chunk = mix_->LoadWAV(path.c_str());
    if (!chunk)
        log::Console("MixerAudio: cannot play effect " + path + " (" + Mix_GetError() + ")",
                     log::Priority::Warn);
    chunks_[path] = chunk;  // a failure is kept too: one line per file, not per request
    return chunk;
}

void MixerAudio::PlayEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!open_) return;
    Mix_Chunk* chunk = Chunk(path);
    if (!chunk) return;
    int channel = mix_->PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        // Every channel busy: this effect is dropped, as a crowded mixer does.
        return;
    }
    // The mixer picks the channel, so gain and pan can be set only after playback has begun. They
    // are set each time because a channel keeps the volume of its previous effect.
    mix_->Volume(channel, MixerVolume(gain));
    Pan levels = PanLevels(pan);
    mix_->SetPanning(channel, static_cast<Uint8>(levels.left), static_cast<Uint8>(levels.right));
    channelEffect_[static_cast<std::size_t>(channel)] = id;
    channelChunk_[static_cast<std::size_t>(channel)] = chunk;
    channelPan_[static_cast<std::size_t>(channel)] = levels;
}

// Id 0 marks a channel without an effect, which is why ids of 0 and below are refused: they would
// match idle entries.
int MixerAudio::ChannelOf(int effectId) const {
    if (!open_ || effectId <= 0) return -1;
    for (int channel = 0; channel < kChannels; ++channel) {
        // A channel that finished, or now plays another effect, no longer has this one.
        if (channelEffect_[static_cast<std::size_t>(channel)] == effectId && mix_->Playing(channel) &&
            mix_->GetChunk(channel) == channelChunk_[static_cast<std::size_t>(channel)])
            return channel;
    }
    return -1;
}

void MixerAudio::StopEffect(int id) {
    int channel = ChannelOf(id);
    if (channel < 0) return;
    mix_->HaltChannel(channel);
    channelEffect_[static_cast<std::size_t>(channel)] = 0;
}

void MixerAudio::SetEffectsVolume(float volume) {
    effectsVolume_ = volume;
    if (open_) mix_->MasterVolume(MixerVolume(volume));
}

bool MixerAudio::MusicPlaying() const {
    return open_ && music_ && mix_->PlayingMusic();
}

// Passing -1 asks the mixer for its volume without changing it. While closed, the answer is what
// Open would set.
int MixerAudio::MusicVolume() const {
    return open_ ? mix_->VolumeMusic(-1) : MixerVolume(musicVolume_);
}

int MixerAudio::EffectsVolume() const {
    return open_ ? mix_->MasterVolume(-1) : MixerVolume(effectsVolume_);
}

int MixerAudio::ChannelVolume(int channel) const {
    if (!open_ || channel < 0 || channel >= kChannels) return 0;
    return mix_->Volume(channel, -1);
}

// Needs no open mixer, as it reads the stored levels; they stay after the effect has ended. A
// channel out of range gives full level on both sides.
MixerAudio::Pan MixerAudio::ChannelPan(int channel) const {
    if (channel < 0 || channel >= kChannels) return Pan();
    return channelPan_[static_cast<std::size_t>(channel)];
}

}  // namespace eng::sdl
