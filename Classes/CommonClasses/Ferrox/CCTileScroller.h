// CCTileScroller: a background picture that drifts sideways forever. It keeps a row of
// copies ("tiles") of one sprite, moves them by a constant speed, adds a copy when the
// row no longer reaches the right edge of the window and drops copies that have left
// it, so only the one or two tiles that cover the window exist. Copies share the
// sprite's frame: no texture is loaded again.
//
// The owning screen calls Update once per frame (the scroller does not schedule
// itself). The window is the virtual screen, read at every update, and tiles are
// placed in the scroller's own space, so the scroller sits at the origin of a screen.
// Built for tiles at least one point wider than the window.
// Depends on eng/node.h, eng/sprite.h, InputHelper, DebugLog.
#pragma once

#include <vector>

#include "eng/node.h"
#include "eng/sprite.h"

class CCTileScroller : public eng::Node {
public:
    // `sprite` has no parent yet; its position, anchor and scale are set beforehand.
    // `speed` is in points per second, negative to the left. Null, with one log line,
    // when the sprite is missing or already has a parent. Handed to the frame-end
    // release: add it to a parent.
    static CCTileScroller* Create(eng::Sprite* sprite, float speed);

    // Appends the sprite to the tiles and adds it as a child. False, with one log line,
    // for a null sprite or one that already has a parent.
    bool Init(eng::Sprite* sprite);

    // A new sprite of the given sprite's frame with its x and y scale and position;
    // anchor, colour and opacity are the defaults. Handed to the frame-end release.
    eng::Sprite* CloneSprite(eng::Sprite* sprite);

    // Moves the row by dt x speed, adds at most one tile, drops the tiles outside.
    void Update(float dt) override;

    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    const std::vector<eng::Sprite*>& GetTiles() const { return tiles_; }

private:
    explicit CCTileScroller(float speed) : speed_(speed) {}

    std::vector<eng::Sprite*> tiles_;  // children, in the order they were added
    float speed_;
};
