// BoardCursor: the keyboard's (and the pad's) place on the play board: one cell, shown as
// a white outline on the top of that cell's column (its top gem, or its floor tile),
// drawn over every gem so that it is never lost behind a stack. The arrow keys move it
// to the neighbouring cell that lies that way on the screen, on a turned board as on an
// unturned one; it stays on its cell when the board turns or floats. A touch hides it
// (the mouse is in use); the next key shows it again where it was.
// The screen places it again each frame (Follow) and hides it before the board goes: it
// holds a plain pointer into the board.
// Depends on BoxController, BoxIsometric, SpriteHelper, MathIsometric and the engine's
// Sprite.
#pragma once

#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/IntPoint.h"
#include "eng/sprite.h"

class BoardCursor {
public:
    // Drawing order on the board: over every gem that rests on it, under a gem held in
    // the hand (BoardMotion::kHeldZ) and a hint's marks.
    static constexpr int kCursorZ = 90000;
    static constexpr const char* kImage = "textures/gui/cell_cursor.png";
    // The outline breathes between these opacities, once every kPulseSeconds.
    static constexpr uint8_t kDimmest = 150;
    static constexpr float kPulseSeconds = 1.2f;

    // A screen direction: the arrow keys'. Up is the cell up and to the right on the
    // screen, and the others go round clockwise from there, so that each key has one cell.
    enum class Step { Up, Right, Down, Left };

    BoardCursor() = default;
    ~BoardCursor() { Hide(); }
    BoardCursor(const BoardCursor&) = delete;
    BoardCursor& operator=(const BoardCursor&) = delete;

    // Shows the cursor on `board` at its cell (the middle cell of the board the first time).
    void Show(BoxController* board);
    void Hide();
    bool Shown() const { return static_cast<bool>(sprite_); }
    // Moves the cell one step (shows the cursor first if hidden, without moving it);
    // false when it stays because no cell lies that way.
    bool Move(BoxController* board, Step step);
    const IntPoint& Cell() const { return cell_; }
    void SetCell(const IntPoint& cell) { cell_ = cell; }
    // Places the outline on its column as the board shows it now; `dt` breathes it.
    void Follow(float dt = 0.0f);
    eng::Sprite* Sprite() const { return sprite_.get(); }
    // The neighbour of `cell` that lies in the screen direction of `step` on `board`,
    // or `cell` itself when there is none.
    static IntPoint Neighbour(const BoxController& board, const IntPoint& cell, Step step);

private:
    BoxController* board_ = nullptr;
    IntPoint cell_{-1, -1};
    eng::Held<eng::Sprite> sprite_;
    float pulse_ = 0.0f;
};
