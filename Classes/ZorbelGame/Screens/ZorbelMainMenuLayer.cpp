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

void ZorbelMainMenuLayer::OnEnter() {
    TouchableLayerBase::OnEnter();
    SoundManager::Inst()->PlayBgMusic();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    // Centred on 0.575 H whatever the number of buttons: the stack's middle stays put.
    const int count = static_cast<int>(std::size(kLargeButtons));
    const float step = h * kStackStep;
    for (int i = 0; i < count; ++i) {
        float y = h * 0.5f + step * count * 0.5f - i * step;
        ScreenParts::AddTextureButton(this, this, kLargeButtons[i].image, {w * 0.5f, y},
                                      ScreenParts::kBaseButtonScale, kLargeButtons[i].tag);
    }

    const float row = h * kIconRowY;
    const float icon = ScreenParts::kIconButtonScale;
    soundButton_ =
        ScreenParts::AddIconButton(this, this, IconType::SoundOn, {w * 0.84f, row}, icon, kSoundTag);
    musicButton_ =
        ScreenParts::AddIconButton(this, this, IconType::MusicOn, {w * 0.74f, row}, icon, kMusicTag);
    ScreenParts::AddIconButton(this, this, IconType::ShareFacebook, {w * 0.35f, row}, icon, kFacebookTag);
    ScreenParts::AddIconButton(this, this, IconType::ShareTwitter, {w * 0.45f, row}, icon, kTwitterTag);
    ScreenParts::AddIconButton(this, this, IconType::ShareEmail, {w * 0.55f, row}, icon, kEmailTag);
    UpdateSoundAndMusicFrames();

    bgScroller_ = ScreenParts::AddScrollingBackground(this);
    keyHandler_ =
        eng::Runtime::Inst().AddKeyHandler([this](const eng::KeyPress& press) { OnKeyPressed(press); });
    ScheduleUpdate();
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
