#include "CommonClasses/Ferrox/CCTileScroller.h"

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/InputHelper.h"

CCTileScroller* CCTileScroller::Create(eng::Sprite* sprite, float speed) {
    auto* scroller = new CCTileScroller(speed);
    if (!scroller->Init(sprite)) {
        scroller->Release();
        return nullptr;
    }
    scroller->ReleaseAtFrameEnd();
    return scroller;
}

bool CCTileScroller::Init(eng::Sprite* sprite) {
    if (!sprite) {
        MY_LOG_ERROR("CCTileScroller: no sprite to scroll");
        return false;
    }
    if (sprite->Parent()) {
        MY_LOG_ERROR("CCTileScroller: the sprite to scroll already has a parent");
        return false;
    }
    tiles_.push_back(sprite);
    AddChild(sprite);
    return true;
}

eng::Sprite* CCTileScroller::CloneSprite(eng::Sprite* sprite) {
    if (!sprite) return nullptr;
    eng::Sprite* clone = eng::Sprite::Create(sprite->GetFrame());
    clone->SetScale(sprite->ScaleX(), sprite->ScaleY());
    clone->SetPosition(sprite->Position());
    return clone;
}

void CCTileScroller::Update(float dt) {
    if (tiles_.empty()) return;
    const float windowWidth = InputHelper::GetUnscaledWindowSize().width;

    const float step = dt * speed_;
    for (eng::Sprite* tile : tiles_) tile->SetPositionX(tile->Position().x + step);

    eng::Sprite* last = tiles_.back();
    if (last->BoundingBox().MaxX() <= windowWidth) {
        eng::Sprite* tile = CloneSprite(tiles_.front());
        // Chained to the last tile: for a tile wider than the window the last tile is
        // the first one here, and a narrower tile still closes the row, one tile per
        // update. The one-point overlap hides the seam.
        tile->SetPosition(last->Position());
        tiles_.push_back(tile);
        AddChild(tile);
        eng::Rect box = tile->BoundingBox();
        tile->SetPositionX(box.MaxX() + box.size.width * 0.5f - 1.0f);
    }

    // In place, keeping the order: an ordinary frame allocates nothing.
    std::size_t kept = 0;
    for (eng::Sprite* tile : tiles_) {
        eng::Rect box = tile->BoundingBox();
        if (box.MaxX() < 0.0f || box.MinX() > windowWidth) {
            RemoveChild(tile, true);
        } else {
            tiles_[kept++] = tile;
        }
    }
    tiles_.resize(kept);
}
