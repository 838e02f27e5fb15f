// BoardMotion: what a board shows between two of its states. The board's boxes change
// at once (a move at the tap, a turn at the button) and the view follows them over a
// few frames: a moved gem lifts, glides and settles on its new cell, a turned board
// turns about its centre, the selected gem rises a little and settles when let go, a
// refused move shakes the selected gem, and a won board gives a wave.
//
// It watches rather than being told: every frame it compares each gem's cell with the
// one it saw last and the board's rotation with the last one, so a move or a turn made
// by any path is followed the same way. It only ever sets the gems' display offsets,
// the drawing order of their sprites while a turn is under way and a stand-in sprite
// for a gem in flight; the boxes' projections, the layer lists and the depth order are
// never touched, and after every flight and turn each sprite has the drawing order the
// depth sort gave it.
//
// A switch for the whole program turns motion off (tests that look at single frames,
// players who want the board still); a board then jumps as it always did.
// Depends on BoxController, BoxIsometric (GemViewState), EasingCurves,
// TotalTimeCounter, InputHelper, MathIsometric and the engine's Sprite.
#pragma once

#include "eng/geometry.h"

class BoxController;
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

    // Motion for the whole program; on unless switched off.
    static void SetAllowed(bool allowed);
    static bool Allowed();

    // One frame of `dt` seconds (clamped like every other motion of the game).
    void Step(BoxController& board, float dt);
    // Everything stops where the boxes are: no flight, turn, lift, shake or wave.
    void Still(BoxController& board);
    // Every flight lands and a turn ends now, in the board's depth order: a tap acts on
    // what the grid is, and the view must not lag behind it.
    void FinishFlightsAndTurn(BoxController& board);
    // A refusal: `gem` shakes for kShakeSeconds.
    void Shake(BoxIsometric& gem);
    // The wave of a won board, starting `delay` seconds from now.
    void StartWave(float delay);
    // The board dropped all its boxes: nothing of the old ones is followed.
    void Forget();

    bool IsTurning() const { return turnTime >= 0.0f; }
    // How far the turn under way carries what stands on the cell of `cellRect` (a
    // mark over the board, say) from where the boxes put it; nothing when no turn is.
    eng::Vec2 TurnOffsetOf(const eng::Rect& cellRect) const;
    bool IsWaving() const { return waving; }
    // How high the selected gem rises on this board.
    static float LiftHeight(const BoxController& board);
    static float ShakeAmplitude(const BoxController& board);

private:
    void Advance(BoxController& board, float dt, bool animate);
    void AdvanceClocks(BoxController& board, float dt);
    void StartFlight(BoxController& board, BoxIsometric& gem, eng::Vec2 from);
    void LandFlight(BoxIsometric& gem);
    void StartTurn(BoxController& board, int quarterTurns);
    void EndTurn(BoxController& board);
    // Sets every gem's display offset for the times as they are now.
    void ApplyOffsets(BoxController& board, bool animate);

    int lastRotation = -1;  // below 0: not seen yet
    float turnTime = -1.0f;
    float turnDegrees = 0.0f;
    bool turnOrderSwapped = false;  // the sprites have the new depth order again
    eng::Vec2 turnCentre;           // the board's centre in world units
    // Seconds since the wave was started; the first gem hops after waveDelay.
    bool waving = false;
    float waveTime = 0.0f;
    float waveDelay = 0.0f;
    bool active = false;  // some flight, turn, shake, lift or wave has an offset to show
};
