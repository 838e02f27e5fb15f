// The player's settings as the screens see them: the music and sound switches, reduced
// motion, the high-contrast colour set, and the two level-progress questions the screens
// ask, passed on to LevelProgress.
//
// The switches live in the engine audio's volumes (0 is off, 1 is on), which the
// engine keeps between runs in its store: a player who turns music off finds it off
// at the next start. The settings state file "orlivane_state.lua" in the writable
// folder carries no keys; it is read at start-up (after the include script) and
// written only by Flush. Reduced motion and high contrast are kept in the same store
// under their own keys, each change one durable commit, so they too are as the player
// left them at the next start. The screens carry them out (ScreenParts::ApplySettings).
// Depends on eng::Audio, eng::Files, eng::Store, FileHelper, LuaStateContext, LevelProgress.
#pragma once

#include <string>

class CurrentGameState {
public:
    static CurrentGameState* Inst();

    // Once at start-up: LoadFromPersistent.
    void Init();
    // Takes the switches from the audio's volumes, then reads the state file when it
    // exists. A state file that does not load is reported by the reader and changes
    // nothing here.
    void LoadFromPersistent();
    // Writes the (empty) state file; a failed write is reported by FileHelper.
    void SaveInPersistent();
    void Flush();

    // Set the volume (1 or 0) and the switch; they neither start nor stop anything.
    void SetIsMusicOn(bool on);
    void SetIsSoundOn(bool on);
    bool IsMusicOn() const { return musicOn_; }
    bool IsSoundOn() const { return soundOn_; }
    // Kept at once; false (the setting unchanged, one log line) when the store refuses.
    bool SetReducedMotion(bool on);
    bool SetHighContrast(bool on);
    bool IsReducedMotion() const { return reducedMotion_; }
    bool IsHighContrast() const { return highContrast_; }
    static constexpr const char* kReducedMotionKey = "settings.reduced_motion";
    static constexpr const char* kHighContrastKey = "settings.high_contrast";

    // LevelProgress::IsLevelLocked and LevelProgress::CompleteLevel.
    bool IsLevelLocked(int levelIndex) const;
    bool CompleteLevel(int levelIndex);

    // GetWritablePath() + "orlivane_state.lua".
    static std::string GetStateFilePath();

private:
    friend class ProcessHome;  // makes the one instance
    CurrentGameState() = default;

    bool musicOn_ = true;
    bool soundOn_ = true;
    bool reducedMotion_ = false;
    bool highContrast_ = false;
};
