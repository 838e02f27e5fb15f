// Levels and boards for the board tests: a level from a list of columns, a board
// built from it the way the screens build theirs, and the points a player taps (the
// centre of a box's face, computed from the projected faces).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/SharedPtr.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "eng/object.h"

namespace gameplaytest {

// The gems of one cell, bottom to top.
struct Column {
    int x, y;
    std::vector<int> gems;
};

inline void FillGrid(LevelArray3D& grid, int layers, int side, const std::vector<Column>& columns) {
    grid.Init(layers, side);
    for (const Column& column : columns)
        for (size_t layer = 0; layer < column.gems.size(); ++layer)
            grid.Set(static_cast<int>(layer), column.x, column.y, column.gems[layer]);
}

inline MemoryManagement::shared_ptr<LevelInfo> MakeLevel(
    int layers, int side, const std::vector<Column>& start, const std::vector<Column>& target,
    LevelInfo::WorkingGrid working = LevelInfo::WorkingGrid::Start) {
    auto level = MemoryManagement::make_shared<LevelInfo>();
    level->maxLayerCount = layers;
    level->sideSize = side;
    FillGrid(level->startGrid, layers, side, start);
    FillGrid(level->targetGrid, layers, side, target);
    level->workingGrid = working;
    return level;
}

// Built as the screens build a board: Create, Init, centre and size, the level, then
// a rebuild that keeps the (zero) rotation. Held by the caller.
// Shipped level `index` (0-based), read by the game's own loader from the asset tree.
inline MemoryManagement::shared_ptr<LevelInfo> ShippedLevel(int index) {
    std::vector<std::string> names;
    LevelInfo::GetLevelNames(names);
    MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
    EXPECT_TRUE(level->LoadFrom(names[index], index)) << names[index];
    return level;
}

// Level `index` (0-based) as it first shipped, before levels 3 to 20 were remade to a
// curve of difficulty (tests/tools/levels/reference_levels), for tests whose moves and
// views were chosen on those boards: level 20's tall middle columns, level 3's moves.
// For test binaries, which know the source tree (benchmarks share this header).
#ifdef VARNOTH_SOURCE_DIR
inline MemoryManagement::shared_ptr<LevelInfo> FirstShippedLevel(int index) {
    const std::string name = "level" + std::to_string(index + 1) + ".lvl";
    MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
    EXPECT_TRUE(level->LoadFromPath(
        std::string(VARNOTH_SOURCE_DIR) + "/tests/tools/levels/reference_levels/" + name, name, index))
        << name;
    return level;
}
#endif

inline eng::Held<BoxController> MakeBoard(const MemoryManagement::shared_ptr<LevelInfo>& level,
                                          eng::Vec2 centre, float size, bool gray = false) {
    eng::Held<BoxController> board(BoxController::Create(nullptr, gray));
    board->Init();
    board->SetCenterPoint(centre, size);
    board->SetLevelInfo(level);
    board->ResetWithSameRotation(true);
    return board;
}

// The gem of cell (x, y) on `layer`, or null.
inline BoxIsometric* GemAt(const BoxController& board, int x, int y, int layer) {
    for (BoxIsometric* gem : board.GetLayerBoxes(layer))
        if (gem->GetGridPosition() == IntPoint(x, y)) return gem;
    return nullptr;
}

inline eng::Vec2 TopCentre(const BoxIsometric& box) {
    return MathIsometric::GetMeanPoint(box.GetTopFace(), 4);
}

// A point of `box` that a touch would hit `box` at on `board`: the centre of its top
// face, or where a gem in front hides that, another point of its top face or of its two
// faces in view (a floor tile behind a tall column shows only a corner). None when no
// point of it is in sight.
inline std::optional<eng::Vec2> VisiblePoint(const BoxController& board, const BoxIsometric& box) {
    const eng::Vec2 centre = TopCentre(box);
    if (board.GetBoxByTouchPointThroughProjection(centre) == &box) return centre;
    constexpr int kSteps = 8;
    for (const eng::Vec2* face : {box.GetTopFace(), box.GetFaceMaxX(), box.GetFaceMaxY()}) {
        for (int i = 1; i < kSteps; ++i)
            for (int j = 1; j < kSteps; ++j) {
                const float u = static_cast<float>(i) / kSteps, v = static_cast<float>(j) / kSteps;
                // Bilinear across the quad's four corners.
                const eng::Vec2 a{face[0].x + (face[1].x - face[0].x) * u,
                                  face[0].y + (face[1].y - face[0].y) * u};
                const eng::Vec2 b{face[3].x + (face[2].x - face[3].x) * u,
                                  face[3].y + (face[2].y - face[3].y) * u};
                const eng::Vec2 point{a.x + (b.x - a.x) * v, a.y + (b.y - a.y) * v};
                if (board.GetBoxByTouchPointThroughProjection(point) == &box) return point;
            }
    }
    return std::nullopt;
}
inline eng::Vec2 VisibleTopPoint(const BoxController& board, const BoxIsometric& box) {
    return VisiblePoint(board, box).value_or(TopCentre(box));
}
inline eng::Vec2 FaceMaxXCentre(const BoxIsometric& box) {
    return MathIsometric::GetMeanPoint(box.GetFaceMaxX(), 4);
}

// Every sprite of a gem has the drawing order it should: layer by layer from 1, and
// within a layer every gem after the overlapping gems behind it.
inline void ExpectConsistentDrawingOrder(const BoxController& board) {
    int highestBelow = 0;
    for (int layer = 0; layer < board.GetLayerListCount(); ++layer) {
        const auto& gems = board.GetLayerBoxes(layer);
        int highest = highestBelow;
        for (BoxIsometric* gem : gems) {
            ASSERT_NE(gem->GetSprite(), nullptr);
            EXPECT_GT(gem->GetSprite()->Z(), highestBelow) << "layer " << layer;
            highest = std::max(highest, gem->GetSprite()->Z());
            EXPECT_EQ(gem->GetZLayer(), layer);
        }
        for (BoxIsometric* a : gems)
            for (BoxIsometric* b : gems) {
                if (a != b && a->IsProjectionOverlap(*b) && a->IsBehind(*b)) {
                    EXPECT_LT(b->GetSprite()->Z(), a->GetSprite()->Z())
                        << "(" << b->GetGridPosition().x << "," << b->GetGridPosition().y << ") is behind ("
                        << a->GetGridPosition().x << "," << a->GetGridPosition().y << ") on layer " << layer;
                }
            }
        highestBelow = highest;
    }
}

}  // namespace gameplaytest
