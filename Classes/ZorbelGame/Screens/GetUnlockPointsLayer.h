// GetUnlockPointsLayer: the small window that level selection opens over itself when
// the player wants unlock points: the title "GET MORE UNLOCK POINTS", a button that
// asks the host for a rewarded video, and a back button. The points arrive later, when
// the host reports the reward to LevelProgress; the window does not wait for them and
// stays open until the player goes back. It has no background: the screen behind it
// (with its pages and buttons hidden by the opener) shows through.
// Depends on Button, ScreenParts, QFunction, CCCallLambda, SoundManager, sk::Ads.
#pragma once

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/node.h"

class GetUnlockPointsLayer : public eng::Node, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag { kWatchVideoTag = 2003, kBackTag = 2004 };

    // The opener's "new", then the engine's reference counting owns it: call Init, add
    // it as a child and set the close callback.
    GetUnlockPointsLayer() = default;
    ~GetUnlockPointsLayer() override;

    // Builds the title and the two buttons.
    void Init();
    // Called 0.01 s after back is clicked; the opener removes the window in it.
    void SetCloseCallback(QFunction<void()> callback) { closeCallback_ = callback; }
    // Goes back as the back button does (the keyboard's Escape).
    void Close();

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override;
    void onClickAction(ig_interface::Button* button) override;

private:
    QFunction<void()> closeCallback_;
};
