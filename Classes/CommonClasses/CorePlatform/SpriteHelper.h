// SpriteHelper: sprites from image files in one call, as the screens and the buttons
// make them. Depends on eng/sprite.h, eng/texture.h and DebugLog.h (the assertion).
#pragma once

#include <string>

#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/sprite.h"

class SpriteHelper {
public:
    // Loads the image through the engine's texture cache, makes a sprite of it (handed
    // to the frame-end release), adds it to `parent` at drawing order `z` when a parent
    // is given, and sets its anchor. A missing or unreadable file raises the non-fatal
    // assertion with "No file " and the name, and gives null.
    static eng::Sprite* CreateSpriteWithTextureName(eng::Node* parent, int z, const std::string& textureName,
                                                    eng::Vec2 anchor = eng::Vec2(0.5f, 0.5f));
};
