// BoardMotion: what a board shows between two of its states. The board's boxes change
// at once (a move at the tap, a turn at the button) and the view follows them over a
// few frames: a moved gem lifts, glides and settles on its new cell, a turned board
// turns about its centre, the selected gem rises a little and settles when let go, a
// refused move shakes the selected gem, and a won board gives a wave.
//
// The board tells it of every change as it makes it: a gem moved (a move or an undo), the
// board turned, the board rebuilt (a restart, a new level). What it has been told shows
// from the next frame on, as if it had started then. It only ever sets the gems' display
// offsets, the drawing order of their sprites while a turn is under way and a stand-in
// sprite for a gem in flight; the boxes' projections, the layer lists and the depth order
// are never touched, and after every flight and turn each sprite has the drawing order
// the depth sort gave it.
//
// A switch for the whole program turns motion off (tests that look at single frames,
// players who want the board still); a board then jumps as it always did.
// Depends on BoxIsometric (GemViewState), EasingCurves, TotalTimeCounter, MathIsometric
// and the engine's Node and Sprite; what it needs of its board it is handed (Board).
#pragma once

#include <vector>

#include "eng/geometry.h"
#include "eng/node.h"

class BoxIsometric;

class BoardMotion {
public:
    static constexpr float kFlightSeconds = 0.25f;
    static constexpr float kTurnSeconds = 0.25f;
    static constexpr float kLiftSeconds = 0.1f;
    static constexpr float kShakeSeconds = 0.3f;
    // The win wave runs across the board from left to right: each gem hops once, the
    // last one starting kWaveSpreadSeconds after the first.
    static constexpr float kWaveSpreadSeconds = 0.5f;
    static constexpr float kWaveHopSeconds = 0.4f;
    // A flying gem's sprite is drawn at this order, above every gem of the board.
    static constexpr int kFlightZ = 100000;

    // What the motion reads of its board, as the board is at the moment of a call.
    struct Board {
        eng::Node* node = nullptr;  // stand-ins for flying gems are its children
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

    // One frame of `dt` seconds (clamped like every other motion of the game).
    void Step(const Board& board, float dt);
    // Everything stops where the boxes are: no flight, turn, lift, shake or wave.
    void Still(const Board& board);
    // Every flight lands and a turn ends now, in the board's depth order: a tap acts on
    // what the grid is, and the view must not lag behind it.
    void FinishFlightsAndTurn(const Board& board);
    // `gem` has just moved (or been moved back); its sprite stood `from` away from where
    // it stands now. It flies there.
    void GemMoved(const Board& board, BoxIsometric& gem, eng::Vec2 from);
    // The board is about to turn: the gems' drawing order as it is now is the order the
    // turn starts in.
    void TurnComing(const Board& board);
    // The board has turned by `quarterTurns` (1 to 3) about `centre` (world units) and
    // sorted its gems again: the view turns after it.
    void Turned(const Board& board, int quarterTurns, eng::Vec2 centre);
    // A refusal: `gem` shakes for kShakeSeconds.
    void Shake(BoxIsometric& gem);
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
    static float ShakeAmplitude(float cellSize);

private:
    void Advance(const Board& board, float dt, bool animate);
    void AdvanceClocks(const Board& board, float dt);
    void StartFlight(const Board& board, BoxIsometric& gem);
    void LandFlight(BoxIsometric& gem);
    void EndTurn(const Board& board);
    // Gives every gem's sprite the drawing order the board's depth sort gave it.
    static void RestoreDepthOrder(const Board& board);
    // Sets every gem's display offset for the times as they are now.
    void ApplyOffsets(const Board& board, bool animate);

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
    bool active_ = false;  // some flight, turn, shake, lift or wave has an offset to show
};
