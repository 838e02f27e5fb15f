// What the board's motion (BoardMotion) keeps of one gem between frames: whether a frame
// has shown it yet, the drawing orders of a turn and of a flight, and how far its flight,
// settle, drag, lift, shake and mark have come. Plain data kept inside the gem box, so it
// is gone with the box.
// Depends on the engine's geometry.
#pragma once

#include "eng/geometry.h"

struct GemViewState {
    // Whether a frame has shown the gem yet; a gem no frame has shown appears in place.
    bool seen = false;
    // During a turn: the sprite's drawing order before the turn (shown until halfway) and
    // the one the depth sort gave it for the new side (shown from halfway on).
    int turnStartZ = 0;
    int depthZ = 0;

    // Seconds into the flight, below 0 when the gem is not flying. A move told since the
    // last frame waits (pending) for the next one, which shows its flight at the very
    // beginning. The flight leaves the footprint `fromRect` at the height `fromBottom`
    // (world units), rises to `peak`, glides there over every column it crosses and
    // settles on its cell; all the while its sprite takes the drawing order of where it
    // is, and at the landing the one the depth sort gave it (`restZ`).
    float flightTime = -1.0f;
    bool flightPending = false;
    eng::Rect fromRect;
    float fromBottom = 0.0f;
    float peak = 0.0f;
    int restZ = 0;

    // A gem let go of after a drag glides from where it was let go (`settleFrom`, a
    // screen offset from its home) to its home; seconds into that, below 0 when not.
    float settleTime = -1.0f;
    eng::Vec2 settleFrom;
    // Held under a finger: drawn this far from its home, above the board.
    bool dragging = false;
    eng::Vec2 dragOffset;

    // How high the gem is lifted now (it rises while selected, settles after).
    float lift = 0.0f;
    // Seconds into a refusal's shake, below 0 when not shaking.
    float shakeTime = -1.0f;
    // Seconds into the mark of a gem that keeps another from being picked (its glow
    // pulses), below 0 when not marked.
    float markTime = -1.0f;
};
