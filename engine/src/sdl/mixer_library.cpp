/*
 * Builds a table of SDL2_mixer functions at run time with dlopen and dlsym, so the program needs
 * no link to that library. LoadMixerLibrary looks in a static map first and calls Load only for a
 * file name it has not met; Load in turn has Resolve fill one field after another. A table is
 * handed out complete or not at all, so callers need to check only the table pointer.
 */
#include "mixer_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>

namespace eng::sdl {

namespace {

// Function is deduced from the table's field, so the cast takes the signature declared in
// SDL_mixer.h; dlsym itself cannot check that the two agree.
template <class Function>
bool Resolve(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) error = std::string("it has no ") + name;
    return function != nullptr;
}

std::unique_ptr<MixerLibrary> Load(const std::string& file, std::string& error) {
    // Local: the game reaches the functions through the table only.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot be loaded";
        return nullptr;
    }
    auto mix = std::make_unique<MixerLibrary>();
    // The chain stops at the first name not found, so error names that one function. A function
    // added to MixerLibrary needs its line here, or its pointer stays null in a table reported as
    // complete.
    const bool complete = Resolve(library, "Mix_OpenAudio", mix->OpenAudio, error) &&
                          Resolve(library, "Mix_CloseAudio", mix->CloseAudio, error) &&
                          Resolve(library, "Mix_Init", mix->Init, error) &&
                          Resolve(library, "Mix_Quit", mix->Quit, error) &&
                          Resolve(library, "Mix_AllocateChannels", mix->AllocateChannels, error) &&
                          Resolve(library, "Mix_VolumeMusic", mix->VolumeMusic, error) &&
                          Resolve(library, "Mix_MasterVolume", mix->MasterVolume, error) &&
                          Resolve(library, "Mix_Volume", mix->Volume, error) &&
                          Resolve(library, "Mix_LoadMUS", mix->LoadMUS, error) &&
                          Resolve(library, "Mix_FreeMusic", mix->FreeMusic, error) &&
                          Resolve(library, "Mix_PlayMusic", mix->PlayMusic, error) &&
                          Resolve(library, "Mix_HaltMusic", mix->HaltMusic, error) &&
                          Resolve(library, "Mix_PlayingMusic", mix->PlayingMusic, error) &&
                          Resolve(library, "Mix_LoadWAV", mix->LoadWAV, error) &&
                          Resolve(library, "Mix_FreeChunk", mix->FreeChunk, error) &&
                          Resolve(library, "Mix_PlayChannel", mix->PlayChannel, error) &&
                          Resolve(library, "Mix_HaltChannel", mix->HaltChannel, error) &&
                          Resolve(library, "Mix_Playing", mix->Playing, error) &&
                          Resolve(library, "Mix_GetChunk", mix->GetChunk, error) &&
                          Resolve(library, "Mix_SetPanning", mix->SetPanning, error);
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    return mix;
}

}  // namespace

const MixerLibrary* LoadMixerLibrary(const std::string& file, std::string& error) {
    // A failure is kept too, with its reason: every later open fails the same way.
    struct Loaded {
        std::unique_ptr<MixerLibrary> functions;
        std::string error;
    };
    // The map owns the tables through unique_ptr, so a returned pointer stays valid when more
    // files are added.
    static std::map<std::string, Loaded> loaded;
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        Loaded entry;
        entry.functions = Load(file, entry.error);
        found = loaded.emplace(file, std::move(entry)).first;
    }
    error = found->second.error;
    return found->second.functions.get();
}

}  // namespace eng::sdl
