// The board's layout, its quarter turns, its image and how it copes with levels it
// cannot show in full. Touch play is in BoardSceneTest.
#include "ZorbelGame/Gameplay/BoxController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "board_helpers.h"
#include "gameplay_fixture.h"

namespace {

using gameplaytest::Column;
using gameplaytest::GameplayTest;
using gameplaytest::GemAt;
using gameplaytest::MakeBoard;
using gameplaytest::MakeLevel;
using testsupport::Level;

using BoxControllerTest = GameplayTest;

// A few gems on a board of side 4.
std::vector<Column> SmallBoardGems() {
    // Each entry is x, y and the colours of that cell's column from the bottom up. The four
    // columns hold 2 + 1 + 3 + 1 = 7 gems, the number that the size, drawing-order and removal
    // tests count on.
    return {{0, 0, {1, 2}}, {3, 0, {3}}, {1, 2, {4, 5, 6}}, {3, 3, {7}}};
}

// Every call makes a new level and a new board, so two boards made here share no grid and can be
// turned and compared independently. The level has room for 4 layers while the tallest column, at
// (1, 2), uses 3.
eng::Held<BoxController> SmallBoard(float size = 200.0f) {
    return MakeBoard(MakeLevel(4, 4, SmallBoardGems(), {}), {400, 300}, size);
}

TEST_F(BoxControllerTest, CellLayerAndTileSizesFollowTheBoardSize) {
    eng::Held<BoxController> board = SmallBoard(200.0f);
    // 200 / (4 · 1.28) = 39.0625, 0.22 of it is a layer, 0.97 of it a tile.
    EXPECT_EQ(board->GetCellSize(), 39.0625f);
    // The expected value is multiplied in double and rounded to float once at the end. Doing it
    // with 0.22f could differ in the last bit and fail this exact comparison; the looser check
    // below gives the readable size.
    EXPECT_EQ(board->GetLayerHeight(), static_cast<float>(39.0625 * 0.22));
    EXPECT_NEAR(board->GetLayerHeight(), 8.6f, 0.01f);
    const eng::Rect tile = board->GetRectByGridPosition({2, 1});
    EXPECT_EQ(tile.size.width, static_cast<float>(39.0625 * 0.97));
    EXPECT_EQ(tile.size.height, tile.size.width);
    EXPECT_NEAR(tile.size.width, 37.9f, 0.01f);
    // Gems take their cell's rectangle.
    EXPECT_EQ(GemAt(*board.get(), 1, 2, 2)->GetRect(), board->GetRectByGridPosition({1, 2}));
    // The count covers gems only: the 16 floor tiles are reached through GetFloorTile and are not
    // in this list.
    EXPECT_EQ(board->GetAllGems().size(), 7u);
}

// The corner of the tile of cell (x, y) after `index` quarter turns, from the table of
// the four rotations.
eng::Vec2 TableCorner(int index, int x, int y, float c, int side) {
    // All corners are offsets from the projection origin, and d is the board's full extent without
    // the gap after its last tile. For c = 39.0625 and side 4, w is 37.89 and d is 117.19 + 37.89
    // = 155.08, so the tiles span -155.08 to 0 on both axes at every index.
    const float w = c * 0.97f;
    const float d = (side - 1) * c + w;
    switch (index) {
        case 0:
            // Cell (0, 0) starts at (-d, -d) and cell (3, 3) at (-w, -w), which puts the last
            // tile's far corner on the origin itself.
            return {x * c - d, y * c - d};
        case 1:
            // A turn swaps the axes and mirrors one of them. A mirrored tile's smallest corner is
            // its former far edge, hence the extra -w: cell (0, 0) lands at (-d, -w) and cell (3,
            // 0) at (-d, -d).
            return {y * c - d, -x * c - w};
        case 2:
            // A half turn mirrors both axes without swapping them, so cell (0, 0) takes the place
            // that (3, 3) had.
            return {-x * c - w, -y * c - w};
        default:
            return {-y * c - w, x * c - d};
    }
}

TEST_F(BoxControllerTest, TileCornersFollowTheRotationTableAtEveryIndex) {
    for (int index = 0; index < 4; ++index) {
        eng::Held<BoxController> board = SmallBoard();
        // RotateBoxField takes a number of turns, not a target index. The two agree here because
        // each pass starts from a new board at index 0.
        board->RotateBoxField(index);
        ASSERT_EQ(board->GetRotateIndex(), index);
        const float c = board->GetCellSize();
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) {
                const eng::Vec2 expected = TableCorner(index, x, y, c, 4);
                const eng::Rect rect = board->GetRectByGridPosition({x, y});
                // The table is computed in float and may round differently from the board, so
                // positions get a tolerance, while the size, which no turn alters, must match
                // exactly.
                EXPECT_NEAR(rect.origin.x, expected.x, 1e-3)
                    << "index " << index << " cell " << x << "," << y;
                EXPECT_NEAR(rect.origin.y, expected.y, 1e-3)
                    << "index " << index << " cell " << x << "," << y;
                EXPECT_EQ(rect.size.width, static_cast<float>(c * 0.97));
            }
    }
}

TEST_F(BoxControllerTest, OneQuarterTurnIsCounterClockwiseOnTheScreen) {
    eng::Held<BoxController> board = SmallBoard();
    // The faces are read at each call, so the same lambda gives the positions before the turn and,
    // further down, after it.
    auto centreOf = [&](int x, int y) {
        return MathIsometric::GetMeanPoint(board->GetFloorTile({x, y})->GetTopFace(), 4);
    };
    // Unturned, cell (0, 0) is the board's top corner.
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            if (x || y) {
                // Face coordinates grow upwards, so a smaller y is lower on the screen.
                EXPECT_LT(centreOf(x, y).y, centreOf(0, 0).y);
            }
        }
    }
    board->RotateBoxField(1);
    // One turn carries it to the left corner.
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            if (x || y) {
                EXPECT_GT(centreOf(x, y).x, centreOf(0, 0).x);
            }
        }
    }
}

// Every box's faces, to compare two boards.
std::vector<eng::Vec2> AllCorners(const BoxController& board) {
    // The result lists 16 points per box: first the 16 floor tiles, x before y, then the gems in
    // the order of GetAllGems. Comparing two results therefore also requires the gems to be listed
    // in the same order. The loops are fixed to side 4, so this helper suits only boards of that
    // side; for the small board it returns (16 + 7) · 16 = 368 points.
    std::vector<eng::Vec2> corners;
    auto add = [&](const BoxIsometric& box) {
        for (const eng::Vec2* face :
             {box.GetTopFace(), box.GetFaceMaxX(), box.GetFaceMaxY(), box.GetBottomFace()})
            corners.insert(corners.end(), face, face + 4);
    };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) add(*board.GetFloorTile({x, y}));
    for (const BoxIsometric* gem : board.GetAllGems()) add(*gem);
    return corners;
}

TEST_F(BoxControllerTest, RotationIndexArithmetic) {
    // The index is start plus turns, wrapped into 0 to 3 for negative sums too. 0 - 9 = -9 must
    // give 3, where the bare C++ remainder -9 % 4 would be -1; 2 - 6 = -4 gives 0.
    struct Case {
        int start;
        int turns;
        int index;
    } cases[] = {{0, 1, 1}, {0, -1, 3}, {2, 3, 1},  {3, 1, 0}, {1, 4, 1},
                 {1, 0, 1}, {0, 7, 3},  {2, -6, 0}, {0, -9, 3}};
    for (const Case& c : cases) {
        eng::Held<BoxController> board = SmallBoard();
        // The start index is reached by turning from 0, so this call is itself part of the
        // arithmetic under test.
        board->RotateBoxField(c.start);
        board->RotateBoxField(c.turns);
        EXPECT_EQ(board->GetRotateIndex(), c.index) << c.start << " + " << c.turns;
    }
}

TEST_F(BoxControllerTest, TurningBackOnceEqualsTurningThreeTimes) {
    eng::Held<BoxController> back = SmallBoard();
    eng::Held<BoxController> three = SmallBoard();
    back->RotateBoxField(-1);
    three->RotateBoxField(3);
    EXPECT_EQ(back->GetRotateIndex(), 3);
    // Exact equality is intended: both boards must be projected from the same final index, with no
    // rounding piling up from turn to turn.
    EXPECT_EQ(AllCorners(*back.get()), AllCorners(*three.get()));
}

TEST_F(BoxControllerTest, FourQuarterTurnsReprojectAndResortWithoutChangingTheIndex) {
    eng::Held<BoxController> board = SmallBoard();
    board->RotateBoxField(2);
    const std::vector<eng::Vec2> before = AllCorners(*board.get());
    BoxIsometric* gem = GemAt(*board.get(), 1, 2, 1);

    // The size stays 200, so the scale is unchanged. The boxes keep their old faces until
    // something projects them again, which the next line confirms.
    board->SetCenterPoint({430, 250}, 200);  // moves the origin only
    EXPECT_EQ(AllCorners(*board.get()), before);
    // An order far above the 7 that the sort hands out: if the full circle were treated as nothing
    // to do, this value would survive and the range check at the end would fail.
    gem->UpdateSpriteZPosition(500);

    // Four turns end where they began, yet they may not be skipped: this call is what carries the
    // new origin to the faces and renews the drawing orders.
    board->RotateBoxField(4);
    EXPECT_EQ(board->GetRotateIndex(), 2);
    const std::vector<eng::Vec2> after = AllCorners(*board.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // The faces move by exactly the change of the centre: 430 - 400 = 30 to the right and 250
        // - 300 = -50, which is downwards.
        EXPECT_NEAR(after[i].x - before[i].x, 30.0f, 1e-3) << i;
        EXPECT_NEAR(after[i].y - before[i].y, -50.0f, 1e-3) << i;
    }
    // The drawing orders were handed out again: 1 to 7, back to front.
    EXPECT_GE(gem->GetSprite()->Z(), 1);
    EXPECT_LE(gem->GetSprite()->Z(), 7);
    // The range alone would accept a wrong sequence, so the helper also checks the orders of the
    // board's gems against each other.
    gameplaytest::ExpectConsistentDrawingOrder(*board.get());
}

TEST_F(BoxControllerTest, UpdateProjectionsOnlyFollowsTheNewCentre) {
    eng::Held<BoxController> board = SmallBoard();
    board->RotateBoxField(1);
    const std::vector<eng::Vec2> before = AllCorners(*board.get());
    // Only the centre's height changes, by 345.5 - 300 = 45.5. The size has to be passed again
    // because the call sets both, and another value would rescale the board and spoil the pure
    // shift.
    board->SetCenterPoint({400, 345.5f}, 200);
    board->UpdateProjectionsOnly();
    const std::vector<eng::Vec2> after = AllCorners(*board.get());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3) << i;
        EXPECT_NEAR(after[i].y - before[i].y, 45.5f, 1e-3) << i;
    }
    EXPECT_EQ(board->GetRotateIndex(), 1);
    // The sprite follows its gem.
    BoxIsometric* gem = GemAt(*board.get(), 3, 3, 0);
    // The sprite is compared with the gem's own, already moved bottom face, so it must have been
    // placed again by the same call.
    EXPECT_NEAR(gem->GetSprite()->Position().x, MathIsometric::GetMeanPoint(gem->GetBottomFace(), 4).x, 1e-3);
}

TEST_F(BoxControllerTest, CentrePointSetsTheOriginInWindowCoordinates) {
    eng::Held<BoxController> board(BoxController::Create(nullptr, false));
    // Fractions that float cannot hold exactly show where rounding happens. The origin's y is 640
    // - 300.3 = 339.7 plus 333.3 · 0.51 = 169.98, about 509.68.
    board->SetCenterPoint({300.25f, 300.3f}, 333.3f);
    // y counts down from the top of the 640-high window; size · 0.51 in double.
    EXPECT_EQ(board->GetProjectionOrigin(),
              eng::Vec2(300.25f, static_cast<float>((640.0f - 300.3f) + double(333.3f) * 0.51)));
    EXPECT_EQ(board->GetBoardSize(), 333.3f);
    // Setting the centre only stores numbers; no box exists until Init or a reset builds the
    // board.
    EXPECT_EQ(board->GetAllGems().size(), 0u);
}

TEST_F(BoxControllerTest, ProjectionsUseTheGamesVirtualWindow) {
    // Not the engine's design size: the virtual window is what the screens lay out in.
    InputHelper::SetUnscaledWindowSize({960.0f, 700.0f});
    eng::Held<BoxController> board(BoxController::Create(nullptr, false));
    board->SetCenterPoint({300.0f, 300.0f}, 200.0f);
    EXPECT_EQ(board->GetProjectionOrigin(), eng::Vec2(300.0f, static_cast<float>(400.0f + 200.0 * 0.51)));
    // Init replaces the centre and size set above by its own: the middle of the window, (480,
    // 350), and 700, the smaller of the window's two sides.
    board->Init();
    EXPECT_EQ(board->GetBoardSize(), 700.0f);
    EXPECT_EQ(board->GetProjectionOrigin(), eng::Vec2(480.0f, static_cast<float>(350.0f + 700.0 * 0.51)));
}

TEST_F(BoxControllerTest, MissingImagesLeaveTheBoxesWithoutSprites) {
    // The files must go before the board is built, because building is when the images are looked
    // up. At size 200 a gem's image is 37.89 · 1.16 = 43.95 high, which selects the gem50 folder.
    std::filesystem::remove(dir / "assets/textures/gem50/blue.png");
    std::filesystem::remove(dir / "assets/textures/field/4x4_200.png");
    eng::Held<BoxController> board =
        MakeBoard(MakeLevel(2, 4, {{0, 0, {3}}, {2, 2, {4}}}, {}), {400, 300}, 200);
    EXPECT_EQ(board->GetSpriteField(), nullptr);
    EXPECT_TRUE(log.Has(Level::Error, "No file textures/field/4x4_200.png")) << log.All();
    // Colour 3 is the blue one whose file was removed; colour 4 at (2, 2) still has its image and
    // shows that one failure does not affect other gems.
    BoxIsometric* blue = GemAt(*board.get(), 0, 0, 0);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->GetSprite(), nullptr);
    EXPECT_TRUE(log.Has(Level::Error, "No file textures/gem50/blue.png")) << log.All();
    EXPECT_NE(GemAt(*board.get(), 2, 2, 0)->GetSprite(), nullptr);
    // Still a box of the board: it is hit and ordered like any other.
    EXPECT_EQ(board->GetBoxByTouchPointThroughProjection(gameplaytest::TopCentre(*blue)), blue);
    board->RotateBoxField(1);
    EXPECT_EQ(board->GetBoxByTouchPointThroughProjection(gameplaytest::TopCentre(*blue)), blue);
    // Projected again and again (the floating play board is, every frame), the gem
    // does not read and report the missing file each time.
    for (int frame = 0; frame < 10; ++frame) board->UpdateProjectionsOnly();
    // One message for the build, the turn and ten more projections together: the failed lookup has
    // to be remembered by the gem.
    EXPECT_EQ(log.Count(Level::Error, "No file textures/gem50/blue.png"), 1) << log.All();
    EXPECT_EQ(blue->GetSprite(), nullptr);
}

TEST_F(BoxControllerTest, ResetKeepsOrDropsTheRotation) {
    eng::Held<BoxController> board = SmallBoard();
    board->RotateBoxField(3);
    const std::vector<eng::Vec2> turned = AllCorners(*board.get());
    // The reset makes new boxes, so only positions can be compared here; pointers taken from the
    // board before it would be stale.
    board->ResetWithSameRotation(true);
    EXPECT_EQ(board->GetRotateIndex(), 3);
    std::vector<eng::Vec2> again = AllCorners(*board.get());
    ASSERT_EQ(again.size(), turned.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_NEAR(again[i].x, turned[i].x, 1e-3) << i;
        EXPECT_NEAR(again[i].y, turned[i].y, 1e-3) << i;
    }
    board->ResetWithSameRotation(false);
    EXPECT_EQ(board->GetRotateIndex(), 0);
    // The temporary board lives until the end of the whole expression, long enough for AllCorners
    // to copy its points. At index 0 the rebuilt board must match a new one exactly.
    EXPECT_EQ(AllCorners(*board.get()), AllCorners(*SmallBoard().get()));
}

TEST_F(BoxControllerTest, InitBuildsAnEmptyDefaultBoardInTheMiddleOfTheWindow) {
    eng::Held<BoxController> board(BoxController::Create(nullptr, false));
    // No level was set, so Init supplies one itself. The checks below pin that default: 5 layers,
    // side 10, and the target grid as the one being worked on.
    board->Init();
    const auto& level = board->GetLevelInfo();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->maxLayerCount, 5);
    EXPECT_EQ(level->sideSize, 10);
    // The pointer is compared, not the contents: the working grid has to be the level's own target
    // grid, so that edits to either are the same edit.
    EXPECT_EQ(level->GetWorkingGrid(), &level->targetGrid);
    EXPECT_EQ(level->targetGrid.LayerCount(), 5);
    EXPECT_EQ(board->GetBoardSize(), 640.0f);
    // The window is 1136 by 640, so its middle is (568, 320). With 640 as the board size, the
    // origin's y is 320 + 326.4 = 646.4.
    EXPECT_EQ(board->GetProjectionOrigin(), eng::Vec2(568.0f, static_cast<float>(320.0f + 640.0 * 0.51)));
    EXPECT_TRUE(board->GetAllGems().empty());
    EXPECT_NE(board->GetFloorTile({9, 9}), nullptr);
    // Cells run from 0 to side - 1. A cell beyond that yields null instead of reading past the
    // tiles.
    EXPECT_EQ(board->GetFloorTile({10, 0}), nullptr);
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    ASSERT_NE(board->GetSpriteField(), nullptr);
    EXPECT_NE(board->GetSpriteField()->GetTexture()->Path().find("textures/field/10x10.png"),
              std::string::npos);
}

// The board image's box, worked out from the tiles' bottom faces and the margins.
struct ImageBox {
    // The order is both x limits, then both y limits, unlike the margins below, which come as
    // below, above, left, right. The return statement of ExpectedImageBox has to bring them into
    // this order.
    float xMin, xMax, yMin, yMax;
};
ImageBox ExpectedImageBox(const BoxController& board, int side, double below, double above, double left,
                          double right) {
    // The limits start inverted, so the first corner read replaces all four.
    ImageBox box{1e9f, -1e9f, 1e9f, -1e9f};
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            for (int i = 0; i < 4; ++i) {
                const eng::Vec2 p = board.GetFloorTile({x, y})->GetBottomFace()[i];
                box.xMin = std::min(box.xMin, p.x);
                box.xMax = std::max(box.xMax, p.x);
                box.yMin = std::min(box.yMin, p.y);
                box.yMax = std::max(box.yMax, p.y);
            }
    // Margins are given in cells and scale with the board. For side 4 at size 200 the tiles are
    // 155.08 high and the margins add (0.27 + 0.14) · 39.0625 = 16.02, so the image should be
    // 171.09 high.
    const double c = board.GetCellSize();
    return {float(box.xMin - left * c), float(box.xMax + right * c), float(box.yMin - below * c),
            float(box.yMax + above * c)};
}

TEST_F(BoxControllerTest, BoardImageSitsUnderTheTilesWithTheMarginsOfItsSide) {
    // Margins differ from side to side, so each side from 4 to 10 has its own row. The sizes
    // alternate between 200, where the file name ends in _200, and 480, where it does not; each
    // kind has its own pixel height.
    struct Case {
        int side;
        float size;
        double below, above, left, right;
        const char* image;
        int imageHeight;
    } cases[] = {
        {4, 200.0f, 0.27, 0.14, 0.32, 0.35, "textures/field/4x4_200.png",
         testsupport::kSmallBoardImageHeight},
        {5, 480.0f, 0.32, 0.13, 0.30, 0.35, "textures/field/5x5.png", testsupport::kBoardImageHeight},
        {6, 200.0f, 0.38, 0.17, 0.32, 0.37, "textures/field/6x6_200.png",
         testsupport::kSmallBoardImageHeight},
        {7, 480.0f, 0.44, 0.20, 0.66, 0.70, "textures/field/7x7.png", testsupport::kBoardImageHeight},
        {8, 200.0f, 0.50, 0.23, 0.65, 0.71, "textures/field/8x8_200.png",
         testsupport::kSmallBoardImageHeight},
        {9, 480.0f, 0.57, 0.25, 0.65, 0.71, "textures/field/9x9.png", testsupport::kBoardImageHeight},
        {10, 480.0f, 0.64, 0.27, 0.65, 0.71, "textures/field/10x10.png", testsupport::kBoardImageHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        eng::Held<BoxController> board =
            MakeBoard(MakeLevel(3, c.side, {{1, 1, {2}}}, {}), {500, 320}, c.size);
        eng::Sprite* image = board->GetSpriteField();
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->GetTexture()->Path().find(c.image), std::string::npos)
            << image->GetTexture()->Path();
        // The expected box is taken from the floor tiles of this very board, so the test checks
        // the image against what is on the screen and not against a second projection.
        const ImageBox box = ExpectedImageBox(*board.get(), c.side, c.below, c.above, c.left, c.right);
        const float height = box.yMax - box.yMin;
        EXPECT_NEAR(image->Position().x, (box.xMin + box.xMax) * 0.5f, 1e-3);
        EXPECT_NEAR(image->Position().y, (box.yMin + box.yMax) * 0.5f, 1e-3);
        // Both scales come from the height, which keeps the picture's proportions; its width is
        // not fitted to the box.
        EXPECT_FLOAT_EQ(image->ScaleX(), height / c.imageHeight);
        EXPECT_FLOAT_EQ(image->ScaleY(), height / c.imageHeight);
        // The gems' orders start at 1, so -1 keeps the image beneath all of them.
        EXPECT_EQ(image->Z(), -1);
        EXPECT_EQ(image->Parent(), board.get());
        // A rebuild replaces the image rather than adding one.
        board->ResetWithSameRotation(true);
        int images = 0;
        // The comparison adds 1 for each child at order -1, so an old image left in the scene
        // would make the sum 2.
        for (eng::Node* child : board->Children()) images += child->Z() == -1;
        EXPECT_EQ(images, 1);
    }
}

TEST_F(BoxControllerTest, SideElevenHasNoBoardImageButAllItsBoxes) {
    eng::Held<BoxController> board =
        MakeBoard(MakeLevel(2, 11, {{10, 10, {1, 2}}, {0, 5, {3}}}, {}), {500, 320}, 480);
    // The images cover sides up to 10. A larger board goes without one, and the last check makes
    // sure that this counts as normal and logs no error.
    EXPECT_EQ(board->GetSpriteField(), nullptr);
    EXPECT_NE(board->GetFloorTile({10, 10}), nullptr);
    EXPECT_EQ(board->GetAllGems().size(), 3u);
    EXPECT_NE(GemAt(*board.get(), 10, 10, 1), nullptr);
    EXPECT_FALSE(log.Has(Level::Error, "")) << log.All();
}

TEST_F(BoxControllerTest, AnEmptyGridShowsOnlyFloorTilesAndEveryTouchHitsOne) {
    // With no gem to cover them, each of the 25 tiles must be found at its own centre. The point
    // (5, 5) lies far from a board of size 300 centred on (500, 320) and must hit nothing.
    eng::Held<BoxController> board = MakeBoard(MakeLevel(3, 5, {}, {}), {500, 320}, 300);
    EXPECT_TRUE(board->GetAllGems().empty());
    EXPECT_NE(board->GetSpriteField(), nullptr);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            BoxIsometric* tile = board->GetFloorTile({x, y});
            EXPECT_EQ(board->GetBoxByTouchPointThroughProjection(gameplaytest::TopCentre(*tile)), tile)
                << x << "," << y;
        }
    EXPECT_EQ(board->GetBoxByTouchPointThroughProjection({5, 5}), nullptr);
}

TEST_F(BoxControllerTest, ValuesThatAreNoGemColourShowNothingAndAreReportedOncePerBuild) {
    // 9 and -2 reach the board through a grid the loader never checked.
    auto level = MakeLevel(3, 4, {{0, 0, {1, 9, 2}}, {1, 1, {-2}}, {2, 2, {8}}, {3, 3, {7}}}, {});
    eng::Held<BoxController> board = MakeBoard(level, {500, 320}, 300);
    // Of the seven values 1, 9, 2, -2, 8 and 7 name...
    EXPECT_EQ(board->GetAllGems().size(), 3u);
    EXPECT_NE(GemAt(*board.get(), 0, 0, 0), nullptr);
    EXPECT_EQ(GemAt(*board.get(), 0, 0, 1), nullptr);
    EXPECT_NE(GemAt(*board.get(), 0, 0, 2), nullptr);
    EXPECT_EQ(GemAt(*board.get(), 1, 1, 0), nullptr);
    EXPECT_EQ(log.Count(Level::Error, "which is no gem colour"), 1) << log.All();
    EXPECT_FALSE(log.Has(Level::Error, "has no gem image")) << "no image is asked for";
    board->RotateBoxField(1);
    EXPECT_EQ(log.Count(Level::Error, "which is no gem colour"), 1);
    board->ResetWithSameRotation(true);
    // A build reads the whole grid again and may report again; the turn before it only projects
    // existing boxes and must stay silent.
    EXPECT_EQ(log.Count(Level::Error, "which is no gem colour"), 2);
    // The grid keeps the values; the rules still see a gem there.
    EXPECT_EQ(level->startGrid.Get(1, 0, 0), 9);
    // This query reads the grid, not the boxes, so it answers true for cell (1, 1) although no box
    // was made for the -2.
    EXPECT_TRUE(board->IsExistsBoxWithGridPosition({1, 1}, 0));
}

TEST_F(BoxControllerTest, ABoardWithoutLevelStaysEmpty) {
    eng::Held<BoxController> board(BoxController::Create(nullptr, false));
    // Reset reports the missing level and builds nothing. Every call after it must cope with a
    // board that has no tiles, no gems and no grid.
    board->Reset();
    EXPECT_TRUE(log.Has(Level::Error, "no level")) << log.All();
    EXPECT_TRUE(board->GetAllGems().empty());
    EXPECT_EQ(board->GetFloorTile({0, 0}), nullptr);
    EXPECT_EQ(board->GetBoxByTouchPointThroughProjection({100, 100}), nullptr);
    board->OnTouchBegin({100, 100});
    board->RotateBoxField(1);
    EXPECT_FALSE(board->IsWinSituation());
    EXPECT_FALSE(board->IsExistsBoxWithGridPosition({0, 0}, 0));

    // A level that selects no working grid is no better.
    auto level = MakeLevel(2, 4, {{0, 0, {1}}}, {}, LevelInfo::WorkingGrid::None);
    board->SetLevelInfo(level);
    // Clearing the log leaves only what the next reset reports.
    log.Clear();
    board->Reset();
    EXPECT_TRUE(log.Has(Level::Error, "no working grid")) << log.All();
    EXPECT_TRUE(board->GetAllGems().empty());
}

TEST_F(BoxControllerTest, PickingTakesTheFrontGemOfALayer) {
    // Two neighbours on layer 0 and a point that both cover, in every rotation.
    eng::Held<BoxController> board =
        MakeBoard(MakeLevel(2, 4, {{1, 1, {1}}, {2, 1, {2}}}, {}), {400, 300}, 300);
    // The turn comes at the end of the body, so the passes see indices 0, 1, 2 and 3. Which gem is
    // in front changes with the index and is worked out anew each time.
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        BoxIsometric* a = GemAt(*board.get(), 1, 1, 0);
        BoxIsometric* b = GemAt(*board.get(), 2, 1, 0);
        // IsBehind reads the other way round from its name: a->IsBehind(b) is true when b is
        // behind a, so a is the front one in that case.
        BoxIsometric* front = a->IsBehind(*b) ? a : b;
        int shared = 0;
        const eng::Rect& bounds = a->GetScreenBounds();
        // A raster of 31 by 31 points over a's bounds. Only points inside both gems say anything
        // about the choice between them, so the others are skipped.
        for (int i = 0; i <= 30; ++i)
            for (int j = 0; j <= 30; ++j) {
                const eng::Vec2 p(bounds.MinX() + bounds.size.width * i / 30,
                                  bounds.MinY() + bounds.size.height * j / 30);
                if (!a->IsContainsPointByProjection(p) || !b->IsContainsPointByProjection(p)) continue;
                ++shared;
                EXPECT_EQ(board->GetBoxByTouchPointThroughProjection(p), front);
            }
        // Without this check the test would pass even if no raster point fell on both gems.
        EXPECT_GT(shared, 0);
        board->RotateBoxField(1);
    }
}

TEST_F(BoxControllerTest, ACellOutsideTheBoardHasNoRectangle) {
    eng::Held<BoxController> board = SmallBoard();
    // An invalid cell gives an empty rectangle and one error per call. One coordinate past the end
    // and one below zero cover both limits.
    EXPECT_EQ(board->GetRectByGridPosition({4, 0}), eng::Rect());
    EXPECT_EQ(board->GetRectByGridPosition({0, -1}), eng::Rect());
    EXPECT_EQ(log.Count(Level::Error, "outside the board"), 2) << log.All();
}

TEST_F(BoxControllerTest, ResetResizesTheWorkingGridToTheLevel) {
    auto level = MakeLevel(2, 3, {{0, 0, {1, 2}}, {2, 2, {3}}}, {});
    // The level now asks for 3 layers and side 5 while its grids were made with 2 and 3. The build
    // must enlarge the working grid and keep the gems in their cells.
    level->maxLayerCount = 3;
    level->sideSize = 5;
    eng::Held<BoxController> board = MakeBoard(level, {500, 320}, 300);
    EXPECT_EQ(level->startGrid.LayerCount(), 3);
    EXPECT_EQ(level->startGrid.Side(), 5);
    // Get takes the layer first, then x and y: this is the second gem of the column at (0, 0).
    EXPECT_EQ(level->startGrid.Get(1, 0, 0), 2);
    EXPECT_EQ(board->GetAllGems().size(), 3u);
    EXPECT_EQ(board->GetLayerListCount(), 3);
    EXPECT_EQ(level->targetGrid.LayerCount(), 2) << "the other grid keeps its size";
}

TEST_F(BoxControllerTest, RemovingTheBoxesTakesTheirSpritesOutOfTheScene) {
    eng::Held<BoxController> board = SmallBoard();
    // Floor tiles have no sprites, so they add nothing to the children.
    ASSERT_EQ(board->Children().size(), 1u + 7u);  // the image and seven gems
    board->RemoveBoxes();
    // The board image is not a box and stays; tiles, gems and layer lists go.
    EXPECT_EQ(board->Children().size(), 1u);
    EXPECT_TRUE(board->GetAllGems().empty());
    EXPECT_EQ(board->GetLayerListCount(), 0);
    EXPECT_EQ(board->GetFloorTile({0, 0}), nullptr);
}

TEST_F(BoxControllerTest, GrayBoardsShowGrayGems) {
    // The last argument asks for gray gems; every gem of the build must then take its picture from
    // the gray folder.
    eng::Held<BoxController> board = MakeBoard(MakeLevel(2, 4, SmallBoardGems(), {}), {400, 300}, 200, true);
    for (BoxIsometric* gem : board->GetAllGems())
        EXPECT_NE(gem->GetSprite()->GetTexture()->Path().find("/gray/"), std::string::npos);
}

// --- updating one column ---

struct ColumnEdit {
    // The name becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    std::vector<int> after;  // the column of cell (1, 2), bottom up
};
// GoogleTest finds this function through the type's namespace and prints the name in reports
// instead of the raw bytes of the struct.
void PrintTo(const ColumnEdit& edit, std::ostream* out) {
    *out << edit.name;
}

class BoxControllerColumnTest : public GameplayTest, public ::testing::WithParamInterface<ColumnEdit> {
protected:
    // Side 6, 5 layers, turned once, with a column of three at (1, 2) among others.
    static MemoryManagement::shared_ptr<LevelInfo> Level() {
        // The columns at (2, 2) and (1, 3) are direct neighbours of the edited one and overlap it
        // on the screen, so a wrong drawing order would show; (0, 0) and (5, 5) lie further off.
        return MakeLevel(
            5, 6, {{0, 0, {1, 2}}, {1, 2, {4, 5, 6}}, {2, 2, {7}}, {1, 3, {3, 3, 3, 3}}, {5, 5, {2}}}, {});
    }
    static eng::Held<BoxController> Board(const MemoryManagement::shared_ptr<LevelInfo>& level) {
        eng::Held<BoxController> board = MakeBoard(level, {500, 320}, 420);
        // Turning first makes sure that new gems are projected with the current index and not as
        // on an unturned board.
        board->RotateBoxField(1);
        return board;
    }
};

// The board after the update shows what a board built afresh from the same grid shows:
// the same gems in the same places, projected and drawn the same way.
void ExpectSameAsARebuild(const BoxController& board, const LevelInfo& level, eng::Vec2 centre = {500, 320}) {
    // The new board gets a copy of the level, with the same centre and size, because the faces
    // below are compared without tolerance. Callers whose board is not centred on (500, 320) must
    // pass their own centre.
    eng::Held<BoxController> fresh =
        MakeBoard(MemoryManagement::make_shared<LevelInfo>(level), centre, board.GetBoardSize());
    fresh->RotateBoxField(board.GetRotateIndex());
    // Equal counts, together with finding every expected gem below, rule out surplus gems on the
    // updated board.
    ASSERT_EQ(board.GetAllGems().size(), fresh->GetAllGems().size());
    EXPECT_EQ(board.Children().size(), fresh->Children().size())
        << "a gem's sprite was left behind or is missing";
    for (BoxIsometric* expected : fresh->GetAllGems()) {
        const IntPoint cell = expected->GetGridPosition();
        BoxIsometric* gem = GemAt(board, cell.x, cell.y, expected->GetZLayer());
        ASSERT_NE(gem, nullptr) << cell.x << "," << cell.y << " layer " << expected->GetZLayer();
        EXPECT_EQ(gem->GetColorIndex(), expected->GetColorIndex());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(gem->GetTopFace()[i], expected->GetTopFace()[i]);
        ASSERT_NE(gem->GetSprite(), nullptr);
        EXPECT_EQ(gem->GetSprite()->Position(), expected->GetSprite()->Position());
        EXPECT_EQ(gem->GetSprite()->ScaleX(), expected->GetSprite()->ScaleX());
    }
    // Orders are not compared gem by gem: gems that do not overlap may be numbered either way, so
    // only consistency is required.
    gameplaytest::ExpectConsistentDrawingOrder(board);
}

TEST_P(BoxControllerColumnTest, ShowsTheColumnAsARebuildWouldAndLeavesEveryOtherGemAlone) {
    auto level = Level();
    eng::Held<BoxController> board = Board(level);
    // The pointers are collected before the update, since being the same object afterwards is the
    // proof that a gem was not rebuilt.
    std::vector<BoxIsometric*> others;
    for (BoxIsometric* gem : board->GetAllGems())
        if (gem->GetGridPosition() != IntPoint(1, 2)) others.push_back(gem);
    // The gems of the column whose colour stays.
    const std::vector<int> before = {4, 5, 6, 0, 0};
    std::vector<BoxIsometric*> kept;
    const std::vector<int>& after = GetParam().after;
    for (int layer = 0; layer < 5; ++layer) {
        const int value = layer < static_cast<int>(after.size()) ? after[static_cast<size_t>(layer)] : 0;
        // The grid is edited directly and the board learns of it only through UpdateColumn. Layers
        // beyond the new list are set to 0, so {4} clears layers 1 to 4.
        level->startGrid.Set(layer, 1, 2, value);
        // For {4, 1, 6} against {4, 5, 6} the gems on layers 0 and 2 are kept and layer 1 is
        // replaced. Layers empty both before and after are left out, as they have no gem to look
        // up.
        if (value != 0 && value == before[static_cast<size_t>(layer)])
            kept.push_back(GemAt(*board.get(), 1, 2, layer));
    }

    board->UpdateColumn({1, 2});
    ExpectSameAsARebuild(*board.get(), *level);
    for (BoxIsometric* gem : others)
        EXPECT_NE(std::find(board->GetAllGems().begin(), board->GetAllGems().end(), gem),
                  board->GetAllGems().end())
            << "the gem of (" << gem->GetGridPosition().x << ", " << gem->GetGridPosition().y
            << ") was rebuilt";
    for (BoxIsometric* gem : kept)
        EXPECT_NE(std::find(board->GetAllGems().begin(), board->GetAllGems().end(), gem),
                  board->GetAllGems().end())
            << "a gem of the column that kept its colour was rebuilt";
}

// The cases cover no change, one new colour, growth to the full 5 layers, shrinking, an empty
// column and a complete exchange.
INSTANTIATE_TEST_SUITE_P(Edits, BoxControllerColumnTest,
                         ::testing::Values(ColumnEdit{"Unchanged", {4, 5, 6}},
                                           ColumnEdit{"OneGemRecoloured", {4, 1, 6}},
                                           ColumnEdit{"Raised", {4, 5, 6, 7, 7}}, ColumnEdit{"Lowered", {4}},
                                           ColumnEdit{"Emptied", {}}, ColumnEdit{"AllRecoloured", {2, 2, 2}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BoxControllerTest, UpdatingAColumnFillsAnEmptyCellOnAFullBoard) {
    // Every cell full but (4, 4): the new gems must find their place among all the others.
    std::vector<Column> columns;
    // The formulas stay within the valid colours 1 to 7: cell (5, 5) gets 1 + 10 % 7 = 4 and 1 +
    // 15 % 7 = 2. That makes 35 columns of 3, or 105 gems, around the hole.
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            if (x != 4 || y != 4) columns.push_back({x, y, {1 + (x + y) % 7, 1 + (x + 2 * y) % 7, 3}});
    auto level = MakeLevel(3, 6, columns, {});
    eng::Held<BoxController> board = MakeBoard(level, {500, 320}, 420);
    board->RotateBoxField(3);
    // The hole receives colours 5, 6 and 7 from the bottom up.
    for (int layer = 0; layer < 3; ++layer) level->startGrid.Set(layer, 4, 4, 5 + layer);
    board->UpdateColumn({4, 4});
    ExpectSameAsARebuild(*board.get(), *level);
}

TEST_F(BoxControllerTest, UpdatingAColumnClearsASelectionOnlyWhenTheSelectedGemGoes) {
    auto level = MakeLevel(4, 4, SmallBoardGems(), {});
    eng::Held<BoxController> board = MakeBoard(level, {400, 300}, 200);
    BoxIsometric* top = GemAt(*board.get(), 3, 3, 0);
    board->SetNewSelectedBox(top);
    // Layer 1 of cell (0, 0) changes from colour 2 to 5.
    level->startGrid.Set(1, 0, 0, 5);  // another column
    board->UpdateColumn({0, 0});
    EXPECT_EQ(board->GetSelectedBox(), top);
    // Recolouring the selected gem from 7 to 6 replaces its box. The selection has to be dropped,
    // or it would point to a box that is gone; from here on the test no longer dereferences top.
    level->startGrid.Set(0, 3, 3, 6);
    board->UpdateColumn({3, 3});
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    EXPECT_EQ(GemAt(*board.get(), 3, 3, 0)->GetColorIndex(), 6);
}

// On a board in motion the edit acts on the board as it is: a turn under way ends first,
// and the drawing order after the edit is the depth sort's.
TEST_F(BoxControllerTest, UpdatingAColumnOfABoardInMotionEndsItsTurnFirst) {
    auto level = MakeLevel(4, 4, SmallBoardGems(), {});
    eng::Held<BoxController> board = MakeBoard(level, {400, 300}, 200);
    board->SetMotionEnabled(true);
    board->Update(1.0f / 60.0f);  // the motion sees the board as it stands
    board->RotateBoxField(1);
    // Ten frames make a sixth of a second. The assertion after the loop confirms that the turn is
    // still running, otherwise the edit would meet a board at rest.
    for (int frame = 0; frame < 10; ++frame) board->Update(1.0f / 60.0f);  // past half the turn
    ASSERT_TRUE(board->GetMotion().IsTurning());
    // Layer 3 is the free place on top of the column 4, 5, 6.
    level->startGrid.Set(3, 1, 2, 7);
    board->UpdateColumn({1, 2});
    EXPECT_FALSE(board->GetMotion().IsTurning());
    ExpectSameAsARebuild(*board.get(), *level, {400, 300});
}

TEST_F(BoxControllerTest, UpdatingAColumnOfAResizedGridRebuildsTheWholeBoard) {
    auto level = MakeLevel(4, 4, SmallBoardGems(), {});
    eng::Held<BoxController> board = MakeBoard(level, {400, 300}, 200);
    board->RotateBoxField(2);
    // The level's layer count changes together with the grid. Were it left at 4, a rebuild would
    // resize the grid back to 4 layers.
    level->maxLayerCount = 2;
    level->startGrid.Init(2, 4);
    // The boxes were built for 4 layers, so a change of one column cannot match the new grid. The
    // board is rebuilt whole, and its index 2 has to survive that.
    board->UpdateColumn({1, 2});
    EXPECT_EQ(board->GetLayerListCount(), 2);
    EXPECT_EQ(board->GetRotateIndex(), 2);
    ExpectSameAsARebuild(*board.get(), *level, {400, 300});
}

}  // namespace
