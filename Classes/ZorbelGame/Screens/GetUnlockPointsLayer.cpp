/*
 * Shows a title and two buttons, and passes what the player does to others: the video button asks
 * the ad bridge for a rewarded video, the back button tells the opener to close. Nothing here
 * records or awaits a reward.
 */
#include "ZorbelGame/Screens/GetUnlockPointsLayer.h"

#include "Bridges/Ads.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Screens/ScreenParts.h"

// The buttons are taken off touch dispatch first, while this layer, their delegate, still exists;
// then the children go, and last the button class checks for buttons it can release.
GetUnlockPointsLayer::~GetUnlockPointsLayer() {
    ig_interface::Button::RegisterWithTouchDispatcherAllButtonsWithParent(false, this, false);
    RemoveAllChildren(true);
    ig_interface::Button::checkButtonsForAutoRelease();
}

void GetUnlockPointsLayer::Init() {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;
    ScreenParts::AddLabel(this, "GET MORE UNLOCK POINTS", {w * 0.5f, h * 0.75f}, 0.7f);
    ScreenParts::AddTextureButton(this, this, "textures/gui/view_video_ad.png", {w * 0.5f, h * 0.3f}, 0.75f,
                                  kWatchVideoTag);
    ScreenParts::AddTextureButton(this, this, "textures/gui/back_menu.png", {w * 0.06f, h * 0.9f}, 0.75f,
                                  kBackTag);
}

// Put off by an action because the callback removes this window, which must not happen while its
// back button is still handling the click.
void GetUnlockPointsLayer::Close() {
    RunAction(CCCallLambda::Create(0.01f, [this] {
        if (closeCallback_) closeCallback_();
    }));
}

void GetUnlockPointsLayer::onTouch(ig_interface::Button*, const ig_interface::TouchEvent& event) {
    if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
}

void GetUnlockPointsLayer::onClickAction(ig_interface::Button* button) {
    switch (button->Tag()) {
        case kWatchVideoTag:
            // The reward, if the host grants one, reaches LevelProgress on its own.
            sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
            break;
        case kBackTag:
            Close();
            break;
        default:
            break;
    }
}
