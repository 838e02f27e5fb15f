// The player's settings as the screens see them: the music and sound switches, and
// the two level-progress questions the screens ask, passed on to LevelProgress.
//
// The switches live in the engine audio's volumes (0 is off, 1 is on), which the
// engine keeps between runs in its store: a player who turns music off finds it off
// at the next start. The settings state file "orlivane_state.lua" in the writable
// folder carries no keys; it is read at start-up (after the include script) and
// written only by Flush.
// Depends on eng::Audio, eng::Files, FileHelper, LuaStateContext, LevelProgress.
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
};
