/*
 * Builds the menu on entry, routes its buttons and keys, and leads on to level selection or to
 * today's daily level. Placement goes through one function from tag to position, so entering and
 * resizing agree on where a button stands. Scene changes are queued as short actions rather than
 * made inside the click. The daily level may arrive later through a callback on this layer, so a
 * flag tracks the pending request and leaving withdraws the callback. Child pointers are filled on
 * entry and cleared on exit.
 */
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"

#include "Bridges/GameMetadata.h"
#include "Bridges/Helper.h"
#include "Bridges/SWProfile.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/DailyChallenge.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/sprite.h"

#include <iterator>

namespace {

// The large buttons, top to bottom, and the step between their centres (a fraction of H).
struct LargeButton {
    int tag;
    const char* image;
};
// The order matters: ButtonPlace turns an entry's index into its height, the first entry standing
// highest.
const LargeButton kLargeButtons[] = {
    {ZorbelMainMenuLayer::kPlayTag, "textures/gui/638x128_play.png"},
    {ZorbelMainMenuLayer::kMoreGamesTag, "textures/gui/638x128_more_games.png"},
    {ZorbelMainMenuLayer::kRateTag, "textures/gui/638x128_rate_me.png"},
};
constexpr float kStackStep = 0.15f;
constexpr float kIconRowY = 0.1f;
// Between the stack and the icon row, in the free band there.
constexpr float kDailyY = 0.255f;
// The row of icons, as fractions of the width.
struct IconPlace {
    int tag;
    float x;
};
const IconPlace kIconRow[] = {
    {ZorbelMainMenuLayer::kSoundTag, 0.84f},    {ZorbelMainMenuLayer::kMusicTag, 0.74f},
    {ZorbelMainMenuLayer::kFacebookTag, 0.35f}, {ZorbelMainMenuLayer::kTwitterTag, 0.45f},
    {ZorbelMainMenuLayer::kEmailTag, 0.55f},
};

// Swaps the picture inside an existing button, so its tag, place and delegate stay. A null button,
// an image that is not a sprite or a missing frame leaves things as they are.
void ShowIcon(ig_interface::Button* button, IconType::Type cell) {
    if (!button) return;
    auto* image = dynamic_cast<eng::Sprite*>(button->GetNormalImage());
    eng::Frame* frame = IconsHolder::Inst()->GetFrame(cell);
    if (image && frame) image->SetFrame(frame);
}

}  // namespace

// Also handed to the daily level as its return scene, so coming back from it builds a fresh menu
// instead of reviving the old one.
SceneBase* ZorbelMainMenuLayer::GetScene() {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new ZorbelMainMenuLayer);
}

eng::Vec2 ZorbelMainMenuLayer::ButtonPlace(int tag, eng::Size window) {
    const float w = window.width;
    const float h = window.height;
    // Centred on 0.575 H whatever the number of buttons: the stack's middle stays put.
    const int count = static_cast<int>(std::size(kLargeButtons));
    // With three buttons and h = 1000 the step is 150: the first centre is 500 + 225 = 725, then
    // 575 and 425.
    const float step = h * kStackStep;
    for (int i = 0; i < count; ++i)
        if (kLargeButtons[i].tag == tag) return {w * 0.5f, h * 0.5f + step * count * 0.5f - i * step};
    if (tag == kDailyTag) return {w * 0.5f, h * kDailyY};
    for (const IconPlace& icon : kIconRow)
        if (icon.tag == tag) return {w * icon.x, h * kIconRowY};
    // A tag in neither table falls back to the middle of the window.
    return {w * 0.5f, h * 0.5f};
}

void ZorbelMainMenuLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    SoundManager::Inst()->PlayBgMusic();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();

    for (const LargeButton& button : kLargeButtons)
        ScreenParts::AddTextureButton(this, this, button.image, ButtonPlace(button.tag, window),
                                      ScreenParts::kBaseButtonScale, button.tag);

    dailyButton_ = ScreenParts::AddWideButton(this, this, "textures/gui/orange.png", kDailyText,
                                              ButtonPlace(kDailyTag, window), kDailyTag, &dailyLabel_);
    // Needs dailyLabel_, which AddWideButton has just filled in; without a label the call returns
    // at once.
    UpdateDailyCaption();

    const float icon = ScreenParts::kIconButtonScale;
    soundButton_ = ScreenParts::AddIconButton(this, this, IconType::SoundOn, ButtonPlace(kSoundTag, window),
                                              icon, kSoundTag);
    musicButton_ = ScreenParts::AddIconButton(this, this, IconType::MusicOn, ButtonPlace(kMusicTag, window),
                                              icon, kMusicTag);
    ScreenParts::AddIconButton(this, this, IconType::ShareFacebook, ButtonPlace(kFacebookTag, window), icon,
                               kFacebookTag);
    ScreenParts::AddIconButton(this, this, IconType::ShareTwitter, ButtonPlace(kTwitterTag, window), icon,
                               kTwitterTag);
    ScreenParts::AddIconButton(this, this, IconType::ShareEmail, ButtonPlace(kEmailTag, window), icon,
                               kEmailTag);
    // Both buttons were created with their "on" icons, so the saved switches are applied here,
    // once the two pointers are set.
    UpdateSoundAndMusicFrames();

    bgScroller_ = ScreenParts::AddScrollingBackground(this);
    // The handler captures this layer, so its id is kept for OnLeave to remove it.
    keyHandler_ =
        eng::Runtime::Inst().AddKeyHandler([this](const eng::KeyPress& press) { OnKeyPressed(press); });
    ScheduleUpdate();
}

void ZorbelMainMenuLayer::OnScreenResized() {
    TouchableLayerBase::OnScreenResized();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    ScreenParts::PlaceButtons(this, [window](int tag) { return ButtonPlace(tag, window); });
    // The scroller is replaced, not resized, so the pointer that Update uses must take the new
    // one.
    bgScroller_ = ScreenParts::ReplaceScrollingBackground(this, bgScroller_);
}

void ZorbelMainMenuLayer::OnKeyPressed(const eng::KeyPress& press) {
    // Combinations with Ctrl are left alone, as are keys other than Return and Space.
    if (press.ctrl || (press.key != eng::Key::Return && press.key != eng::Key::Space)) return;
    // A key does not pass through onTouch, where a button press gets its click sound, so it is
    // played here.
    SoundManager::Inst()->PlayButtonClick();
    GoToLevelSelection();
}

void ZorbelMainMenuLayer::GoToLevelSelection() {
    // The player goes elsewhere: a daily level made meanwhile waits for later.
    DailyChallenge::Inst()->ForgetListener();
    // With the listener forgotten no callback will clear this flag, and while it is set
    // ButDailyClick ignores further presses.
    dailyWanted_ = false;
    // Not from inside the click: the button is still finishing its own step.
    RunAction(CCCallLambda::Create(0.01f, [] {
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelSelectLevelLayer::GetScene());
    }));
}

void ZorbelMainMenuLayer::OnLeave() {
    UnscheduleUpdate();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    // The listener given to Prepare captures this layer and must not be called once the screen is
    // left.
    DailyChallenge::Inst()->ForgetListener();
    // An id of 0 means that no handler is registered.
    if (keyHandler_) eng::Runtime::Inst().RemoveKeyHandler(keyHandler_);
    keyHandler_ = 0;
    soundButton_ = nullptr;
    musicButton_ = nullptr;
    bgScroller_ = nullptr;
    dailyButton_ = nullptr;
    dailyLabel_ = nullptr;
    dailyWanted_ = false;
    TouchableLayerBase::OnLeave();
}

void ZorbelMainMenuLayer::Update(float dt) {
    if (bgScroller_) bgScroller_->Update(dt);
}

void ZorbelMainMenuLayer::onTouch(ig_interface::Button*, const ig_interface::TouchEvent& event) {
    if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
}

void ZorbelMainMenuLayer::onClickAction(ig_interface::Button* button) {
    CurrentGameState* state = CurrentGameState::Inst();
    switch (button->Tag()) {
        case kPlayTag:
            GoToLevelSelection();
            break;
        case kDailyTag:
            ButDailyClick();
            break;
        case kMoreGamesTag:
            sk::Helper::shared()->openUrl(gamemetadata::kMoreGamesLink);
            break;
        case kRateTag:
            sk::SWProfile::shared()->openAppRatingPage();
            break;
        case kFacebookTag:
            ScreenParts::ShareOnFacebook();
            break;
        case kTwitterTag:
            ScreenParts::ShareOnTwitter();
            break;
        case kEmailTag:
            ScreenParts::ShareByEmail();
            break;
        case kSoundTag:
            state->SetIsSoundOn(!state->IsSoundOn());
            // Comes after the setter, because the icons are read back from the state.
            UpdateSoundAndMusicFrames();
            break;
        case kMusicTag:
            state->SetIsMusicOn(!state->IsMusicOn());
            UpdateSoundAndMusicFrames();
            if (state->IsMusicOn()) {
                SoundManager::Inst()->PlayBgMusic();
            } else {
                SoundManager::Inst()->StopBgMusic();
            }
            break;
        default:
            break;
    }
}

void ZorbelMainMenuLayer::UpdateDailyCaption() {
    if (!dailyLabel_) return;
    // A pending request takes precedence over the best, so the caption keeps saying that the level
    // is being made.
    if (dailyWanted_) {
        dailyLabel_->SetText(kDailyMakingText);
        return;
    }
    const LevelResult best = LevelProgress::Inst()->GetDailyBest(DailyChallenge::Inst()->Today());
    // Zero moves stand for no win yet today; a best of 12 moves reads "DAILY - BEST 12".
    dailyLabel_->SetText(best.moves > 0 ? StringHelper::format("%s - BEST %d", kDailyText, best.moves)
                                        : kDailyText);
}

void ZorbelMainMenuLayer::ButDailyClick() {
    DailyChallenge* daily = DailyChallenge::Inst();
    // A level already made opens straight away, without a new request.
    if (daily->Level()) {
        OpenDaily();
        return;
    }
    // Repeated presses while the level is being made do not ask for it again.
    if (dailyWanted_) return;
    // Set before Prepare, so that the callback's reset comes last even if it were called at once.
    dailyWanted_ = true;
    UpdateDailyCaption();
    daily->Prepare([this] {
        dailyWanted_ = false;
        UpdateDailyCaption();
        // If no level came of it, the caption is back to normal by now and the next press asks
        // again.
        if (DailyChallenge::Inst()->Level()) OpenDaily();
    });
}

void ZorbelMainMenuLayer::OpenDaily() {
    // Not from inside the click: the button is still finishing its own step.
    RunAction(CCCallLambda::Create(0.01f, [] {
        DailyChallenge* daily = DailyChallenge::Inst();
        // Looked up again when the action runs, since the level could have gone since the click;
        // without one the menu simply stays.
        const DailyLevel* level = daily->Level();
        if (!level) return;
        // Copied, so the keeper's functions hold the date itself and not a pointer into the level.
        // A win made after midnight still counts for the level's own date.
        const CalendarDate date = level->date;
        // The day's best and its hint's cap, kept per date.
        ZorbelGameplayLayer::Keeper keeper;
        keeper.win = [date](int moves, int stars) {
            LevelProgress* progress = LevelProgress::Inst();
            // Must be asked before the win is recorded; afterwards the stored best could already
            // be this very win, and the comparison would no longer be with the earlier ones.
            const bool newBest = IsNewBest(progress->GetDailyBest(date), {moves, stars});
            progress->RecordDailyWin(date, {moves, stars});
            return newBest;
        };
        keeper.hintUsed = [date] { return LevelProgress::Inst()->DailyHintUsed(date); };
        keeper.hintShown = [date] { LevelProgress::Inst()->MarkDailyHintUsed(date); };
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelGameplayLayer::GetScene(
            daily->LevelRecord(), ZorbelGameplayLayer::ReturnScene(&ZorbelMainMenuLayer::GetScene), keeper,
            kDailyText));
    }));
}

// Can be called while the screen is not entered: the button pointers are null then, and ShowIcon
// skips them.
void ZorbelMainMenuLayer::UpdateSoundAndMusicFrames() {
    CurrentGameState* state = CurrentGameState::Inst();
    ShowIcon(soundButton_, state->IsSoundOn() ? IconType::SoundOn : IconType::SoundOff);
    ShowIcon(musicButton_, state->IsMusicOn() ? IconType::MusicOn : IconType::MusicOff);
}
