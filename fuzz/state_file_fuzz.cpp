// Fuzz target: the settings state file, read at start-up as the game reads it (the
// include script first, then the file, in the data-file sandbox). Whatever the file
// holds, the audio switches follow the playback's volumes, nothing in the writable
// folder but the file itself exists afterwards, and the file is left as it was.
#include <cstdint>
#include <filesystem>
#include <string>

#include "CommonClasses/CorePlatform/FileHelper.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/log.h"
#include "fuzz_check.h"

namespace {

std::string Folder() {
    return fuzzing::ScratchFolder() + "/writable/";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    // The include script is the game's own, from the source tree's assets.
    eng::Files::Inst().SetResourceRoot(VARNOTH_SOURCE_DIR);
    eng::Files::Inst().SetSearchPaths({"assets"});
    std::filesystem::create_directories(Folder());
    FileHelper::SetWritablePath(Folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = CurrentGameState::GetStateFilePath();
    FUZZ_CHECK(eng::Files::WriteAtomic(path, text), "the scratch folder takes the file");
    // The volumes a run starts with: from the input, so that both switches are tried.
    const float music = size > 0 && (data[0] & 1) ? 0.0f : 1.0f;
    const float effects = size > 0 && (data[0] & 2) ? 0.0f : 0.5f;
    eng::Audio::Inst().SetMusicVolume(music);
    eng::Audio::Inst().SetEffectsVolume(effects);

    CurrentGameState::Inst()->LoadFromPersistent();

    FUZZ_CHECK(CurrentGameState::Inst()->IsMusicOn() == (music != 0.0f), "music follows its volume");
    FUZZ_CHECK(CurrentGameState::Inst()->IsSoundOn() == (effects != 0.0f), "sound follows its volume");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        ++entries;
        FUZZ_CHECK(entry.path().filename() == "orlivane_state.lua", "the file wrote nothing beside itself");
    }
    FUZZ_CHECK(entries == 1, "the file is still there");
    FUZZ_CHECK(eng::Files::Inst().ReadAll(path) == text, "the file is left as it was");
    return 0;
}
