/*
 * Walks a new player through one move on the play board and then a look at the small target board,
 * with a bobbing pointer and a line of words. Start asks the solver for the first move of a
 * solution and shows Pick; SelectionChanged swaps Pick and Put as the pointed gem is taken or
 * dropped. BoardChanged goes on to Hold once exactly that move is made, and otherwise searches
 * again. TargetShownLarge ends it from Hold. The steps share pointed_, the move being taught, and
 * Follow places the pointer from it and from the boards' present layout.
 */
#include "ZorbelGame/Screens/LevelGuide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "eng/layer.h"
#include "eng/trace.h"
#include "puzzle/Solver.h"

namespace {

// One value for the whole process, true until SetAllowed changes it. Neither WantedFor nor Start
// reads it, so a caller that must respect it asks Allowed itself.
bool& AllowedFlag() {
    static bool allowed = true;
    return allowed;
}

// A one-shot request, set by SetShowNext and used up by the next WantedFor(0).
bool& ShowNextFlag() {
    static bool show = false;
    return show;
}

constexpr const char* kPointerImage = "textures/gui/guide_pointer.png";
constexpr float kPi = std::numbers::pi_v<float>;
// The pointer is this share of a gem's width on the screen, at least kMinPointerWidth.
constexpr float kPointerShare = 0.45f;
// With a share of 0.45, a gem 100 wide gets a pointer 45 wide, while one 60 wide would get 27 and
// is raised to 30.
constexpr float kMinPointerWidth = 30.0f;
// The words along the top, under the counter, and above the small board.
constexpr float kCaptionY = 0.895f;
constexpr float kCaptionScale = 0.45f;
constexpr float kSideCaptionAbove = 34.0f;
constexpr float kSideCaptionScale = 0.42f;
const eng::Color3 kCaptionColour{255, 214, 200};
const eng::Color4 kPlateColour{12, 16, 34, 190};
constexpr float kPlateMargin = 12.0f;

const char* StepName(LevelGuide::Step step) {
    switch (step) {
        case LevelGuide::Step::Pick:
            return "pick";
        case LevelGuide::Step::Put:
            return "put";
        case LevelGuide::Step::Hold:
            return "hold";
        case LevelGuide::Step::Off:
            break;
    }
    return "done";
}

// The middle of the top of a box as the board draws it, and its width on the screen.
void TopOf(const BoxIsometric& box, eng::Vec2& centre, float& width) {
    // The four corners are scanned for the extremes because their order is not relied on. The
    // sprite offset is added to the centre alone: it shifts both edges alike, so the width stays
    // the same.
    const eng::Vec2* top = box.GetTopFace();
    float left = top[0].x, right = top[0].x;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, top[i].x);
        right = std::max(right, top[i].x);
    }
    width = right - left;
    centre = MathIsometric::GetMeanPoint(top, 4) + box.GetSpriteOffset();
}

}  // namespace

void LevelGuide::SetAllowed(bool allowed) {
    AllowedFlag() = allowed;
}

bool LevelGuide::Allowed() {
    return AllowedFlag();
}

void LevelGuide::SetShowNext(bool show) {
    ShowNextFlag() = show;
}

// Not a pure query: for level 0 it clears a pending request, so a second call falls back to the
// progress test. For another level it returns before touching the request, which stays pending.
bool LevelGuide::WantedFor(int levelIndex) {
    if (levelIndex != 0) return false;
    if (ShowNextFlag()) {
        ShowNextFlag() = false;
        return true;
    }
    const LevelProgress* progress = LevelProgress::Inst();
    // A store from before results were kept shows the first win as the level after it
    // being open.
    return progress->GetBestResult(0).moves == 0 && progress->GetUnlockedLevelIndex() == 0;
}

// Stop comes first so that a second Start leaves no old nodes behind, and so that step_ is Off,
// without which Show(Pick) could return early. FindMove must run before Show, which creates a
// pointer only if there is a move to point at. The last call covers a gem that is already
// selected.
void LevelGuide::Start(eng::Node* screen, BoxController* play, BoxController* target) {
    Stop();
    if (!screen || !play || !target) return;
    screen_ = screen;
    play_ = play;
    target_ = target;
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    caption_ = ScreenParts::AddLabel(screen, "", {window.width * 0.5f, window.height * kCaptionY},
                                     kCaptionScale, eng::TextAlign::Center, kCaptionZ);
    caption_->SetColor(kCaptionColour);
    // A dark band behind the words keeps them readable over the pointer and the board.
    plate_ = eng::SolidLayer::Create(kPlateColour, eng::Size(1.0f, 1.0f));
    screen->AddChild(plate_, kCaptionZ - 1);
    sideCaption_ = ScreenParts::AddLabel(screen, "REBUILD THE\nSMALL BOARD", {0.0f, 0.0f}, kSideCaptionScale,
                                         eng::TextAlign::Center, kCaptionZ);
    sideCaption_->SetColor(kCaptionColour);
    FindMove();
    Show(Step::Pick);
    SelectionChanged();
}

// Words and plate move by the same offset, so the plate stays centred behind them. Follow with
// zero time then places the side caption and pointer without advancing the bob.
void LevelGuide::Relayout() {
    if (!caption_) return;
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const eng::Vec2 moved = eng::Vec2(window.width * 0.5f, window.height * kCaptionY) - caption_->Position();
    caption_->SetPosition(caption_->Position() + moved);
    if (plate_) plate_->SetPosition(plate_->Position() + moved);
    Follow(0.0f);
}

// May be called at any time, also twice, since each node is checked and then forgotten. It emits
// no trace.
void LevelGuide::Stop() {
    if (pointer_) pointer_->RemoveFromParent(true);
    pointer_ = eng::Held<eng::Sprite>();
    if (caption_) caption_->RemoveFromParent(true);
    if (sideCaption_) sideCaption_->RemoveFromParent(true);
    if (plate_) plate_->RemoveFromParent(true);
    caption_ = sideCaption_ = nullptr;
    plate_ = nullptr;
    step_ = Step::Off;
    screen_ = nullptr;
    play_ = target_ = nullptr;
    pointed_.reset();
}

// The search runs inside this call and is bounded by kSearchStates. If it finds no solution within
// that, or the board is already solved, pointed_ stays empty and the board steps show their words
// without a pointer.
void LevelGuide::FindMove() {
    pointed_.reset();
    if (!play_ || !play_->GetLevelInfo()) return;
    const LevelInfo& level = *play_->GetLevelInfo();
    const LevelArray3D* grid = level.GetWorkingGrid();
    if (!grid) return;
    SolveOptions options;
    options.maxStates = kSearchStates;
    const SolveResult result =
        SolveLevel(*grid, level.targetGrid, level.maxLayerCount, level.sideSize, options);
    if (result.status == SolveStatus::Solved && !result.moves.empty()) pointed_ = result.moves.front();
}

// Does nothing when the step is already showing, so repeated selection events neither restart the
// pointer nor repeat the trace.
void LevelGuide::Show(Step step) {
    if (step == step_) return;
    step_ = step;
    eng::Trace::Emit("guide", {{"step", StepName(step)}});
    if (pointer_) pointer_->RemoveFromParent(true);
    pointer_ = eng::Held<eng::Sprite>();
    const bool onBoard = step == Step::Pick || step == Step::Put;
    // On the board steps the pointer is a child of the play board, because Follow then uses box
    // coordinates; for Hold it is a child of the screen, to match the target's screen extent.
    eng::Node* parent = onBoard ? static_cast<eng::Node*>(play_) : screen_;
    const bool pointable = !onBoard || pointed_.has_value();
    if (parent && pointable) {
        pointer_ = eng::Held<eng::Sprite>(SpriteHelper::CreateSpriteWithTextureName(
            parent, onBoard ? kPointerZ : kCaptionZ + 1, kPointerImage, eng::Vec2(0.5f, 0.0f)));
    }
    if (caption_) {
        caption_->SetText(step == Step::Pick  ? "TAP THE GEM TO PICK IT UP"
                          : step == Step::Put ? "NOW TAP WHERE IT GOES"
                                              : "HOLD THE SMALL BOARD TO SEE IT LARGE");
        if (plate_) {
            // Measured after SetText, since each step's words differ in size. Words of 300 by 20
            // give a plate of 324 by 32: 12 spare on each side, 6 above and below.
            const eng::Rect words = caption_->BoundingBox();
            const eng::Size size(words.size.width + 2 * kPlateMargin, words.size.height + kPlateMargin);
            plate_->SetContentSize(size);
            plate_->SetPosition(caption_->Position() - eng::Vec2(size.width * 0.5f, size.height * 0.5f));
        }
    }
    if (sideCaption_) sideCaption_->SetVisible(onBoard);
    Follow(0.0f);
}

void LevelGuide::SelectionChanged() {
    if (!play_ || (step_ != Step::Pick && step_ != Step::Put)) return;
    const BoxIsometric* selected = play_->GetSelectedBox();
    // Column and layer must both match: another gem of the same column does not count, and
    // selecting it or nothing returns to Pick.
    const bool pickedThePointedGem =
        selected && pointed_ && selected->GetGridPosition() == IntPoint(pointed_->from.x, pointed_->from.y) &&
        selected->GetZLayer() == pointed_->from.layer;
    Show(pickedThePointedGem ? Step::Put : Step::Pick);
}

void LevelGuide::BoardChanged(const std::optional<Move>& move) {
    if (step_ != Step::Pick && step_ != Step::Put) return;
    // An equal move made without following the pointer counts too. With no pointed move, every
    // change goes to the new search below.
    if (move && pointed_ && *move == *pointed_) {
        Show(Step::Hold);
        return;
    }
    // Another move, an undo or a restart: point anew from the board as it is.
    FindMove();
    step_ = Step::Off;  // shown again, with the pointer where it now belongs
    Show(Step::Pick);
    SelectionChanged();
}

void LevelGuide::TargetShownLarge() {
    if (step_ != Step::Hold) return;
    Stop();
    eng::Trace::Emit("guide", {{"step", "done"}});
}

void LevelGuide::Follow(float dt) {
    if (!Running()) return;
    // Wrapped at one period, so the sine stays continuous. The lift runs between 0 and kBob and
    // never takes the pointer below its tip.
    bob_ = std::fmod(bob_ + dt, kBobSeconds);
    const float up = kBob * (0.5f + 0.5f * std::sin(2.0f * kPi * bob_ / kBobSeconds));
    if (sideCaption_ && target_) {
        const eng::Rect small = target_->GetScreenExtent();
        sideCaption_->SetPosition(small.MidX(), small.MaxY() + kSideCaptionAbove);
    }
    if (!pointer_) return;
    eng::Vec2 tip;
    float width = kMinPointerWidth;
    if (step_ == Step::Hold && target_) {
        const eng::Rect small = target_->GetScreenExtent();
        // A quarter of the way down from the top edge: for an extent from 200 to 300, the tip is
        // at 275.
        tip = {small.MidX(), small.MaxY() - small.size.height * 0.25f};
        width = std::max(kMinPointerWidth, small.size.width * 0.12f);
    } else if (pointed_ && play_) {
        // Pick points at the gem to be moved, Put at the top box of the destination column. Both
        // are looked up on each call, so the pointer keeps up when the board moves or is laid out
        // anew.
        const BoxIsometric* box = step_ == Step::Pick
                                      ? play_->GetGemAt(pointed_->from)
                                      : play_->TopBoxAt(IntPoint(pointed_->to.x, pointed_->to.y));
        if (!box) return;
        TopOf(*box, tip, width);
    }
    pointer_->SetPosition(tip.x, tip.y + up);
    // The share applies to the Hold width as well: a small board 600 wide gives 72, then 32.4. The
    // width check after it avoids dividing by zero for an image without a size.
    const float drawn = std::max(kMinPointerWidth, width * kPointerShare);
    if (pointer_->ContentSize().width > 0.0f) pointer_->SetScale(drawn / pointer_->ContentSize().width);
}
