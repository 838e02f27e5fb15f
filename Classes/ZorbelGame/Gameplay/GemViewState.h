// What the board's motion (BoardMotion) keeps of one gem between frames: whether a frame
// has shown it yet, the drawing orders of a turn, and how far its flight, lift and shake
// have come. Plain data kept inside the gem box, so it is gone with the box.
// Depends on the engine's Sprite.
#pragma once

#include "eng/geometry.h"
#include "eng/sprite.h"

struct GemViewState {
    // Whether a frame has shown the gem yet; a gem no frame has shown appears in place.
    bool seen = false;
    // During a turn: the sprite's drawing order before the turn (shown until halfway) and
    // the one the depth sort gave it for the new side (shown from halfway on).
    int turnStartZ = 0;
    int depthZ = 0;

    // Seconds into the flight, below 0 when the gem is not flying; the flight starts
    // `flightFrom` away from where it lands. A move told since the last frame waits
    // (pending) for the next one, which shows its flight at the very beginning.
    float flightTime = -1.0f;
    bool flightPending = false;
    eng::Vec2 flightFrom;
    // While the gem flies its own sprite is hidden and this copy is drawn above every
    // gem, so that it passes in front of what it crosses.
    eng::Held<eng::Sprite> standIn;

    // How high the gem is lifted now (it rises while selected, settles after).
    float lift = 0.0f;
    // Seconds into a refusal's shake, below 0 when not shaking.
    float shakeTime = -1.0f;
};
