// The one place that names the game's sound files and hands them to the engine's
// audio: a sound name N is the asset "sound/N.ogg", resolved through the engine's
// search paths. Effects play only while the sound switch of CurrentGameState is on,
// music starts only while its music switch is on; stopping the music always works.
// The gem-moved sound varies with the gem's colour (Math::RandomRange). No state.
// Depends on eng::Audio, eng::Files, CurrentGameState, MathHelper and the game's log.
#pragma once

#include <string>

class SoundManager {
public:
    static SoundManager* Inst();

    // Plays sound/<name>.ogg once as an effect (no loop, pitch 1, pan 0, gain 1).
    // With sound off nothing at all happens, not even the path lookup.
    void PlaySoundEffect(const std::string& name);
    void PlayButtonClick();
    void PlayBuySound();
    // The moved gem's colour, 1 to 7. Any other value fires the assertion and
    // requests sound/gem_move/.ogg, which names no asset.
    void PlayMoveBlock(int colour);

    // Starts sound/music.ogg looping, only while music is on.
    void PlayBgMusic();
    // Stops the music and releases it, whatever the switch says.
    void StopBgMusic();

    // "gem_move/" and the colour's part, e.g. "gem_move/blue_orange/2"; "gem_move/"
    // alone for a colour outside 1 to 7 (after the assertion).
    static std::string GetMoveBlockName(int colour);

private:
    friend class ProcessHome;  // makes the one instance
    SoundManager() = default;
};
