// GameplayWinLayer: the level-complete panel the gameplay screen puts over its emptied
// screen 1.5 s after a win: the banner with "LEVEL COMPLETE!" and the total score, the
// stars the win earned on the banner's top edge (earned ones gold, the others dark), the
// next-level button (or, after the last level, the button back to level selection)
// and three buttons that tell others about the game. The daily level's panel is the same
// with its own title, no score, and the menu button back where the level came from
// (SetOutsideSequence).
// Beside the next-level button: RETRY (the level again from its start) and LEVELS (level
// selection; not after the last level, whose middle button goes there). Between the
// banner and the next-level button a line says the moves of the win and the par, that a
// hint capped the stars ("HINT USED"), and marks a new best ("NEW BEST!"); above the
// stars a line says what each star needs, read from the stars rule and the level's star
// limits (MostMovesForStars).
// A plain node: it hears no touches itself, only its buttons do. Once built it fades
// and scales in about the screen's centre (PlayEntrance), and then its stars arrive one
// by one, each with its sound (a rising chime for an earned star, a soft tap for the
// others), all within the second after the panel shows; its buttons work from the first
// frame, where they are drawn. Return, R and Escape press NEXT LEVEL (or the menu
// button), RETRY and LEVELS (PressKey).
// Depends on Button, ScreenParts, QFunction, CCCallLambda, LevelInfo (the level count),
// LevelProgress (the score), Par (what each star needs), SoundManager, SceneManager,
// ZorbelSelectLevelLayer, the engine's keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/keys.h"
#include "eng/label.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "puzzle/Par.h"

class GameplayWinLayer : public eng::Node, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag {
        kNextLevelTag = 2001,
        kFacebookTag = 2002,
        kTwitterTag = 2003,
        kEmailTag = 2004,
        kMenuTag = 2005,
        kRetryTag = 2006,
        kLevelsTag = 2007,
    };
    // The stars arrive this long after the panel begins to show, one every kStarGap.
    static constexpr float kFirstStarSeconds = 0.35f;
    static constexpr float kStarGapSeconds = 0.25f;
    static constexpr float kStarPopSeconds = 0.2f;

    // What the win was, for the lines of the panel; set before Init.
    struct Result {
        int moves = 0;
        std::optional<int> par;  // none while the par is not known
        StarLimits limits;       // what each star asked of the win, once the par is known
        bool hintUsed = false;   // a hint capped the stars
        bool newBest = false;    // fewer moves or more stars than any earlier win
    };

    // An empty panel for the won level, handed to the frame-end release: the gameplay
    // screen adds it as a child and later calls Init.
    static GameplayWinLayer* Create(int32_t levelIndex);

    // For a level from outside the sequence whose win its caller keeps (the daily
    // level), set before Init: the banner says "TITLE COMPLETE!" without the total
    // score, the middle button is the menu button and goes back through `back`, and
    // there is no next level and no LEVELS.
    void SetOutsideSequence(const std::string& title, QFunction<void()> back);
    bool IsOutsideSequence() const { return outside_; }

    // The stars the win earned, 1 to 3, set before Init; 0 (a win that could not be
    // judged) shows none.
    void SetStars(int stars) { stars_ = stars; }
    int GetStars() const { return stars_; }
    void SetResult(const Result& result) { result_ = result; }
    const Result& GetResult() const { return result_; }
    // Builds the labels, the banner, the stars and the buttons.
    void Init();
    // Fades the built panel in from nothing and scales it up from kEntranceScale, with
    // a slight overshoot, over kEntranceSeconds.
    void PlayEntrance();
    // Laid out about the middle of a screen that was `oldWidth` wide and is now as wide
    // as the virtual screen; the stars, the words and the entrance go on as they were.
    void Relayout(float oldWidth);
    static constexpr float kEntranceSeconds = 0.35f;
    static constexpr float kEntranceScale = 0.8f;
    // Called 0.01 s after the next-level button is clicked.
    void SetNextLevelCallback(QFunction<void()> callback) { nextLevelCallback_ = callback; }
    // Called 0.01 s after RETRY is clicked.
    void SetRetryCallback(QFunction<void()> callback) { retryCallback_ = callback; }
    // Return (or Space) presses the middle button, R RETRY and Escape LEVELS (or the
    // menu button after the last level), as a tap on them does; false for another key
    // or before Init.
    bool PressKey(const eng::KeyPress& press);
    // Arrives the stars.
    void Update(float dt) override;

    int32_t GetLevelIndex() const { return levelIndex_; }
    eng::TextLabel* GetScoreLabel() const { return scoreLabel_; }
    // The line of the moves and par, the "NEW BEST!" mark (null when none), the line of
    // what each star needs (null without a par).
    eng::TextLabel* GetResultLabel() const { return resultLabel_; }
    eng::TextLabel* GetNewBestLabel() const { return newBestLabel_; }
    eng::TextLabel* GetStarNeedsLabel() const { return starNeedsLabel_; }
    // "3 STARS: 3 MOVES   2 STARS: 5 MOVES   1 STAR: ANY WIN" for the level's limits.
    static std::string StarNeedsText(const StarLimits& limits);
    // The three stars from left to right, once built (none for an unjudged win).
    const std::vector<eng::Sprite*>& GetStarSprites() const { return starSprites_; }

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override;
    void onClickAction(ig_interface::Button* button) override;

private:
    explicit GameplayWinLayer(int32_t levelIndex) : levelIndex_(levelIndex) {}

    // A click on the button with `tag`, as a tap would give (none: nothing).
    bool Click(int tag);

    int32_t levelIndex_;
    QFunction<void()> nextLevelCallback_;
    QFunction<void()> retryCallback_;
    bool outside_ = false;  // SetOutsideSequence
    std::string outsideTitle_;
    QFunction<void()> backCallback_;
    Result result_;
    eng::TextLabel* scoreLabel_ = nullptr;  // children, once built
    eng::TextLabel* resultLabel_ = nullptr;
    eng::TextLabel* newBestLabel_ = nullptr;
    eng::TextLabel* starNeedsLabel_ = nullptr;
    // The stars' arrival: seconds since the panel began to show, below 0 before, and
    // how many have arrived.
    float starClock_ = -1.0f;
    int starsArrived_ = 0;
    std::vector<float> starScales_;  // each star's scale once arrived
    int stars_ = 0;
    std::vector<eng::Sprite*> starSprites_;  // children, once built
    // Every node of the panel with the opacity it was built with, during the entrance.
    std::vector<std::pair<eng::Node*, uint8_t>> entranceOpacity_;
};
