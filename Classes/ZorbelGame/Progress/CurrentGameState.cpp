/*
 * Holds four on/off switches in memory and passes each change on to the engine, which is where
 * they last between runs. Music and sound are read back from the audio volumes, reduced motion and
 * high contrast from the store. Until LoadFromPersistent has run, the getters give the class
 * defaults and not the player's choice. The level questions go on to LevelProgress and use no
 * state of this class.
 */
#include "ZorbelGame/Progress/CurrentGameState.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "CommonClasses/CoreFerrox/LuaStateContext.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/store.h"

CurrentGameState* CurrentGameState::Inst() {
    return &ProcessHome::Current().Get<CurrentGameState>();
}

std::string CurrentGameState::GetStateFilePath() {
    return FileHelper::GetWritablePath() + "orlivane_state.lua";
}

void CurrentGameState::Init() {
    LoadFromPersistent();
}

void CurrentGameState::LoadFromPersistent() {
    // Any volume other than exactly 0 counts as on. A volume of 0.3 reads as on and is left alone
    // here, but switching off and on again makes it 1.
    musicOn_ = eng::Audio::Inst().MusicVolume() != 0.0f;
    soundOn_ = eng::Audio::Inst().EffectsVolume() != 0.0f;
    reducedMotion_ = eng::Store::Inst().GetInt(kReducedMotionKey, 0) != 0;
    highContrast_ = eng::Store::Inst().GetInt(kHighContrastKey, 0) != 0;

    // No value is taken from the file yet; it is read so that a broken one shows in
    // the log. A missing file is the normal first start and says nothing.
    const std::string path = GetStateFilePath();
    if (!eng::Files::Inst().Exists(path)) return;
    LuaStateContext state;
    state.LoadLuaStateFromFile(path, true);
}

void CurrentGameState::SaveInPersistent() {
    LuaStateContext state;
    FileHelper::SaveContentToFile(GetStateFilePath(), state.GetText(), true, false);
}

void CurrentGameState::Flush() {
    SaveInPersistent();
}

void CurrentGameState::SetIsMusicOn(bool on) {
    eng::Audio::Inst().SetMusicVolume(on ? 1.0f : 0.0f);
    musicOn_ = on;
}

void CurrentGameState::SetIsSoundOn(bool on) {
    eng::Audio::Inst().SetEffectsVolume(on ? 1.0f : 0.0f);
    soundOn_ = on;
}

namespace {

// `kept` is the caller's member itself and changes after the commit, so a refused change leaves
// memory as it was and the message can name the setting still in force.
bool KeepSwitch(const char* key, bool on, bool& kept, const char* what) {
    eng::Store::Batch batch(eng::Store::Inst());
    batch.SetInt(key, on ? 1 : 0);
    if (!batch.Commit()) {
        MY_LOG_ERROR("%s stays %s: the store did not take the change", what, kept ? "on" : "off");
        return false;
    }
    kept = on;
    return true;
}

}  // namespace

bool CurrentGameState::SetReducedMotion(bool on) {
    return KeepSwitch(kReducedMotionKey, on, reducedMotion_, "Reduced motion");
}

bool CurrentGameState::SetHighContrast(bool on) {
    return KeepSwitch(kHighContrastKey, on, highContrast_, "High contrast");
}

bool CurrentGameState::IsLevelLocked(int levelIndex) const {
    return LevelProgress::Inst()->IsLevelLocked(levelIndex);
}

// Winning a level again opens nothing and still gives true; false means that the change was not
// kept.
bool CurrentGameState::CompleteLevel(int levelIndex) {
    return LevelProgress::Inst()->CompleteLevel(levelIndex);
}
