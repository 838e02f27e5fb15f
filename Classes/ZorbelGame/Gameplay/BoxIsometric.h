// One box of the isometric board: a gem standing in a cell on some layer, or a flat
// floor tile (colour 0, layer -1, height 0). It keeps its cell, its footprint in world
// units, the screen projections of its visible faces and, for a gem, the sprite that
// shows it. The board controller creates, moves and projects boxes; the depth sort
// orders them with IsProjectionOverlap and IsBehind; picking asks
// IsContainsPointByProjection.
//
// World extents: x and y over the footprint rectangle, z from zLayer · layerHeight
// (bottom) to (zLayer + 1) · layerHeight (top).
//
// The sprite sits where the projection puts it plus a display offset that only the
// board's motion (BoardMotion) sets: a gem in flight, a turn, the lift of the selection,
// a shake, the win wave move the picture, never the box, so picking and the depth sort
// see the projection alone. With no offset the sprite is exactly where it was before.
// Depends on GemViewState, MathIsometric, TextureHelper, SpriteHelper, the engine's Node and Sprite,
// the game's log.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorbelGame/Gameplay/GemViewState.h"
#include "ZorbelGame/Gameplay/IntPoint.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"
#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/sprite.h"

// A box in world units: a footprint on the ground and the heights of its bottom and its
// top. A gem box is one, and so is a gem on its way between two cells (BoardMotion), so
// that the depth tests below serve both.
struct WorldBox {
    eng::Rect rect;
    float bottom = 0.0f;
    float top = 0.0f;
};
// Whether the projections of two boxes overlap on the screen, tested on the axes x − y,
// x − z and z − y.
bool ProjectionsOverlap(const WorldBox& a, const WorldBox& b);
// Whether `other` lies behind or below `box`, so that it is drawn first: the two are apart
// along x, y or z, and `other` lies on the far side. Two boxes that meet in space have no
// answer: `meet` is set and the result is false.
bool LiesBehind(const WorldBox& box, const WorldBox& other, bool& meet);

class BoxIsometric {
public:
    // No projection and no sprite yet: the screen data stays empty until
    // UpdateProjection.
    BoxIsometric(eng::Node* parent, const IntPoint& cell, int zLayer, float layerHeight, int colorIndex,
                 bool isGray);
    // Takes the gem's sprite out of the scene.
    ~BoxIsometric();
    BoxIsometric(const BoxIsometric&) = delete;
    BoxIsometric& operator=(const BoxIsometric&) = delete;

    float Z() const;       // the top: (zLayer + 1) · layerHeight
    Point3 XYz() const;    // (max x, max y, bottom)
    Point3 XYZ() const;    // (max x, max y, top)
    float Bottom() const;  // zLayer · layerHeight
    WorldBox Extent() const { return {tileRect, Bottom(), Z()}; }

    eng::Rect& GetRect() { return tileRect; }
    const eng::Rect& GetRect() const { return tileRect; }
    int GetColorIndex() const { return colorIndex; }
    int GetZLayer() const { return zLayer; }
    const IntPoint& GetGridPosition() const { return gridPosition; }
    float GetLayerHeight() const { return layerHeight; }
    bool IsFloorTile() const { return colorIndex == 0; }

    // Screen projections, valid after UpdateProjection. Corner order:
    //   top and bottom: (x0, y0), (x1, y0), (x1, y1), (x0, y1) at the top / bottom;
    //   faceMaxX: (x1, y0, bottom), (x1, y1, bottom), (x1, y1, top), (x1, y0, top);
    //   faceMaxY: (x0, y1, bottom), (x1, y1, bottom), (x1, y1, top), (x0, y1, top).
    const eng::Vec2* GetTopFace() const { return topFace; }
    const eng::Vec2* GetFaceMaxX() const { return faceMaxX; }
    const eng::Vec2* GetFaceMaxY() const { return faceMaxY; }
    const eng::Vec2* GetBottomFace() const { return bottomFace; }
    const eng::Rect& GetScreenBounds() const { return screenBounds; }
    eng::Sprite* GetSprite() const { return sprite.get(); }

    // The caller then projects the box with the new cell's tile rectangle.
    void UpdateGridPositionAndZ(const IntPoint& cell, int newZLayer);
    // Takes tileRect as the footprint, projects the faces with the window height h and
    // the board's origin, and places the gem's sprite (creating it the first time).
    void UpdateProjection(float h, eng::Vec2 origin, const eng::Rect& rect);

    // Hit test: inside the screen bounds (edges count), then inside the top face, or
    // for a box with height also inside one of the two visible side faces.
    bool IsContainsPointByProjection(eng::Vec2 point) const;
    // Whether the two projections overlap on the screen, tested on the axes x − y,
    // x − z and z − y.
    bool IsProjectionOverlap(const BoxIsometric& other) const;
    // Whether `other` must be drawn before this box (it lies behind or below it). The
    // projections must overlap, and boxes that intersect in space have no answer
    // (false); both fire the assertion.
    bool IsBehind(const BoxIsometric& other) const;

    // The tint of the selected gem; a floor tile has no sprite and ignores it. A selected
    // gem also shows its glow (SetGlow), in its own colour, so that the tint does not
    // make it read as another colour.
    void SetIsSelected(bool selected);
    bool IsSelected() const { return selected; }
    // How red a refusal makes the gem for a moment, 0 to 1, over the tint it has.
    void SetFlash(float amount);
    // The halo drawn behind the gem's picture, in the gem's own colour: 0 hides it, 255
    // shows it whole. Part of the gem's own sprite, so it keeps the gem's drawing order.
    void SetGlow(uint8_t opacity);
    uint8_t GetGlow() const { return glowOpacity; }
    eng::Sprite* GetGlowSprite() const { return glow.get(); }
    // Drawing order of the sprite within the board.
    void UpdateSpriteZPosition(int z);

    // Makes the sprite for a gem drawn `size` pixels high (the image set is chosen
    // from this size once) and adds it to the board at drawing order 10. A box asks
    // for its image once: a missing one leaves it without a sprite until the board is
    // rebuilt.
    void CreateSpriteBox(int size);
    // Makes the sprite anew from the image set in use now (the high-contrast setting
    // changed), in the same place, drawing order, tint and glow.
    void ReloadImage();
    // Places and scales the sprite over the bottom face: 1.16 times the face's screen
    // height, its lower edge on the face's lowest corner. Nothing for a floor tile.
    void UpdateSpriteBox();

    // Where the projection puts the sprite's centre, before the display offset.
    eng::Vec2 GetSpriteHome() const { return spriteHome; }
    eng::Vec2 GetSpriteOffset() const { return spriteOffset; }
    // Moves the sprite to its home plus `offset`.
    void SetSpriteOffset(eng::Vec2 offset);
    // What the board's motion remembers of this gem between frames; it lives and dies
    // with the box, so a rebuilt or edited board never leaves motion pointing at a
    // destroyed gem.
    GemViewState& View() { return view; }
    const GemViewState& View() const { return view; }

    // Depth-sort bookkeeping (BoxSorter): the visit mark and the boxes of the same
    // layer that overlap this one and lie in front of it (not owned).
    bool IsVisited() const { return isVisited; }
    void SetVisited(bool visited) { isVisited = visited; }
    std::vector<BoxIsometric*>& BoxesInFront() { return boxesInFront; }
    const std::vector<BoxIsometric*>& BoxesInFront() const { return boxesInFront; }

private:
    eng::Vec2 topFace[4];
    eng::Vec2 faceMaxY[4];
    eng::Vec2 faceMaxX[4];
    eng::Rect screenBounds;
    float layerHeight;
    eng::Rect tileRect;
    eng::Held<eng::Sprite> sprite;
    eng::Node* parentNode;
    int colorIndex;
    int zLayer;
    bool isGray;
    eng::Vec2 bottomFace[4];
    IntPoint gridPosition;
    bool isVisited = false;
    std::vector<BoxIsometric*> boxesInFront;
    bool imageAsked = false;  // CreateSpriteBox has run
    eng::Vec2 spriteHome;
    eng::Vec2 spriteOffset;
    GemViewState view;
    bool selected = false;
    float flash = 0.0f;
    uint8_t glowOpacity = 0;
    eng::Held<eng::Sprite> glow;  // a child of the sprite, made when first shown
    void ApplyTint();
    void PlaceGlow();
};
