// ZorbelMainMenuLayer: the first screen and the one level selection goes back to.
// Three large buttons stacked in the middle (play, more games, rate), the daily level's
// button below them (DAILY, with today's best once there is one), a row of icon
// buttons along the bottom (share on Facebook, on Twitter, by e-mail; music and sound
// on/off) and the drifting background. Entering starts the background music; the
// music and sound buttons flip the switches of CurrentGameState and show their state.
// DAILY opens today's level (DailyChallenge) on the gameplay screen, outside the
// sequence of levels: back and the win's panel return here, and the win keeps the day's
// best.
// The level is made when DAILY is first pressed; the button says so meanwhile and the
// level opens once made.
// Depends on TouchableLayerBase, Button, CCTileScroller, ScreenParts, IconsHolder,
// CurrentGameState, LevelProgress, DailyChallenge, SoundManager, SceneManager,
// ZorbelSelectLevelLayer, ZorbelGameplayLayer, the bridges (sk::Helper, sk::SWProfile),
// the game configuration and the engine's keys. Return or Space (a pad's A) plays, as
// the play button does, so a keyboard or a pad alone gets to the levels.
#pragma once

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/CCTileScroller.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "ZorbelGame/Screens/SceneBase.h"
#include "eng/keys.h"
#include "eng/label.h"
#include "eng/runtime.h"

class ZorbelMainMenuLayer : public TouchableLayerBase, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag {
        kPlayTag = 1,
        kMoreGamesTag = 2,
        kRateTag = 3,
        kDailyTag = 4,
        kFacebookTag = 13,
        kTwitterTag = 14,
        kEmailTag = 15,
        kSoundTag = 16,
        kMusicTag = 17,
    };

    // A new menu in its own scene, for the scene manager.
    static SceneBase* GetScene();

    void OnEnter() override;
    void OnLeave() override;
    // Every button placed again for the new width, the background drawn anew.
    void OnScreenResized() override;
    // Drifts the background.
    void Update(float dt) override;

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override;
    void onClickAction(ig_interface::Button* button) override;

    // Return and Space play.
    void OnKeyPressed(const eng::KeyPress& press);
    // Shows the sound and music buttons' icons for the current switches.
    void UpdateSoundAndMusicFrames();
    // Opens today's level, or asks for it to be made and opens it once it is.
    void ButDailyClick();
    // What the daily button says.
    static constexpr const char* kDailyText = "DAILY";
    static constexpr const char* kDailyMakingText = "MAKING TODAY'S LEVEL";

    ig_interface::Button* GetSoundButton() const { return soundButton_; }
    ig_interface::Button* GetMusicButton() const { return musicButton_; }
    CCTileScroller* GetBackground() const { return bgScroller_; }
    ig_interface::Button* GetDailyButton() const { return dailyButton_; }
    eng::TextLabel* GetDailyLabel() const { return dailyLabel_; }

private:
    // Where the button of `tag` stands on a screen of `window`.
    static eng::Vec2 ButtonPlace(int tag, eng::Size window);

    ZorbelMainMenuLayer() = default;
    // The daily button's caption: DAILY and today's best, if any.
    void UpdateDailyCaption();
    void OpenDaily();
    // PLAY, by its button or a key: on to level selection, leaving a daily level still
    // being made for later.
    void GoToLevelSelection();

    // Children of the layer; null until the screen is entered and after it is left.
    ig_interface::Button* soundButton_ = nullptr;
    ig_interface::Button* musicButton_ = nullptr;
    CCTileScroller* bgScroller_ = nullptr;
    ig_interface::Button* dailyButton_ = nullptr;
    eng::TextLabel* dailyLabel_ = nullptr;
    bool dailyWanted_ = false;  // pressed before the level was made
    eng::Runtime::KeyHandlerId keyHandler_ = 0;
};
