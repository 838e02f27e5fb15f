#include "ZorbelGame/Screens/GameplayWinLayer.h"

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "CommonClasses/Ferrox/EasingCurves.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"

namespace {

// The stars straddle the top edge of the banner's panel, the middle one larger.
constexpr float kStarsY = 0.805f;
constexpr float kStarsGap = 64.0f;
constexpr float kStarSize = 50.0f;
constexpr int kStarsZ = 2;  // over the banner and its words

}  // namespace

GameplayWinLayer* GameplayWinLayer::Create(int32_t levelIndex) {
    auto* layer = new GameplayWinLayer(levelIndex);
    layer->ReleaseAtFrameEnd();
    return layer;
}

void GameplayWinLayer::Init() {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;

    ScreenParts::AddLabel(this, "SHARE", {w * 0.5f, h * 0.32f}, 0.7f, eng::TextAlign::Left);

    struct Share {
        int tag;
        IconType::Type icon;
        float x;
    };
    const Share shares[] = {
        {kFacebookTag, IconType::ShareFacebook, 0.4f},
        {kTwitterTag, IconType::ShareTwitter, 0.5f},
        {kEmailTag, IconType::ShareEmail, 0.6f},
    };
    for (const Share& share : shares) {
        ScreenParts::AddIconButton(this, this, share.icon, {w * share.x, h * 0.2f},
                                   ScreenParts::kIconButtonScale, share.tag);
    }

    // After the last level there is no next one: back to level selection instead.
    const bool hasNext = levelIndex_ + 1 < LevelInfo::GetLevelCount();
    ScreenParts::AddTextureButton(
        this, this, hasNext ? "textures/gui/638x128_next_lvl.png" : "textures/gui/back_menu.png",
        {w * 0.5f, h * 0.45f}, 0.75f, hasNext ? kNextLevelTag : kMenuTag);

    eng::Sprite* banner = SpriteHelper::CreateSpriteWithTextureName(this, 0, "textures/gui/lc_1.png");
    if (banner) {
        banner->SetPosition(w * 0.5f, h * 0.71f);
        banner->SetScale(0.75f);
    }
    scoreLabel_ = ScreenParts::AddLabel(
        this,
        StringHelper::format("LEVEL COMPLETE!\nTOTAL SCORE: %d", LevelProgress::Inst()->GetTotalScore()),
        {w * 0.5f, h * 0.7f}, 0.75f, eng::TextAlign::Center, 1);

    starSprites_ =
        ScreenParts::AddStars(this, stars_, {w * 0.5f, h * kStarsY}, kStarsGap, kStarSize, kStarsZ);
}

void GameplayWinLayer::PlayEntrance() {
    // Scaled about the middle of the screen: the panel is laid out in window units, so
    // a node the size of the window anchored at its centre scales it in place.
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    SetContentSize(window);
    SetAnchor(eng::Vec2(0.5f, 0.5f));
    SetPosition(window.width / 2, window.height / 2);

    // Opacity is a node's own: every node of the panel fades.
    entranceOpacity_.clear();
    std::vector<eng::Node*> pending(Children().begin(), Children().end());
    while (!pending.empty()) {
        eng::Node* node = pending.back();
        pending.pop_back();
        entranceOpacity_.emplace_back(node, node->Opacity());
        pending.insert(pending.end(), node->Children().begin(), node->Children().end());
    }
    auto show = [this](float t) {
        const float grown = MorvickGames::EasingCurves::eval(t, MorvickGames::EASING_BACK_OUT);
        SetScale(kEntranceScale + (1.0f - kEntranceScale) * grown);
        for (auto& [node, opacity] : entranceOpacity_) node->SetOpacity(static_cast<uint8_t>(opacity * t));
        if (t >= 1.0f) entranceOpacity_.clear();
    };
    show(0.0f);
    RunAction(CCCallLambdaEasingUpdate::Create(kEntranceSeconds, show, 0.0f, 1.0f));
}

void GameplayWinLayer::onTouch(ig_interface::Button*, const ig_interface::TouchEvent& event) {
    if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
}

void GameplayWinLayer::onClickAction(ig_interface::Button* button) {
    switch (button->Tag()) {
        case kNextLevelTag:
            RunAction(CCCallLambda::Create(0.01f, [this] {
                if (nextLevelCallback_) nextLevelCallback_();
            }));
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
        case kMenuTag:
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelSelectLevelLayer::GetScene());
            break;
        default:
            break;
    }
}
