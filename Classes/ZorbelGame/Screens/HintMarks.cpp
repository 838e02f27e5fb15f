#include "ZorbelGame/Screens/HintMarks.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"

namespace {

constexpr const char* kArrowImage = "textures/gui/hint_arrow.png";
// The arrow is this share of the gem's width on the screen, and its tip rests this
// share of it above the middle of the gem's top, on the gem.
constexpr float kArrowWidthShare = 0.4f;
constexpr float kArrowTipShare = 0.1f;

}  // namespace

bool HintMarks::Show(BoxController* board, const Move& move) {
    Hide();
    if (!board || !board->GetSession().IsLegal(move)) return false;
    BoxIsometric* gem = board->GetGemAt(move.from);
    if (!gem) return false;

    board_ = board;
    gem_ = gem;
    from_ = move.from;
    to_ = move.to;
    ghost_ = std::make_unique<BoxIsometric>(board, IntPoint(to_.x, to_.y), to_.layer, board->GetLayerHeight(),
                                            gem->GetColorIndex(), board->IsGray());
    arrow_ = eng::Held<eng::Sprite>(
        SpriteHelper::CreateSpriteWithTextureName(board, kMarkZ + 1, kArrowImage, eng::Vec2(0.5f, 0.0f)));
    Follow();
    if (eng::Sprite* copy = ghost_->GetSprite()) copy->SetOpacity(kGhostOpacity);
    ghost_->UpdateSpriteZPosition(kMarkZ);
    return true;
}

void HintMarks::Hide() {
    ghost_.reset();
    if (arrow_) arrow_->RemoveFromParent(true);
    arrow_ = eng::Held<eng::Sprite>();
    board_ = nullptr;
    gem_ = nullptr;
}

void HintMarks::Follow() {
    if (!board_) return;
    const float h = InputHelper::GetUnscaledWindowSize().height;
    ghost_->UpdateProjection(h, board_->GetProjectionOrigin(), board_->GetRectByGridPosition({to_.x, to_.y}));
    // The marks go where the board shows their cells, which a turn under way carries
    // round from where the boxes stand; the arrow rides on its gem as it is drawn.
    ghost_->SetSpriteOffset(board_->GetMotion().TurnOffsetOf(ghost_->GetRect()));
    if (!arrow_) return;
    const eng::Vec2* top = gem_->GetTopFace();
    float left = top[0].x, right = top[0].x;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, top[i].x);
        right = std::max(right, top[i].x);
    }
    const float width = right - left;
    const eng::Vec2 centre = MathIsometric::GetMeanPoint(top, 4);
    const eng::Vec2 drawn = gem_->GetSpriteOffset();
    arrow_->SetPosition(centre.x + drawn.x, centre.y + drawn.y + width * kArrowTipShare);
    if (arrow_->ContentSize().width > 0.0f)
        arrow_->SetScale(width * kArrowWidthShare / arrow_->ContentSize().width);
}
