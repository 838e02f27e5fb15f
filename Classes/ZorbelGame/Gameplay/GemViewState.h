// What the board's motion (BoardMotion) remembers of one gem between frames: where it
// last saw the gem, and how far its flight, lift and shake have come. Plain data kept
// inside the gem box, so it is gone with the box.
// Depends on IntPoint and the engine's Sprite.
#pragma once

#include "ZorbelGame/Gameplay/IntPoint.h"
#include "eng/geometry.h"
#include "eng/sprite.h"

struct GemViewState {
    // Whether the motion has seen the gem once; a gem it has not seen appears in place.
    bool seen = false;
    IntPoint cell;
    int layer = 0;
    // The sprite's home relative to the board's projection origin on the screen, as
    // last seen; the origin moves with the floating board, this does not.
    eng::Vec2 home;
    // The sprite's drawing order as last seen: the order of the view before a turn.
    int z = 0;

    // Seconds into the flight, below 0 when the gem is not flying; the flight starts
    // `flightFrom` away from where it lands.
    float flightTime = -1.0f;
    eng::Vec2 flightFrom;
    // While the gem flies its own sprite is hidden and this copy is drawn above every
    // gem, so that it passes in front of what it crosses.
    eng::Held<eng::Sprite> standIn;

    // How high the gem is lifted now (it rises while selected, settles after).
    float lift = 0.0f;
    // Seconds into a refusal's shake, below 0 when not shaking.
    float shakeTime = -1.0f;
};
