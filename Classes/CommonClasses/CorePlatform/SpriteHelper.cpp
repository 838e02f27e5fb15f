/*
 * Makes a sprite from an image name; a failed load gives null, so callers check or pass it on.
 */
#include "CommonClasses/CorePlatform/SpriteHelper.h"

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/texture.h"

eng::Sprite* SpriteHelper::CreateSpriteWithTextureName(eng::Node* parent, int z,
                                                       const std::string& textureName, eng::Vec2 anchor) {
    eng::Texture* texture = eng::Textures::Inst().Get(textureName);
    if (!texture) {
        MY_ASSERT(false, "No file " + textureName);
        return nullptr;
    }
    eng::Sprite* sprite = eng::Sprite::Create(texture);
    // Without a parent the caller must add the sprite before the frame-end release.
    if (parent) parent->AddChild(sprite, z);
    sprite->SetAnchor(anchor);
    return sprite;
}
