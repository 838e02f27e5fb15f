// GameplayWinLayer: the level-complete panel the gameplay screen puts over its emptied
// screen 1.5 s after a win: the banner with "LEVEL COMPLETE!" and the total score, the
// stars the win earned on the banner's top edge (earned ones gold, the others dark), the
// next-level button (or, after the last level, the button back to level selection)
// and three buttons that tell others about the game.
// A plain node: it hears no touches itself, only its buttons do. Once built it fades
// and scales in about the screen's centre (PlayEntrance); its buttons work from the
// first frame, where they are drawn.
// Depends on Button, ScreenParts, QFunction, CCCallLambda, LevelInfo (the level count),
// LevelProgress (the score), SoundManager, SceneManager, ZorbelSelectLevelLayer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/label.h"
#include "eng/node.h"
#include "eng/sprite.h"

class GameplayWinLayer : public eng::Node, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag {
        kNextLevelTag = 2001,
        kFacebookTag = 2002,
        kTwitterTag = 2003,
        kEmailTag = 2004,
        kMenuTag = 2005,
    };

    // An empty panel for the won level, handed to the frame-end release: the gameplay
    // screen adds it as a child and later calls Init.
    static GameplayWinLayer* Create(int32_t levelIndex);

    // The stars the win earned, 1 to 3, set before Init; 0 (a win that could not be
    // judged) shows none.
    void SetStars(int stars) { stars_ = stars; }
    int GetStars() const { return stars_; }
    // Builds the labels, the banner, the stars and the buttons.
    void Init();
    // Fades the built panel in from nothing and scales it up from kEntranceScale, with
    // a slight overshoot, over kEntranceSeconds.
    void PlayEntrance();
    static constexpr float kEntranceSeconds = 0.35f;
    static constexpr float kEntranceScale = 0.8f;
    // Called 0.01 s after the next-level button is clicked.
    void SetNextLevelCallback(QFunction<void()> callback) { nextLevelCallback_ = callback; }

    int32_t GetLevelIndex() const { return levelIndex_; }
    eng::TextLabel* GetScoreLabel() const { return scoreLabel_; }
    // The three stars from left to right, once built (none for an unjudged win).
    const std::vector<eng::Sprite*>& GetStarSprites() const { return starSprites_; }

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override;
    void onClickAction(ig_interface::Button* button) override;

private:
    explicit GameplayWinLayer(int32_t levelIndex) : levelIndex_(levelIndex) {}

    int32_t levelIndex_;
    QFunction<void()> nextLevelCallback_;
    eng::TextLabel* scoreLabel_ = nullptr;  // a child, once built
    int stars_ = 0;
    std::vector<eng::Sprite*> starSprites_;  // children, once built
    // Every node of the panel with the opacity it was built with, during the entrance.
    std::vector<std::pair<eng::Node*, uint8_t>> entranceOpacity_;
};
