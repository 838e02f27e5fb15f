#include "ZorbelGame/Gameplay/BoardMotion.h"

#include <algorithm>
#include <cmath>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/EasingCurves.h"
#include "ZorbelGame/Gameplay/BoxController.h"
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

// Where the projection origin lies on the screen (y up).
eng::Vec2 OriginOnScreen(const BoxController& board) {
    const eng::Vec2 origin = board.GetProjectionOrigin();
    return {origin.x, InputHelper::GetUnscaledWindowSize().height - origin.y};
}

}  // namespace

void BoardMotion::SetAllowed(bool allowed) {
    AllowedFlag() = allowed;
}
bool BoardMotion::Allowed() {
    return AllowedFlag();
}

float BoardMotion::LiftHeight(const BoxController& board) {
    return std::min(kMaxLift, board.GetLayerHeight() * kLiftLayers);
}

float BoardMotion::ShakeAmplitude(const BoxController& board) {
    return std::min(kMaxShake, board.GetCellSize() * kShakeCells);
}

void BoardMotion::Forget() {
    lastRotation = -1;
    turnTime = -1.0f;
    waving = false;
    active = false;
}

void BoardMotion::Step(BoxController& board, float dt) {
    Advance(board, dt, Allowed());
}

void BoardMotion::Still(BoxController& board) {
    Advance(board, 0.0f, false);
}

void BoardMotion::Advance(BoxController& board, float dt, bool animate) {
    if (!animate) {
        FinishFlightsAndTurn(board);
        waving = false;
    }
    dt = TotalTimeCounter::NormalizeDeltaTime(dt);

    // The clocks of what is under way, before anything new starts: a flight or turn
    // that starts in this frame is shown at its very beginning.
    if (animate) AdvanceClocks(board, dt);

    // A turn since the last frame: every gem's home moved, and none of them flies.
    const int rotation = board.GetRotateIndex();
    bool turned = false;
    if (lastRotation >= 0 && rotation != lastRotation && animate) {
        StartTurn(board, (rotation - lastRotation + 4) % 4);
        turned = true;
    }
    lastRotation = rotation;

    const eng::Vec2 reference = OriginOnScreen(board);
    for (BoxIsometric* gem : board.GetAllGems()) {
        GemViewState& view = gem->View();
        if (!gem->GetSprite()) continue;
        const eng::Vec2 home = gem->GetSpriteHome() - reference;
        const bool moved = view.cell != gem->GetGridPosition() || view.layer != gem->GetZLayer();
        if (view.seen && moved && animate && !turned) StartFlight(board, *gem, view.home - home);
        view.seen = true;
        view.cell = gem->GetGridPosition();
        view.layer = gem->GetZLayer();
        view.home = home;
        // The drawing order as it is now (offsets never change it), for a turn to come.
        view.z = gem->GetSprite()->Z();
    }

    ApplyOffsets(board, animate);
}

void BoardMotion::AdvanceClocks(BoxController& board, float dt) {
    if (IsTurning()) {
        turnTime += dt;
        if (turnTime >= kTurnSeconds) {
            EndTurn(board);
        } else if (!turnOrderSwapped && turnTime >= kTurnSeconds * 0.5f) {
            // Halfway through a turn the gems stand nearer their new places than their
            // old ones: from there on the new depth order is the right one.
            board.UpdateBoxesZPositionAfterSorting();
            turnOrderSwapped = true;
        }
    }
    if (waving) {
        waveTime += dt;
        if (waveTime >= waveDelay + kWaveSpreadSeconds + kWaveHopSeconds) waving = false;
    }
    const float lift = LiftHeight(board);
    const float liftStep = lift * dt / kLiftSeconds;
    for (BoxIsometric* gem : board.GetAllGems()) {
        GemViewState& view = gem->View();
        if (view.flightTime >= 0.0f) {
            view.flightTime += dt;
            if (view.flightTime >= kFlightSeconds) LandFlight(*gem);
        }
        if (view.shakeTime >= 0.0f) {
            view.shakeTime += dt;
            if (view.shakeTime >= kShakeSeconds) view.shakeTime = -1.0f;
        }
        const float target = gem == board.GetSelectedBox() ? lift : 0.0f;
        if (view.lift < target) view.lift = std::min(target, view.lift + liftStep);
        if (view.lift > target) view.lift = std::max(target, view.lift - liftStep);
    }
}

void BoardMotion::ApplyOffsets(BoxController& board, bool animate) {
    if (!active && !(animate && board.GetSelectedBox())) return;
    bool stillActive = animate && (IsTurning() || waving);
    const float arc = board.GetCellSize() * kFlightArcCells;
    const float shake = ShakeAmplitude(board);

    // The wave runs across the screen: a gem's delay follows its place from the
    // board's left corner to its right one.
    const int side = board.GetLevelInfo() ? board.GetLevelInfo()->sideSize : 1;
    const float halfWidth = std::max(1.0f, board.GetCellSize() * static_cast<float>(side) * kAcross);
    const float hop = board.GetLayerHeight() * kWaveHopLayers;

    for (BoxIsometric* gem : board.GetAllGems()) {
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
            if (waving) {
                const float across = std::clamp((view.home.x + halfWidth) / (2.0f * halfWidth), 0.0f, 1.0f);
                const float t = (waveTime - waveDelay - across * kWaveSpreadSeconds) / kWaveHopSeconds;
                if (t > 0.0f && t < 1.0f) offset.y += hop * std::sin(kPi * t);
            }
        }
        if (!(offset == gem->GetSpriteOffset())) gem->SetSpriteOffset(offset);
        if (view.standIn) view.standIn->SetPosition(gem->GetSpriteHome() + offset);
    }
    active = stillActive;
    if (animate && board.GetSelectedBox()) active = true;
}

eng::Vec2 BoardMotion::TurnOffsetOf(const eng::Rect& cellRect) const {
    if (!IsTurning()) return {};
    // The gem is shown where it stood before, carried round the board's centre by the
    // part of the turn that is still to come.
    const float t = std::min(1.0f, turnTime / kTurnSeconds);
    const float radians = turnDegrees * (1.0f - Ease(t, MorvickGames::EASING_SINE_IN_OUT)) * kPi / 180.0f;
    const eng::Vec2 d = eng::Vec2(cellRect.MidX(), cellRect.MidY()) - turnCentre;
    const float c = std::cos(radians), s = std::sin(radians);
    const eng::Vec2 turned(c * d.x - s * d.y, s * d.x + c * d.y);
    return ScreenStep(turned.x - d.x, turned.y - d.y);
}

void BoardMotion::StartFlight(BoxController& board, BoxIsometric& gem, eng::Vec2 from) {
    eng::Sprite* sprite = gem.GetSprite();
    GemViewState& view = gem.View();
    if (view.flightTime >= 0.0f) LandFlight(gem);
    view.flightTime = 0.0f;
    view.flightFrom = from;
    eng::Sprite* standIn = eng::Sprite::Create(sprite->GetFrame());
    if (standIn) {
        standIn->SetScale(sprite->ScaleX(), sprite->ScaleY());
        standIn->SetColor(sprite->Color());
        standIn->SetPosition(sprite->Position());
        board.AddChild(standIn, kFlightZ);
        view.standIn = eng::Held<eng::Sprite>(standIn);
        sprite->SetVisible(false);
    }
    active = true;
}

void BoardMotion::LandFlight(BoxIsometric& gem) {
    GemViewState& view = gem.View();
    view.flightTime = -1.0f;
    if (view.standIn) view.standIn->RemoveFromParent(true);
    view.standIn = eng::Held<eng::Sprite>();
    if (gem.GetSprite()) gem.GetSprite()->SetVisible(true);
}

void BoardMotion::StartTurn(BoxController& board, int quarterTurns) {
    for (BoxIsometric* gem : board.GetAllGems())
        if (gem->View().flightTime >= 0.0f) LandFlight(*gem);
    turnDegrees = quarterTurns == 3 ? -90.0f : 90.0f * static_cast<float>(quarterTurns);
    turnTime = 0.0f;
    turnOrderSwapped = false;

    // The centre of the floor: the mean of the corners of the tile rectangles.
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    bool first = true;
    const int side = board.GetLevelInfo() ? board.GetLevelInfo()->sideSize : 0;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            const BoxIsometric* tile = board.GetFloorTile({x, y});
            if (!tile) continue;
            const eng::Rect& r = tile->GetRect();
            if (first) {
                minX = r.MinX(), maxX = r.MaxX(), minY = r.MinY(), maxY = r.MaxY();
                first = false;
            }
            minX = std::min(minX, r.MinX()), maxX = std::max(maxX, r.MaxX());
            minY = std::min(minY, r.MinY()), maxY = std::max(maxY, r.MaxY());
        }
    turnCentre = {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};

    // Until halfway the gems keep the drawing order they had before the turn.
    for (BoxIsometric* gem : board.GetAllGems())
        if (gem->View().seen && gem->GetSprite()) gem->UpdateSpriteZPosition(gem->View().z);
    active = true;
}

void BoardMotion::EndTurn(BoxController& board) {
    turnTime = -1.0f;
    board.UpdateBoxesZPositionAfterSorting();
}

void BoardMotion::FinishFlightsAndTurn(BoxController& board) {
    bool changed = false;
    for (BoxIsometric* gem : board.GetAllGems())
        if (gem->View().flightTime >= 0.0f) {
            LandFlight(*gem);
            changed = true;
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
    active = true;
}

void BoardMotion::StartWave(float delay) {
    if (!Allowed()) return;
    waving = true;
    waveTime = 0.0f;
    waveDelay = delay;
    active = true;
}
