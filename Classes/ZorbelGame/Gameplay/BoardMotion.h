// BoardMotion: what a board shows between two of its states. The board's boxes change
// at once (a move at the tap, a turn at the button) and the view follows them over a
// few frames: a moved gem lifts, glides over the columns it crosses and settles on its
// new cell, a turned board turns about its centre, the selected gem rises and settles
// when let go, a refused move shakes the gem and flashes it red, a gem that keeps another
// from being picked is marked (its glow pulses), a gem held under a finger follows it
// and glides home when let go, and a won board gives a wave.
//
// The board tells it of every change as it makes it: a gem moved (a move or an undo), the
// board turned, the board rebuilt (a restart, a new level). What it has been told shows
// from the next frame on, as if it had started then. It only ever sets the gems' display
// offsets, their flash and glow, and the drawing order of their sprites while a turn or a
// flight is under way: a flying gem is drawn in the depth order of the box it would be
// where it is along its path, so it passes behind what stands in front of it and over what
// it flies above. The boxes' projections, the layer lists and the depth order are never
// touched, and after every flight and turn each sprite has the drawing order the depth
// sort gave it.
//
// A switch for the whole program turns motion off (tests that look at single frames); a
// board then jumps as it always did. Reduced motion, a player's setting, keeps the board
// from moving about (no glides, turns or wave; the screen keeps the board from floating)
// and keeps what answers the player: the lift, the shake and flash, the mark.
// Depends on BoxIsometric (GemViewState, WorldBox), EasingCurves, TotalTimeCounter,
// MathIsometric and the engine's Node; what it needs of its board it is handed (Board).
#pragma once

#include <vector>

#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "eng/geometry.h"
#include "eng/node.h"

class BoardMotion {
public:
    static constexpr float kFlightSeconds = 0.25f;
    static constexpr float kTurnSeconds = 0.25f;
    static constexpr float kLiftSeconds = 0.1f;
    static constexpr float kShakeSeconds = 0.4f;
    static constexpr float kMarkSeconds = 0.6f;
    static constexpr float kSettleSeconds = 0.12f;
    // The win wave runs across the board from left to right: each gem hops once, the
    // last one starting kWaveSpreadSeconds after the first.
    static constexpr float kWaveSpreadSeconds = 0.5f;
    static constexpr float kWaveHopSeconds = 0.4f;
    // A gem held under a finger is drawn at this order, above every gem of the board: it
    // is lifted off the board in the player's hand.
    static constexpr int kHeldZ = 100000;
    // A flight's share of its time for rising, and for settling; it glides between.
    static constexpr float kRiseShare = 0.3f;
    static constexpr float kSettleShare = 0.3f;

    // What the motion reads of its board, as the board is at the moment of a call.
    struct Board {
        eng::Node* node = nullptr;
        const std::vector<BoxIsometric*>* gems = nullptr;
        const BoxIsometric* selected = nullptr;
        float cellSize = 0.0f;
        float layerHeight = 0.0f;
        int side = 0;
        eng::Vec2 originOnScreen;  // the projection origin, y up
    };

    // Motion for the whole program; on unless switched off.
    static void SetAllowed(bool allowed);
    static bool Allowed();
    // The player's reduced motion; off unless set.
    static void SetReduced(bool reduced);
    static bool Reduced();

    // One frame of `dt` seconds (clamped like every other motion of the game).
    void Step(const Board& board, float dt);
    // Everything stops where the boxes are: no flight, turn, lift, shake, mark or wave.
    void Still(const Board& board);
    // Every flight and settle lands and a turn ends now, in the board's depth order: a
    // tap acts on what the grid is, and the view must not lag behind it.
    void FinishFlightsAndTurn(const Board& board);
    // `gem` has just moved (or been moved back) from the footprint `fromRect` (world
    // units, as the board lies now) at the height `fromBottom`. It flies to its box.
    void GemMoved(const Board& board, BoxIsometric& gem, const eng::Rect& fromRect, float fromBottom);
    // The board is about to turn: the gems' drawing order as it is now is the order the
    // turn starts in.
    void TurnComing(const Board& board);
    // The board has turned by `quarterTurns` (1 to 3) about `centre` (world units) and
    // sorted its gems again: the view turns after it.
    void Turned(const Board& board, int quarterTurns, eng::Vec2 centre);
    // A refusal: `gem` shakes and flashes red for kShakeSeconds.
    void Shake(BoxIsometric& gem);
    // `gem` is what keeps another gem from being picked: its glow pulses for kMarkSeconds.
    void Mark(BoxIsometric& gem);
    // `gem` is held under a finger, drawn `offset` (screen units) from its home.
    void Drag(BoxIsometric& gem, eng::Vec2 offset);
    // The finger let go: the gem glides from where it is drawn now, `from` away from its
    // home (which a move may have just changed), to its home, in its own depth order.
    void Dropped(BoxIsometric& gem, eng::Vec2 from);
    // The wave of a won board, starting `delay` seconds from now.
    void StartWave(float delay);
    // The board dropped all its boxes: nothing of the old ones is followed.
    void Forget();

    bool IsTurning() const { return turnTime_ >= 0.0f; }
    // How far the turn under way carries what stands on the cell of `cellRect` (a
    // mark over the board, say) from where the boxes put it; nothing when no turn is.
    eng::Vec2 TurnOffsetOf(const eng::Rect& cellRect) const;
    bool IsWaving() const { return waving_; }
    // How high the selected gem rises on a board with these sizes.
    static float LiftHeight(float layerHeight);
    // How far a refused gem swings to either side, on a board of this cell size.
    static float ShakeAmplitude(float cellSize);
    // Where a flight is, `t` of the way through (0 to 1): the box it would be, in world
    // units. `to` is where it lands.
    static WorldBox FlightBox(const GemViewState& view, const WorldBox& to, float t);
    // The drawing order a gem in the air as `box` takes among the other gems of the
    // board (their sprites' orders): after every gem it lies in front of or above.
    static int DepthAmong(const Board& board, const BoxIsometric& flyer, const WorldBox& box);

private:
    void Advance(const Board& board, float dt, bool animate);
    void AdvanceClocks(const Board& board, float dt);
    void StartFlight(const Board& board, BoxIsometric& gem);
    void LandFlight(BoxIsometric& gem);
    void EndTurn(const Board& board);
    // Gives every gem's sprite the drawing order the board's depth sort gave it.
    static void RestoreDepthOrder(const Board& board);
    // Sets every gem's display offset, flash and glow for the times as they are now.
    void ApplyOffsets(const Board& board, bool animate);
    // Glides, turns and the wave: off with reduced motion.
    static bool Travels();

    bool stepped_ = false;  // a frame has shown the board since it was built
    float turnTime_ = -1.0f;
    bool turnFresh_ = false;  // told this frame: the first step shows it at its start
    float turnDegrees_ = 0.0f;
    bool turnOrderSwapped_ = false;  // the sprites have the new depth order again
    eng::Vec2 turnCentre_;           // the board's centre in world units
    // Seconds since the wave was started; the first gem hops after waveDelay.
    bool waving_ = false;
    float waveTime_ = 0.0f;
    float waveDelay_ = 0.0f;
    bool active_ = false;  // something has an offset, flash or glow to show
};
