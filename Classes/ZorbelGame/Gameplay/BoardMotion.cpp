#include "ZorbelGame/Gameplay/BoardMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/EasingCurves.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"

namespace {

bool& AllowedFlag() {
    static bool allowed = true;
    return allowed;
}

bool& ReducedFlag() {
    static bool reduced = false;
    return reduced;
}

constexpr float kPi = std::numbers::pi_v<float>;
// The projection's screen steps for one world unit along x and y (the cosine of 30
// degrees across, a half down), as in MathIsometric; a world unit up is one screen unit.
constexpr float kAcross = static_cast<float>(MathIsometric::kCos30);
constexpr float kDown = 0.5f;

// A flight glides this many cells above the highest of what it leaves, what it lands
// on and every column it crosses.
constexpr float kFlightClearanceCells = 0.25f;
// How finely the glide's path is looked along for the columns it crosses.
constexpr int kPathSamples = 24;
// The lift is most of a layer, between a few units and a gem's height on a small board.
constexpr float kLiftLayers = 0.6f;
constexpr float kMinLift = 6.0f;
constexpr float kMaxLift = 16.0f;
// The shake reads at a glance on every board side: a fifth of a cell or so, never less than
// kMinShake units, and never so far that the gem leaves its cell.
constexpr float kShakeCells = 0.22f;
constexpr float kMinShake = 10.0f;
constexpr float kMaxShake = 18.0f;
constexpr float kShakeSwings = 3.0f;
// A mark's glow pulses this many times.
constexpr float kMarkPulses = 2.0f;
// A wave's hop is this many layers high.
constexpr float kWaveHopLayers = 1.6f;

float Ease(float t, MorvickGames::EasingCurveType type) {
    return MorvickGames::EasingCurves::eval(t, type);
}

// The screen offset of a move by (dx, dy) world units on the ground.
eng::Vec2 ScreenStep(float dx, float dy) {
    return {(dx - dy) * kAcross, -(dx + dy) * kDown};
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

eng::Rect LerpRect(const eng::Rect& a, const eng::Rect& b, float t) {
    return eng::Rect(Lerp(a.origin.x, b.origin.x, t), Lerp(a.origin.y, b.origin.y, t),
                     Lerp(a.size.width, b.size.width, t), Lerp(a.size.height, b.size.height, t));
}

// Whether two footprints share ground (touching edges do not).
bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.MinX() < b.MaxX() && b.MinX() < a.MaxX() && a.MinY() < b.MaxY() && b.MinY() < a.MaxY();
}

}  // namespace

void BoardMotion::SetAllowed(bool allowed) {
    AllowedFlag() = allowed;
}
bool BoardMotion::Allowed() {
    return AllowedFlag();
}
void BoardMotion::SetReduced(bool reduced) {
    ReducedFlag() = reduced;
}
bool BoardMotion::Reduced() {
    return ReducedFlag();
}
bool BoardMotion::Travels() {
    return Allowed() && !Reduced();
}

float BoardMotion::LiftHeight(float layerHeight) {
    return std::clamp(layerHeight * kLiftLayers, kMinLift, kMaxLift);
}

float BoardMotion::ShakeAmplitude(float cellSize) {
    return std::clamp(cellSize * kShakeCells, kMinShake, kMaxShake);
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
        if (view.settleTime >= 0.0f) {
            view.settleTime += dt;
            if (view.settleTime >= kSettleSeconds) LandFlight(*gem);
        }
        if (view.shakeTime >= 0.0f) {
            view.shakeTime += dt;
            if (view.shakeTime >= kShakeSeconds) view.shakeTime = -1.0f;
        }
        if (view.markTime >= 0.0f) {
            view.markTime += dt;
            if (view.markTime >= kMarkSeconds) view.markTime = -1.0f;
        }
        const float target = gem == board.selected ? lift : 0.0f;
        if (view.lift < target) view.lift = std::min(target, view.lift + liftStep);
        if (view.lift > target) view.lift = std::max(target, view.lift - liftStep);
    }
}

WorldBox BoardMotion::FlightBox(const GemViewState& view, const WorldBox& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float height = to.top - to.bottom;
    WorldBox box;
    const float glideEnd = 1.0f - kSettleShare;
    if (t < kRiseShare) {
        // Straight up out of its column, which has nothing above it.
        box.rect = view.fromRect;
        box.bottom = Lerp(view.fromBottom, view.peak, Ease(t / kRiseShare, MorvickGames::EASING_SINE_OUT));
    } else if (t < glideEnd) {
        // Across, above every column on the way.
        const float along = (t - kRiseShare) / (glideEnd - kRiseShare);
        box.rect = LerpRect(view.fromRect, to.rect, Ease(along, MorvickGames::EASING_SINE_IN_OUT));
        box.bottom = view.peak;
    } else {
        // Straight down onto its cell.
        box.rect = to.rect;
        box.bottom =
            Lerp(view.peak, to.bottom, Ease((t - glideEnd) / kSettleShare, MorvickGames::EASING_SINE_IN));
    }
    box.top = box.bottom + height;
    return box;
}

int BoardMotion::DepthAmong(const Board& board, const BoxIsometric& flyer, const WorldBox& box) {
    // Gems are numbered 1, 2, ... back to front; the flyer goes after the last gem that
    // must be drawn before it (ReorderChild puts it after the gems of that number).
    int after = 0;
    for (const BoxIsometric* gem : *board.gems) {
        if (gem == &flyer || !gem->GetSprite()) continue;
        const WorldBox other = gem->Extent();
        if (!ProjectionsOverlap(box, other)) continue;
        bool meet = false;
        // A box that meets the flyer cannot be, as it flies above every column it
        // crosses; were it so, the flyer is drawn over it.
        if (LiesBehind(box, other, meet) || meet) after = std::max(after, gem->GetSprite()->Z());
    }
    return after;
}

void BoardMotion::ApplyOffsets(const Board& board, bool animate) {
    if (!active_ && !(animate && board.selected)) return;
    bool stillActive = animate && (IsTurning() || waving_);
    const float shake = ShakeAmplitude(board.cellSize);

    // The wave runs across the screen: a gem's delay follows its place from the
    // board's left corner to its right one.
    const float halfWidth = std::max(1.0f, board.cellSize * static_cast<float>(board.side) * kAcross);
    const float hop = board.layerHeight * kWaveHopLayers;

    for (BoxIsometric* gem : *board.gems) {
        GemViewState& view = gem->View();
        eng::Vec2 offset;
        float flash = 0.0f;
        float glow = gem->IsSelected() ? 255.0f : 0.0f;
        if (!animate) {
            view.lift = 0.0f;
            view.shakeTime = -1.0f;
            view.markTime = -1.0f;
            view.dragging = false;
        } else {
            if (view.flightTime >= 0.0f) {
                const WorldBox to = gem->Extent();
                const WorldBox at = FlightBox(view, to, view.flightTime / kFlightSeconds);
                offset = offset +
                         ScreenStep(at.rect.origin.x - to.rect.origin.x, at.rect.origin.y - to.rect.origin.y);
                offset.y += at.bottom - to.bottom;
                const int z = DepthAmong(board, *gem, at);
                if (gem->GetSprite() && gem->GetSprite()->Z() != z) gem->UpdateSpriteZPosition(z);
                stillActive = true;
            }
            if (view.settleTime >= 0.0f) {
                const float t = std::min(1.0f, view.settleTime / kSettleSeconds);
                offset = offset + view.settleFrom * (1.0f - Ease(t, MorvickGames::EASING_SINE_OUT));
                stillActive = true;
            }
            if (view.dragging) {
                offset = offset + view.dragOffset;
                stillActive = true;
            }
            offset = offset + TurnOffsetOf(gem->GetRect());
            offset.y += view.lift;
            if (view.lift > 0.0f) stillActive = true;
            if (view.shakeTime >= 0.0f) {
                const float t = view.shakeTime / kShakeSeconds;
                offset.x += shake * std::sin(2.0f * kPi * kShakeSwings * t) * (1.0f - t);
                flash = std::sin(kPi * std::min(1.0f, t * 2.0f));
                stillActive = true;
            }
            if (view.markTime >= 0.0f) {
                const float t = view.markTime / kMarkSeconds;
                glow = std::max(glow, 255.0f * std::fabs(std::sin(kPi * kMarkPulses * t)));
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
        gem->SetFlash(flash);
        const auto glowOpacity = static_cast<uint8_t>(std::lround(glow));
        if (glowOpacity != gem->GetGlow()) gem->SetGlow(glowOpacity);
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

void BoardMotion::GemMoved(const Board& board, BoxIsometric& gem, const eng::Rect& fromRect,
                           float fromBottom) {
    GemViewState& view = gem.View();
    // A gem no frame has shown yet, or a board held still, shows the move at once.
    if (!Travels() || !view.seen || !gem.GetSprite()) return;
    if (view.flightTime >= 0.0f || view.settleTime >= 0.0f) LandFlight(gem);
    // The flight starts with the next frame, which shows the gem as it is by then (its
    // selection's tint gone).
    view.flightPending = true;
    view.fromRect = fromRect;
    view.fromBottom = fromBottom;
    active_ = true;
}

void BoardMotion::StartFlight(const Board& board, BoxIsometric& gem) {
    GemViewState& view = gem.View();
    view.flightPending = false;
    if (!gem.GetSprite()) return;
    const WorldBox to = gem.Extent();
    // The highest top of every column the glide passes over, besides the two it leaves
    // and lands on: the glide keeps clear of all of them.
    float highest = std::max(view.fromBottom, to.bottom);
    for (const BoxIsometric* other : *board.gems) {
        if (other == &gem) continue;
        const eng::Rect& ground = other->GetRect();
        for (int i = 0; i <= kPathSamples; ++i) {
            const float along = static_cast<float>(i) / kPathSamples;
            if (!Overlap(LerpRect(view.fromRect, to.rect, along), ground)) continue;
            highest = std::max(highest, other->Z());
            break;
        }
    }
    view.peak = highest + board.cellSize * kFlightClearanceCells;
    view.restZ = gem.GetSprite()->Z();
    view.flightTime = 0.0f;
    active_ = true;
}

void BoardMotion::LandFlight(BoxIsometric& gem) {
    GemViewState& view = gem.View();
    const bool flew = view.flightTime >= 0.0f;
    view.flightTime = -1.0f;
    view.flightPending = false;
    view.settleTime = -1.0f;
    // Back to the order the depth sort gave it.
    if (flew && gem.GetSprite() && gem.GetSprite()->Z() != view.restZ) gem.UpdateSpriteZPosition(view.restZ);
}

void BoardMotion::Drag(BoxIsometric& gem, eng::Vec2 offset) {
    GemViewState& view = gem.View();
    if (!Allowed() || !gem.GetSprite()) return;
    if (!view.dragging) {
        if (view.flightTime >= 0.0f || view.settleTime >= 0.0f) LandFlight(gem);
        view.restZ = gem.GetSprite()->Z();
        gem.UpdateSpriteZPosition(kHeldZ);
    }
    view.dragging = true;
    view.dragOffset = offset;
    active_ = true;
}

void BoardMotion::Dropped(BoxIsometric& gem, eng::Vec2 from) {
    GemViewState& view = gem.View();
    if (!view.dragging) return;
    view.dragging = false;
    view.dragOffset = eng::Vec2();
    // Whatever a move told: the gem is where the finger let it go, and glides home.
    view.flightPending = false;
    view.flightTime = -1.0f;
    // A move the drop made has sorted the gem into its new place; otherwise it goes
    // back to the place it had.
    if (gem.GetSprite() && gem.GetSprite()->Z() == kHeldZ) gem.UpdateSpriteZPosition(view.restZ);
    view.settleFrom = from;
    view.settleTime = 0.0f;
    active_ = true;
}

void BoardMotion::TurnComing(const Board& board) {
    for (BoxIsometric* gem : *board.gems)
        if (gem->GetSprite()) gem->View().turnStartZ = gem->GetSprite()->Z();
}

void BoardMotion::Turned(const Board& board, int quarterTurns, eng::Vec2 centre) {
    quarterTurns = (quarterTurns % 4 + 4) % 4;
    // A board no frame has shown since it was built shows its turn at once.
    if (!Travels() || !stepped_ || quarterTurns == 0) return;
    for (BoxIsometric* gem : *board.gems) {
        const GemViewState& view = gem->View();
        if (view.flightTime >= 0.0f || view.flightPending || view.settleTime >= 0.0f) LandFlight(*gem);
    }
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
        GemViewState& view = gem->View();
        if (view.flightPending) LandFlight(*gem);
        if (view.flightTime >= 0.0f || view.settleTime >= 0.0f) {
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

void BoardMotion::Mark(BoxIsometric& gem) {
    if (!Allowed()) return;
    gem.View().markTime = 0.0f;
    active_ = true;
}

void BoardMotion::StartWave(float delay) {
    if (!Travels()) return;
    waving_ = true;
    waveTime_ = 0.0f;
    waveDelay_ = delay;
    active_ = true;
}
