// LevelGuide: the first level teaches how to play, in three steps a player follows:
//   pick  "REBUILD THE SMALL BOARD" beside the small board, and a pointer on the gem to
//         pick up: the gem the first move of a shortest solution takes;
//   put   the pointer on the place to put it (the top of the column it goes onto);
//   hold  "HOLD THE SMALL BOARD TO SEE IT LARGE", the pointer on the small board.
// Picking the pointed gem leads to put, letting it go back to pick; the pointed move
// leads to hold, any other move points anew from the board as it is; holding the small
// board until it shows large ends the guide. It shows on level 1 until its first win
// (WantedFor), and again when the player asks for it (the settings).
// The pointed move comes from the solver, run at once on the board as it is within a
// small budget of boards: level 1 needs a few dozen. A board it cannot search (another
// level, a budget too small) shows the words without a pointer.
// The guide only draws: it never takes a touch and never changes the board. A switch for
// the whole program keeps it off (tests and scripts that look at level 1 as it always
// was: SetAllowed, --no-guide).
// Trace: "guide" with the step it shows ("pick", "put", "hold") and "done" once followed.
// The screen tells it of each tap and move, places it each frame (Follow) and stops it
// before the boards go: it holds plain pointers into them.
// Depends on BoxController, MoveRules, Solver, LevelProgress, ScreenParts, SpriteHelper,
// MathIsometric and the engine's labels, sprites and trace.
#pragma once

#include <optional>

#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "eng/label.h"
#include "eng/node.h"
#include "eng/sprite.h"

class LevelGuide {
public:
    enum class Step { Off, Pick, Put, Hold };
    // The pointer is drawn over every gem and every other mark.
    static constexpr int kPointerZ = 300000;
    static constexpr int kCaptionZ = 20;
    // The pointer bobs this far above its place, once every kBobSeconds.
    static constexpr float kBob = 10.0f;
    static constexpr float kBobSeconds = 0.8f;
    // The solver's budget for the pointed move.
    static constexpr unsigned kSearchStates = 20'000;

    static void SetAllowed(bool allowed);
    static bool Allowed();
    // Whether level `levelIndex` opens with the guide: the first level, never won, or
    // the first level asked for with the guide (SetShowNext), which this answers once.
    static bool WantedFor(int levelIndex);
    // The next opening of the first level shows the guide, won or not (the settings'
    // "SHOW THE GUIDE" from another level).
    static void SetShowNext(bool show);

    LevelGuide() = default;
    ~LevelGuide() { Stop(); }
    LevelGuide(const LevelGuide&) = delete;
    LevelGuide& operator=(const LevelGuide&) = delete;

    // Starts at pick on `play`, pointing at `target` for the small board; the captions
    // are children of `screen`.
    void Start(eng::Node* screen, BoxController* play, BoxController* target);
    void Stop();
    // The caption and its band centred again after the virtual screen took another
    // size; the pointer follows its gem by itself.
    void Relayout();
    Step CurrentStep() const { return step_; }
    bool Running() const { return step_ != Step::Off; }
    // The move the pointer shows, while there is one.
    const std::optional<Move>& Pointed() const { return pointed_; }

    // The board's selection changed (a tap or a key picked up or let go of a gem).
    void SelectionChanged();
    // A move was made (`move`), or moves were taken back or the board rebuilt (none).
    void BoardChanged(const std::optional<Move>& move);
    // The small board shows large: the last step is done.
    void TargetShownLarge();
    // Places the pointer and captions as the boards show now; `dt` bobs the pointer.
    void Follow(float dt);

    eng::Sprite* Pointer() const { return pointer_.get(); }
    eng::TextLabel* Caption() const { return caption_; }
    eng::TextLabel* SideCaption() const { return sideCaption_; }

private:
    void Show(Step step);
    // The first move of a shortest solution from the board as it is, or none.
    void FindMove();

    Step step_ = Step::Off;
    eng::Node* screen_ = nullptr;
    BoxController* play_ = nullptr;
    BoxController* target_ = nullptr;
    std::optional<Move> pointed_;
    eng::Held<eng::Sprite> pointer_;     // a child of the play board or of the screen
    eng::TextLabel* caption_ = nullptr;  // children of the screen
    eng::TextLabel* sideCaption_ = nullptr;
    eng::Node* plate_ = nullptr;  // behind the caption
    float bob_ = 0.0f;
};
