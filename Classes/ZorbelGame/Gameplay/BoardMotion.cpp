#include "ZorbelGame/Gameplay/BoardMotion.h"

#include <algorithm>
#include <cmath>

#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/EasingCurves.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"

namespace {

bool& AllowedFlag() {
    static bool allowed = true;
    return allowed;
}

constexpr float kPi = 3.14159265358979f;
// The projection's screen steps for one world unit along x and y (the cosine of 30
// degrees across, a half down), as in MathIsometric.
constexpr float kAcross = static_cast<float>(MathIsometric::kCos30);
constexpr float kDown = 0.5f;

// A flight arcs this many cells high at its middle.
constexpr float kFlightArcCells = 0.35f;
// The lift is half a layer, but never more than a few units.
constexpr float kLiftLayers = 0.5f;
constexpr float kMaxLift = 6.0f;
constexpr float kShakeCells = 0.1f;
constexpr float kMaxShake = 4.0f;
constexpr float kShakeSwings = 3.0f;
// A wave's hop is this many layers high.
constexpr float kWaveHopLayers = 1.2f;

float Ease(float t, MorvickGames::EasingCurveType type) {
    return MorvickGames::EasingCurves::eval(t, type);
}

// The screen offset of a move by (dx, dy) world units on the ground.
eng::Vec2 ScreenStep(float dx, float dy) {
    return {(dx - dy) * kAcross, -(dx + dy) * kDown};
}

}  // namespace

void BoardMotion::SetAllowed(bool allowed) {
    AllowedFlag() = allowed;
}
bool BoardMotion::Allowed() {
    return AllowedFlag();
}

float BoardMotion::LiftHeight(float layerHeight) {
    return std::min(kMaxLift, layerHeight * kLiftLayers);
}

float BoardMotion::ShakeAmplitude(float cellSize) {
    return std::min(kMaxShake, cellSize * kShakeCells);
}

void BoardMotion::Forget() {
    stepped_ = false;
    turnTime_ = -1.0f;
    turnFresh_ = false;
    waving_ = false;
    active_ = false;
}

void BoardMotion::Step(const Board& board, float dt) {
    Advance(board, dt, Allowed());
}

void BoardMotion::Still(const Board& board) {
    Advance(board, 0.0f, false);
}

void BoardMotion::Advance(const Board& board, float dt, bool animate) {
    if (!animate) {
        FinishFlightsAndTurn(board);
        waving_ = false;
    }
    dt = TotalTimeCounter::NormalizeDeltaTime(dt);
    // The clocks of what is under way, before anything new starts: what the board told
    // since the last frame is shown at its very beginning.
    if (animate) AdvanceClocks(board, dt);
    for (BoxIsometric* gem : *board.gems) {
        GemViewState& view = gem->View();
        if (view.flightPending) StartFlight(board, *gem);
        view.seen = true;
    }
    stepped_ = true;
    ApplyOffsets(board, animate);
}

void BoardMotion::AdvanceClocks(const Board& board, float dt) {
    if (IsTurning() && turnFresh_) {
        turnFresh_ = false;  // told since the last frame: it starts now
    } else if (IsTurning()) {
        turnTime_ += dt;
        if (turnTime_ >= kTurnSeconds) {
            EndTurn(board);
        } else if (!turnOrderSwapped_ && turnTime_ >= kTurnSeconds * 0.5f) {
            // Halfway through a turn the gems stand nearer their new places than their
            // old ones: from there on the new depth order is the right one.
            RestoreDepthOrder(board);
            turnOrderSwapped_ = true;
        }
    }
    if (waving_) {
        waveTime_ += dt;
        if (waveTime_ >= waveDelay_ + kWaveSpreadSeconds + kWaveHopSeconds) waving_ = false;
    }
    const float lift = LiftHeight(board.layerHeight);
    const float liftStep = lift * dt / kLiftSeconds;
    for (BoxIsometric* gem : *board.gems) {
        GemViewState& view = gem->View();
        if (view.flightTime >= 0.0f) {
            view.flightTime += dt;
            if (view.flightTime >= kFlightSeconds) LandFlight(*gem);
        }
        if (view.shakeTime >= 0.0f) {
            view.shakeTime += dt;
            if (view.shakeTime >= kShakeSeconds) view.shakeTime = -1.0f;
        }
        const float target = gem == board.selected ? lift : 0.0f;
        if (view.lift < target) view.lift = std::min(target, view.lift + liftStep);
        if (view.lift > target) view.lift = std::max(target, view.lift - liftStep);
    }
}

void BoardMotion::ApplyOffsets(const Board& board, bool animate) {
    if (!active_ && !(animate && board.selected)) return;
    bool stillActive = animate && (IsTurning() || waving_);
    const float arc = board.cellSize * kFlightArcCells;
    const float shake = ShakeAmplitude(board.cellSize);

    // The wave runs across the screen: a gem's delay follows its place from the
    // board's left corner to its right one.
    const float halfWidth = std::max(1.0f, board.cellSize * static_cast<float>(board.side) * kAcross);
    const float hop = board.layerHeight * kWaveHopLayers;

    for (BoxIsometric* gem : *board.gems) {
        GemViewState& view = gem->View();
        eng::Vec2 offset;
        if (!animate) {
            view.lift = 0.0f;
            view.shakeTime = -1.0f;
        } else {
            if (view.flightTime >= 0.0f) {
                const float t = std::min(1.0f, view.flightTime / kFlightSeconds);
                const float glide = 1.0f - Ease(t, MorvickGames::EASING_SINE_IN_OUT);
                offset = offset + view.flightFrom * glide + eng::Vec2(0.0f, arc * std::sin(kPi * t));
                stillActive = true;
            }
            offset = offset + TurnOffsetOf(gem->GetRect());
            offset.y += view.lift;
            if (view.lift > 0.0f) stillActive = true;
            if (view.shakeTime >= 0.0f) {
                const float t = view.shakeTime / kShakeSeconds;
                offset.x += shake * std::sin(2.0f * kPi * kShakeSwings * t) * (1.0f - t);
                stillActive = true;
            }
            if (waving_ && gem->GetSprite()) {
                const float home = gem->GetSpriteHome().x - board.originOnScreen.x;
                const float across = std::clamp((home + halfWidth) / (2.0f * halfWidth), 0.0f, 1.0f);
                const float t = (waveTime_ - waveDelay_ - across * kWaveSpreadSeconds) / kWaveHopSeconds;
                if (t > 0.0f && t < 1.0f) offset.y += hop * std::sin(kPi * t);
            }
        }
        if (!(offset == gem->GetSpriteOffset())) gem->SetSpriteOffset(offset);
        if (view.standIn) view.standIn->SetPosition(gem->GetSpriteHome() + offset);
    }
    active_ = stillActive;
    if (animate && board.selected) active_ = true;
}

eng::Vec2 BoardMotion::TurnOffsetOf(const eng::Rect& cellRect) const {
    if (!IsTurning()) return {};
    // The gem is shown where it stood before, carried round the board's centre by the
    // part of the turn that is still to come.
    const float t = std::min(1.0f, turnTime_ / kTurnSeconds);
    const float radians = turnDegrees_ * (1.0f - Ease(t, MorvickGames::EASING_SINE_IN_OUT)) * kPi / 180.0f;
    const eng::Vec2 d = eng::Vec2(cellRect.MidX(), cellRect.MidY()) - turnCentre_;
    const float c = std::cos(radians), s = std::sin(radians);
    const eng::Vec2 turned(c * d.x - s * d.y, s * d.x + c * d.y);
    return ScreenStep(turned.x - d.x, turned.y - d.y);
}

void BoardMotion::GemMoved(const Board& board, BoxIsometric& gem, eng::Vec2 from) {
    GemViewState& view = gem.View();
    // A gem no frame has shown yet, or a board held still, shows the move at once.
    if (!Allowed() || !view.seen || !gem.GetSprite()) return;
    if (view.flightTime >= 0.0f) LandFlight(gem);
    // The flight starts with the next frame, which shows the gem as it is by then (its
    // selection's tint gone).
    view.flightPending = true;
    view.flightFrom = from;
    active_ = true;
}

void BoardMotion::StartFlight(const Board& board, BoxIsometric& gem) {
    eng::Sprite* sprite = gem.GetSprite();
    GemViewState& view = gem.View();
    view.flightPending = false;
    if (!sprite) return;
    view.flightTime = 0.0f;
    eng::Sprite* standIn = eng::Sprite::Create(sprite->GetFrame());
    if (standIn) {
        standIn->SetScale(sprite->ScaleX(), sprite->ScaleY());
        standIn->SetColor(sprite->Color());
        standIn->SetPosition(sprite->Position());
        board.node->AddChild(standIn, kFlightZ);
        view.standIn = eng::Held<eng::Sprite>(standIn);
        sprite->SetVisible(false);
    }
    active_ = true;
}

void BoardMotion::LandFlight(BoxIsometric& gem) {
    GemViewState& view = gem.View();
    view.flightTime = -1.0f;
    view.flightPending = false;
    if (view.standIn) view.standIn->RemoveFromParent(true);
    view.standIn = eng::Held<eng::Sprite>();
    if (gem.GetSprite()) gem.GetSprite()->SetVisible(true);
}

void BoardMotion::TurnComing(const Board& board) {
    for (BoxIsometric* gem : *board.gems)
        if (gem->GetSprite()) gem->View().turnStartZ = gem->GetSprite()->Z();
}

void BoardMotion::Turned(const Board& board, int quarterTurns, eng::Vec2 centre) {
    quarterTurns = (quarterTurns % 4 + 4) % 4;
    // A board no frame has shown since it was built shows its turn at once.
    if (!Allowed() || !stepped_ || quarterTurns == 0) return;
    for (BoxIsometric* gem : *board.gems)
        if (gem->View().flightTime >= 0.0f || gem->View().flightPending) LandFlight(*gem);
    turnDegrees_ = quarterTurns == 3 ? -90.0f : 90.0f * static_cast<float>(quarterTurns);
    turnTime_ = 0.0f;
    turnFresh_ = true;
    turnOrderSwapped_ = false;
    turnCentre_ = centre;
    // Until halfway the gems keep the drawing order they had before the turn; the sort
    // has given them the new side's, which they take from halfway on.
    for (BoxIsometric* gem : *board.gems) {
        GemViewState& view = gem->View();
        eng::Sprite* sprite = gem->GetSprite();
        if (!sprite) continue;
        view.depthZ = sprite->Z();
        if (view.seen) gem->UpdateSpriteZPosition(view.turnStartZ);
    }
    active_ = true;
}

void BoardMotion::EndTurn(const Board& board) {
    turnTime_ = -1.0f;
    turnFresh_ = false;
    RestoreDepthOrder(board);
}

void BoardMotion::RestoreDepthOrder(const Board& board) {
    for (BoxIsometric* gem : *board.gems) {
        eng::Sprite* sprite = gem->GetSprite();
        if (sprite && sprite->Z() != gem->View().depthZ) gem->UpdateSpriteZPosition(gem->View().depthZ);
    }
}

void BoardMotion::FinishFlightsAndTurn(const Board& board) {
    bool changed = false;
    for (BoxIsometric* gem : *board.gems) {
        if (gem->View().flightPending) LandFlight(*gem);
        if (gem->View().flightTime >= 0.0f) {
            LandFlight(*gem);
            changed = true;
        }
    }
    if (IsTurning()) {
        EndTurn(board);
        changed = true;
    }
    if (changed) ApplyOffsets(board, true);
}

void BoardMotion::Shake(BoxIsometric& gem) {
    if (!Allowed()) return;
    gem.View().shakeTime = 0.0f;
    active_ = true;
}

void BoardMotion::StartWave(float delay) {
    if (!Allowed()) return;
    waving_ = true;
    waveTime_ = 0.0f;
    waveDelay_ = delay;
    active_ = true;
}
