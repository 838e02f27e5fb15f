#include "ZorbelGame/Gameplay/BoxIsometric.h"

#include <algorithm>
#include <cmath>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "Utility/TextureHelper.h"

namespace {

// The float epsilon: a box at most this high is flat (a floor tile).
constexpr float kFlatHeight = 1.1920929e-7f;

// The tint of the selected gem, and no tint.
constexpr eng::Color3 kSelectedTint{255, 150, 150};
constexpr eng::Color3 kNoTint{255, 255, 255};
// Where a refusal's flash takes the gem's colour.
constexpr eng::Color3 kFlashTint{255, 70, 60};

// The selected gem's halo: behind the picture (a child drawn before its parent), in the
// gem's own colour. The image is a gem's picture with a border all round: it is
// kGlowGrowth times as high as the picture it goes round (the asset generator's
// kGemGlowPadding).
constexpr const char* kGlowImage = "textures/gui/gem_glow.png";
constexpr int kGlowZ = -1;
constexpr float kGlowGrowth = 1.6f;
constexpr uint8_t kSelectedGlow = 255;

// Sprites are drawn above the board image (-1); the depth sort renumbers them from 1.
constexpr int kFirstSpriteZ = 10;

}  // namespace

BoxIsometric::BoxIsometric(eng::Node* parent, const IntPoint& cell, int zLayer_, float layerHeight_,
                           int colorIndex_, bool isGray_)
    : layerHeight(layerHeight_),
      parentNode(parent),
      colorIndex(colorIndex_),
      zLayer(zLayer_),
      isGray(isGray_),
      gridPosition(cell) {}

BoxIsometric::~BoxIsometric() {
    if (sprite) sprite->RemoveFromParent(true);
}

float BoxIsometric::Bottom() const {
    return static_cast<float>(zLayer) * layerHeight;
}

float BoxIsometric::Z() const {
    return static_cast<float>(zLayer + 1) * layerHeight;
}

Point3 BoxIsometric::XYz() const {
    return {tileRect.MaxX(), tileRect.MaxY(), Bottom()};
}

Point3 BoxIsometric::XYZ() const {
    return {tileRect.MaxX(), tileRect.MaxY(), Z()};
}

void BoxIsometric::UpdateGridPositionAndZ(const IntPoint& cell, int newZLayer) {
    gridPosition = cell;
    zLayer = newZLayer;
}

void BoxIsometric::UpdateProjection(float h, eng::Vec2 origin, const eng::Rect& rect) {
    tileRect = rect;
    const float x0 = tileRect.MinX();
    const float x1 = tileRect.MaxX();
    const float y0 = tileRect.MinY();
    const float y1 = tileRect.MaxY();
    const float zb = Bottom();
    const float zt = Z();

    const Point3 top[4] = {{x0, y0, zt}, {x1, y0, zt}, {x1, y1, zt}, {x0, y1, zt}};
    const Point3 maxX[4] = {{x1, y0, zb}, {x1, y1, zb}, {x1, y1, zt}, {x1, y0, zt}};
    const Point3 maxY[4] = {{x0, y1, zb}, {x1, y1, zb}, {x1, y1, zt}, {x0, y1, zt}};
    const Point3 bottom[4] = {{x0, y0, zb}, {x1, y0, zb}, {x1, y1, zb}, {x0, y1, zb}};
    MathIsometric::ConvertToProjection2D(h, origin, top, 4, topFace);
    MathIsometric::ConvertToProjection2D(h, origin, maxX, 4, faceMaxX);
    MathIsometric::ConvertToProjection2D(h, origin, maxY, 4, faceMaxY);
    MathIsometric::ConvertToProjection2D(h, origin, bottom, 4, bottomFace);

    // Leftmost (x0, y1), lowest (x1, y1, bottom), rightmost (x1, y0) and highest
    // (x0, y0, top) corners of the projection.
    const eng::Vec2 lowLeft(faceMaxY[0].x, faceMaxY[1].y);
    const eng::Vec2 highRight(topFace[1].x, topFace[0].y);
    screenBounds = eng::Rect(lowLeft, eng::Size(highRight.x - lowLeft.x, highRight.y - lowLeft.y));

    UpdateSpriteBox();
}

bool BoxIsometric::IsContainsPointByProjection(eng::Vec2 point) const {
    if (!screenBounds.Contains(point)) return false;
    if (std::fabs(layerHeight) <= kFlatHeight)
        return MathIsometric::IsPolygonContainsPoint(4, topFace, point);
    return MathIsometric::IsPolygonContainsPoint(4, topFace, point) ||
           MathIsometric::IsPolygonContainsPoint(4, faceMaxY, point) ||
           MathIsometric::IsPolygonContainsPoint(4, faceMaxX, point);
}

bool ProjectionsOverlap(const WorldBox& one, const WorldBox& other) {
    const eng::Rect& a = one.rect;
    const eng::Rect& b = other.rect;
    // x − y
    if (!MathIsometric::IsInvervalsOverlap(a.MinX() - a.MaxY(), a.MaxX() - a.MinY(), b.MinX() - b.MaxY(),
                                           b.MaxX() - b.MinY()))
        return false;
    // x − z
    if (!MathIsometric::IsInvervalsOverlap(a.MinX() - one.top, a.MaxX() - one.bottom, b.MinX() - other.top,
                                           b.MaxX() - other.bottom))
        return false;
    // z − y
    return MathIsometric::IsInvervalsOverlap(one.bottom - a.MaxY(), one.top - a.MinY(),
                                             other.bottom - b.MaxY(), other.top - b.MinY());
}

bool LiesBehind(const WorldBox& box, const WorldBox& other, bool& meet) {
    meet = false;
    const eng::Rect& a = box.rect;
    const eng::Rect& b = other.rect;
    if (a.MaxX() <= b.MinX()) return false;
    if (b.MaxX() <= a.MinX()) return true;
    if (a.MaxY() <= b.MinY()) return false;
    if (b.MaxY() <= a.MinY()) return true;
    if (box.top <= other.bottom) return false;
    if (other.top <= box.bottom) return true;
    meet = true;
    return false;
}

bool BoxIsometric::IsProjectionOverlap(const BoxIsometric& other) const {
    return ProjectionsOverlap(Extent(), other.Extent());
}

bool BoxIsometric::IsBehind(const BoxIsometric& other) const {
    MY_ASSERT(IsProjectionOverlap(other),
              "IsBehind: the two boxes do not overlap on the screen; "
              "only overlapping boxes need an order");
    bool meet = false;
    const bool behind = LiesBehind(Extent(), other.Extent(), meet);
    MY_ASSERT(!meet, "IsBehind: the two boxes intersect in space; two gems share a cell");
    return behind;
}

void BoxIsometric::SetIsSelected(bool isSelected) {
    selected = isSelected;
    ApplyTint();
    SetGlow(isSelected ? kSelectedGlow : 0);
}

void BoxIsometric::SetFlash(float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == flash) return;
    flash = amount;
    ApplyTint();
}

void BoxIsometric::ApplyTint() {
    if (!sprite) return;
    const eng::Color3 base = selected ? kSelectedTint : kNoTint;
    auto towards = [this](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(std::lround(from + (to - from) * flash));
    };
    sprite->SetColor(
        {towards(base.r, kFlashTint.r), towards(base.g, kFlashTint.g), towards(base.b, kFlashTint.b)});
}

void BoxIsometric::SetGlow(uint8_t opacity) {
    glowOpacity = opacity;
    if (!sprite) return;
    if (!glow) {
        if (opacity == 0) return;
        eng::Sprite* halo = SpriteHelper::CreateSpriteWithTextureName(sprite.get(), kGlowZ, kGlowImage,
                                                                      eng::Vec2(0.5f, 0.5f));
        if (!halo) return;  // the helper has said which file is missing
        glow = eng::Held<eng::Sprite>(halo);
        halo->SetColor(TextureHelper::Inst()->GetGemColour(colorIndex));
        PlaceGlow();
    }
    glow->SetOpacity(opacity);
    glow->SetVisible(opacity > 0);
}

void BoxIsometric::PlaceGlow() {
    if (!glow || !sprite) return;
    // In the picture's own units: the halo is drawn kGlowGrowth times the gem's size.
    const eng::Size gem = sprite->ContentSize();
    glow->SetPosition(gem.width * 0.5f, gem.height * 0.5f);
    if (glow->ContentSize().height > 0.0f)
        glow->SetScale(gem.height * kGlowGrowth / glow->ContentSize().height);
}

void BoxIsometric::SetSpriteOffset(eng::Vec2 offset) {
    spriteOffset = offset;
    if (sprite) sprite->SetPosition(spriteHome + spriteOffset);
}

void BoxIsometric::UpdateSpriteZPosition(int z) {
    if (sprite && sprite->Parent()) sprite->Parent()->ReorderChild(sprite.get(), z);
}

void BoxIsometric::CreateSpriteBox(int size) {
    imageAsked = true;
    const std::string path =
        TextureHelper::Inst()->GetBoxImagePath(colorIndex, static_cast<float>(size), isGray);
    if (path.empty()) return;  // no image for this colour; TextureHelper has said so
    // A missing image is reported by the helper and the gem shows nothing. It is not
    // asked for again at the next projection: the floating play board is projected
    // every frame and would read the missing file and log it each time.
    sprite = eng::Held<eng::Sprite>(
        SpriteHelper::CreateSpriteWithTextureName(parentNode, kFirstSpriteZ, path, eng::Vec2(0.5f, 0.5f)));
}

void BoxIsometric::ReloadImage() {
    if (colorIndex == 0) return;
    const int z = sprite ? sprite->Z() : kFirstSpriteZ;
    const bool visible = !sprite || sprite->Visible();
    glow = eng::Held<eng::Sprite>();
    if (sprite) sprite->RemoveFromParent(true);
    sprite = eng::Held<eng::Sprite>();
    imageAsked = false;
    UpdateSpriteBox();
    if (!sprite) return;
    UpdateSpriteZPosition(z);
    sprite->SetVisible(visible);
    ApplyTint();
    SetGlow(glowOpacity);
}

void BoxIsometric::UpdateSpriteBox() {
    if (colorIndex == 0) return;
    float yMin = bottomFace[0].y;
    float yMax = bottomFace[0].y;
    for (const eng::Vec2& corner : bottomFace) {
        if (corner.y < yMin) yMin = corner.y;
        if (corner.y > yMax) yMax = corner.y;
    }
    const float top = static_cast<float>(yMax + (yMax - yMin) * 0.16);
    const float size = top - yMin;
    if (!sprite) {
        if (imageAsked) return;  // its image is missing
        // A size no screen has stands in for one that does not fit an int.
        CreateSpriteBox(size < 1.0e6f ? static_cast<int>(size) : 1000000);
        if (!sprite) return;
    }
    const eng::Vec2 mean = MathIsometric::GetMeanPoint(bottomFace, 4);
    spriteHome = eng::Vec2(mean.x, static_cast<float>(yMin + size * 0.5));
    sprite->SetPosition(spriteHome + spriteOffset);
    const float imageHeight = sprite->ContentSize().height;
    if (imageHeight > 0.0f) sprite->SetScale(size / imageHeight);
}
