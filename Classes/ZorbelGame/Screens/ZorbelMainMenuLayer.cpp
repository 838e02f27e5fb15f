#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"

#include "Bridges/GameMetadata.h"
#include "Bridges/Helper.h"
#include "Bridges/SWProfile.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/sprite.h"

#include <iterator>

namespace {

// The large buttons, top to bottom, and the step between their centres (a fraction of H).
struct LargeButton {
    int tag;
    const char* image;
};
const LargeButton kLargeButtons[] = {
    {ZorbelMainMenuLayer::kPlayTag, "textures/gui/638x128_play.png"},
    {ZorbelMainMenuLayer::kMoreGamesTag, "textures/gui/638x128_more_games.png"},
    {ZorbelMainMenuLayer::kRateTag, "textures/gui/638x128_rate_me.png"},
};
constexpr float kStackStep = 0.15f;
constexpr float kIconRowY = 0.1f;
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

void ShowIcon(ig_interface::Button* button, IconType::Type cell) {
    if (!button) return;
    auto* image = dynamic_cast<eng::Sprite*>(button->GetNormalImage());
    eng::Frame* frame = IconsHolder::Inst()->GetFrame(cell);
    if (image && frame) image->SetFrame(frame);
}

}  // namespace

SceneBase* ZorbelMainMenuLayer::GetScene() {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new ZorbelMainMenuLayer);
}

eng::Vec2 ZorbelMainMenuLayer::ButtonPlace(int tag, eng::Size window) {
    const float w = window.width;
    const float h = window.height;
    // Centred on 0.575 H whatever the number of buttons: the stack's middle stays put.
    const int count = static_cast<int>(std::size(kLargeButtons));
    const float step = h * kStackStep;
    for (int i = 0; i < count; ++i)
        if (kLargeButtons[i].tag == tag) return {w * 0.5f, h * 0.5f + step * count * 0.5f - i * step};
    for (const IconPlace& icon : kIconRow)
        if (icon.tag == tag) return {w * icon.x, h * kIconRowY};
    return {w * 0.5f, h * 0.5f};
}

void ZorbelMainMenuLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    SoundManager::Inst()->PlayBgMusic();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();

    for (const LargeButton& button : kLargeButtons)
        ScreenParts::AddTextureButton(this, this, button.image, ButtonPlace(button.tag, window),
                                      ScreenParts::kBaseButtonScale, button.tag);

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
    UpdateSoundAndMusicFrames();

    bgScroller_ = ScreenParts::AddScrollingBackground(this);
    keyHandler_ =
        eng::Runtime::Inst().AddKeyHandler([this](const eng::KeyPress& press) { OnKeyPressed(press); });
    ScheduleUpdate();
}

void ZorbelMainMenuLayer::OnScreenResized() {
    TouchableLayerBase::OnScreenResized();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    ScreenParts::PlaceButtons(this, [window](int tag) { return ButtonPlace(tag, window); });
    bgScroller_ = ScreenParts::ReplaceScrollingBackground(this, bgScroller_);
}

void ZorbelMainMenuLayer::OnKeyPressed(const eng::KeyPress& press) {
    if (press.ctrl || (press.key != eng::Key::Return && press.key != eng::Key::Space)) return;
    SoundManager::Inst()->PlayButtonClick();
    RunAction(CCCallLambda::Create(0.01f, [] {
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelSelectLevelLayer::GetScene());
    }));
}

void ZorbelMainMenuLayer::OnLeave() {
    UnscheduleUpdate();
    EventLocator::Inst()->UnregisterAllCallbacks(this);
    if (keyHandler_) eng::Runtime::Inst().RemoveKeyHandler(keyHandler_);
    keyHandler_ = 0;
    soundButton_ = nullptr;
    musicButton_ = nullptr;
    bgScroller_ = nullptr;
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
            // Not from inside the click: the button is still finishing its own step.
            RunAction(CCCallLambda::Create(0.01f, [] {
                SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelSelectLevelLayer::GetScene());
            }));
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

void ZorbelMainMenuLayer::UpdateSoundAndMusicFrames() {
    CurrentGameState* state = CurrentGameState::Inst();
    ShowIcon(soundButton_, state->IsSoundOn() ? IconType::SoundOn : IconType::SoundOff);
    ShowIcon(musicButton_, state->IsMusicOn() ? IconType::MusicOn : IconType::MusicOff);
}
