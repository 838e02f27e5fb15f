#include "ZorbelGame/Screens/BoardCursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Where a cell's floor tile is drawn: the middle of its top face.
eng::Vec2 TileCentre(const BoxController& board, const IntPoint& cell) {
    const BoxIsometric* tile = board.GetFloorTile(cell);
    return tile ? MathIsometric::GetMeanPoint(tile->GetTopFace(), 4) : eng::Vec2();
}

}  // namespace

void BoardCursor::Show(BoxController* board) {
    if (!board) return;
    if (board != board_) Hide();
    board_ = board;
    const int side = board->GetLevelInfo() ? board->GetLevelInfo()->sideSize : 0;
    if (!board->GetFloorTile(cell_)) cell_ = {side / 2, side / 2};
    if (!sprite_) {
        sprite_ = eng::Held<eng::Sprite>(
            SpriteHelper::CreateSpriteWithTextureName(board, kCursorZ, kImage, eng::Vec2(0.5f, 0.5f)));
        pulse_ = 0.0f;
    }
    Follow();
}

void BoardCursor::Hide() {
    if (sprite_) sprite_->RemoveFromParent(true);
    sprite_ = eng::Held<eng::Sprite>();
    board_ = nullptr;
}

bool BoardCursor::Move(BoxController* board, Step step) {
    if (!board) return false;
    if (!Shown() || board != board_) {
        Show(board);
        return false;
    }
    const IntPoint next = Neighbour(*board, cell_, step);
    if (next == cell_) return false;
    cell_ = next;
    Follow();
    return true;
}

IntPoint BoardCursor::Neighbour(const BoxController& board, const IntPoint& cell, Step step) {
    // The key's direction on the screen, a quarter turn of the diagonal per key.
    static const eng::Vec2 kDirections[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    const eng::Vec2 want = kDirections[static_cast<int>(step)];
    const eng::Vec2 here = TileCentre(board, cell);
    const IntPoint neighbours[] = {
        {cell.x + 1, cell.y}, {cell.x - 1, cell.y}, {cell.x, cell.y + 1}, {cell.x, cell.y - 1}};
    IntPoint best = cell;
    float bestScore = 0.0f;
    for (const IntPoint& next : neighbours) {
        if (!board.GetFloorTile(next)) continue;
        const eng::Vec2 d = TileCentre(board, next) - here;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length <= 0.0f) continue;
        // The cosine of the angle to the key's direction: the cell that lies most that way.
        const float score = (d.x * want.x + d.y * want.y) / (length * std::sqrt(2.0f));
        if (score > bestScore + 1e-4f) {
            bestScore = score;
            best = next;
        }
    }
    return best;
}

void BoardCursor::Follow(float dt) {
    if (!sprite_ || !board_) return;
    BoxIsometric* top = board_->TopBoxAt(cell_);
    if (!top) {
        sprite_->SetVisible(false);
        return;
    }
    sprite_->SetVisible(true);
    const eng::Vec2* face = top->GetTopFace();
    float left = face[0].x, right = face[0].x;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, face[i].x);
        right = std::max(right, face[i].x);
    }
    // On the top as it is drawn: a lifted, shaken or turning gem carries its outline, and
    // a turn carries an empty cell round as it does the gems.
    const eng::Vec2 drawn =
        top->IsFloorTile() ? board_->GetMotion().TurnOffsetOf(top->GetRect()) : top->GetSpriteOffset();
    const eng::Vec2 centre = MathIsometric::GetMeanPoint(face, 4) + drawn;
    sprite_->SetPosition(centre);
    if (sprite_->ContentSize().width > 0.0f) sprite_->SetScale((right - left) / sprite_->ContentSize().width);
    pulse_ = std::fmod(pulse_ + dt, kPulseSeconds);
    const float breath = 0.5f + 0.5f * std::cos(2.0f * kPi * pulse_ / kPulseSeconds);
    sprite_->SetOpacity(static_cast<uint8_t>(kDimmest + (255 - kDimmest) * breath));
}
