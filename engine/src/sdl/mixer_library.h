// The sound library's functions, loaded when the audio first opens instead of with the
// program: the library and the decoders it pulls in cost milliseconds of start-up that
// the first frame need not wait for (the audio opens once that frame is shown).
//
// Loaded once per process by its file name, through the system's usual library search;
// a library that is missing or lacks a function gives no table and a reason, and the
// caller plays no sound. Loaded libraries stay loaded until the process ends.
// Depends on SDL2_mixer's header (for the functions' types only) and the dynamic loader.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace eng::sdl {

// The soname of SDL2_mixer 2, as the Debian package libsdl2-mixer-2.0-0 installs it.
inline constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

struct MixerLibrary {
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_Init) Init;
    decltype(&Mix_Quit) Quit;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_VolumeMusic) VolumeMusic;
    decltype(&Mix_MasterVolume) MasterVolume;
    decltype(&Mix_Volume) Volume;
    decltype(&Mix_LoadMUS) LoadMUS;
    decltype(&Mix_FreeMusic) FreeMusic;
    decltype(&Mix_PlayMusic) PlayMusic;
    decltype(&Mix_HaltMusic) HaltMusic;
    decltype(&Mix_PlayingMusic) PlayingMusic;
    decltype(&Mix_LoadWAV) LoadWAV;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_PlayChannel) PlayChannel;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_Playing) Playing;
    decltype(&Mix_GetChunk) GetChunk;
    decltype(&Mix_SetPanning) SetPanning;
};

// The functions of the library `file`, loaded on the first call for that file; null, with
// one line in `error`, when it cannot be loaded or lacks one of them.
const MixerLibrary* LoadMixerLibrary(const std::string& file, std::string& error);

}  // namespace eng::sdl
