// HintMarks: the marks of a hint on the play board, for one move: a gold arrow over the
// gem to pick up and a see-through copy of that gem in the place it goes. Both are
// drawn over every gem of the board, and Follow places them again after the board has
// floated or turned, or while it turns, so they always sit on the two cells the move
// names as the board shows them.
// The screen hides the marks before the board changes or goes: they hold plain
// pointers into it.
// Depends on BoxController (its play session and BoardMotion), BoxIsometric, MoveRules
// (the move), SpriteHelper, InputHelper and the engine's Sprite.
#pragma once

#include <memory>

#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "eng/sprite.h"

class HintMarks {
public:
    // Drawing order of the marks on the board, above any gem's, even one in flight.
    static constexpr int kMarkZ = 200000;
    // How much of the copy shows through.
    static constexpr uint8_t kGhostOpacity = 140;

    HintMarks() = default;
    ~HintMarks() { Hide(); }
    HintMarks(const HintMarks&) = delete;
    HintMarks& operator=(const HintMarks&) = delete;

    // Marks `move` on `board` (the gem it takes and the cell it takes it to). False,
    // showing nothing, when the board's game does not allow the move.
    bool Show(BoxController* board, const Move& move);
    void Hide();
    // Places the marks again where the board shows their cells now.
    void Follow();

    bool Shown() const { return board_ != nullptr; }
    // What is shown, for tests: the gem's cell, the cell it goes to, the marks.
    const GridCell& From() const { return from_; }
    const GridCell& To() const { return to_; }
    eng::Sprite* Arrow() const { return arrow_.get(); }
    BoxIsometric* Ghost() const { return ghost_.get(); }
    BoxIsometric* Gem() const { return gem_; }

private:
    BoxController* board_ = nullptr;
    BoxIsometric* gem_ = nullptr;  // the board's
    GridCell from_, to_;
    std::unique_ptr<BoxIsometric> ghost_;
    eng::Held<eng::Sprite> arrow_;
};
