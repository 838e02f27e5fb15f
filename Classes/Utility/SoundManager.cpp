#include "Utility/SoundManager.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/MathHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "eng/audio.h"
#include "eng/files.h"

namespace {

// The assertion for a colour without a move sound names this place; tools that read
// device logs look for it as it stands.
const char* const kAssertSource = "Classes/Utility/SoundManager";
const char* const kAssertFunction = "GetMoveBlockName";
const int kAssertLine = 71;

std::string SoundPath(const std::string& name) {
    return eng::Files::Inst().FullPath("sound/" + name + ".ogg");
}

}  // namespace

SoundManager* SoundManager::Inst() {
    return &ProcessHome::Current().Get<SoundManager>();
}

void SoundManager::PlaySoundEffect(const std::string& name) {
    if (!CurrentGameState::Inst()->IsSoundOn()) return;
    eng::Audio::Inst().PlayEffect(SoundPath(name), false, 1.0f, 0.0f, 1.0f);
}

void SoundManager::PlayButtonClick() {
    PlaySoundEffect("gem_move/green_pink_cerulean/2");
}

void SoundManager::PlayBuySound() {
    PlaySoundEffect("win");
}

std::string SoundManager::GetMoveBlockName(int colour) {
    std::string part;
    switch (colour) {
        case 1:  // pink
        case 2:  // green
        case 6:  // cerulean
            part = StringHelper::format("green_pink_cerulean/%d", Math::RandomRange(1, 5));
            break;
        case 3:  // blue
        case 5:  // orange
            part = StringHelper::format("blue_orange/%d", Math::RandomRange(1, 3));
            break;
        case 4:
            part = "yellow";
            break;
        case 7:
            part = "white";
            break;
        default:
            // A colour the board should never hold: say so and go on with no sound.
            __my_assert_site(kAssertSource, kAssertFunction, kAssertLine);
            __my_assert(false, "", kAssertSource, kAssertLine);
            break;
    }
    return "gem_move/" + part;
}

void SoundManager::PlayMoveBlock(int colour) {
    // Even with sound off the colour is checked, so a bad colour is heard of in the log.
    PlaySoundEffect(GetMoveBlockName(colour));
}

void SoundManager::PlayBgMusic() {
    if (!CurrentGameState::Inst()->IsMusicOn()) return;
    eng::Audio::Inst().PlayMusic(SoundPath("music"), true);
}

void SoundManager::StopBgMusic() {
    eng::Audio::Inst().StopMusic(true);
}
