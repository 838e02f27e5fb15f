/*
 * Builds and runs the board the player sees: a floor of tiles, the gems standing on it in layers,
 * and the board image behind them. The boxes mirror the level's working grid, so a move changes
 * both the gem objects and the grid, and sorting then renumbers the sprites. Taps, drags and undo
 * finish any running motion, find a box, ask the play session what is allowed and carry out its
 * answer. A level and a centre point must be set before the board is rebuilt, and a rebuild frees
 * every box, so box pointers don't outlive it.
 */
#include "ZorbelGame/Gameplay/BoxController.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "Utility/SoundManager.h"
#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoxSorter.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "eng/trace.h"
#include "puzzle/LevelCheck.h"

namespace {

// A board of side S is S · 1.28 cells across its board size; a layer is 0.22 of a
// cell high and a tile 0.97 of a cell wide, which leaves a gap of 0.03 between tiles.
constexpr double kCellsPerSide = 1.28;
constexpr double kLayerHeightPerCell = 0.22;
constexpr double kTileSidePerCell = 0.97;
// The projection origin lies this share of the board size below the board's centre.
constexpr double kOriginBelowCentre = 0.51;

// The smallest positive float: where the search for the largest tile edge starts.
constexpr float kSmallestPositive = 1.1754944e-38f;

// Gem values that have an image.
constexpr int kFirstColour = 1;
// A non-zero value outside 1 to 7 gets no gem when the board is built or a column is refreshed,
// but the grid keeps the value as it is.
constexpr int kLastColour = 7;

// The board image reaches beyond the tiles by these multiples of the cell size, for
// board sides 4 to 10: below, above, left, right.
struct BoardMargins {
    double below, above, left, right;
};
constexpr BoardMargins kBoardMargins[] = {
    {0.27, 0.14, 0.32, 0.35},  // 4
    {0.32, 0.13, 0.30, 0.35},  // 5
    {0.38, 0.17, 0.32, 0.37},  // 6
    {0.44, 0.20, 0.66, 0.70},  // 7
    {0.50, 0.23, 0.65, 0.71},  // 8
    {0.57, 0.25, 0.65, 0.71},  // 9
    {0.64, 0.27, 0.65, 0.71},  // 10
};
static_assert(std::size(kBoardMargins) == kLargestBoardSide - kSmallestBoardSide + 1,
              "one row of margins for each side the game draws");

// Gems are numbered from 1 upwards after sorting, so at -1 the board image stays beneath all of
// them.
constexpr int kBoardImageZ = -1;

// The smallest rectangle that holds every rectangle added; all zero before the first.
struct Extent {
    // Without this flag the zero start values would count as a point of the extent: rectangles
    // reaching from 200 to 900 would give a minimum of 0 instead of 200.
    bool first = true;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    void Add(const eng::Rect& r) {
        if (first) {
            minX = r.MinX(), minY = r.MinY(), maxX = r.MaxX(), maxY = r.MaxY();
            first = false;
        }
        minX = std::min(minX, r.MinX()), minY = std::min(minY, r.MinY());
        maxX = std::max(maxX, r.MaxX()), maxY = std::max(maxY, r.MaxY());
    }
};

GridCell CellOf(const BoxIsometric& box) {
    return {box.GetGridPosition().x, box.GetGridPosition().y, box.GetZLayer()};
}

void EmitCell(const char* type, const BoxIsometric& box) {
    eng::Trace::Emit(
        type, {{"x", box.GetGridPosition().x}, {"y", box.GetGridPosition().y}, {"layer", box.GetZLayer()}});
}

void EmitDenied(const char* reason, const BoxIsometric& box) {
    eng::Trace::Emit("denied", {{"reason", reason},
                                {"x", box.GetGridPosition().x},
                                {"y", box.GetGridPosition().y},
                                {"layer", box.GetZLayer()}});
}

}  // namespace

// The new board has no level, tiles or gems yet. Either Init, or SetCenterPoint and SetLevelInfo
// followed by Reset, has to run before there is anything to show.
BoxController* BoxController::Create(GLPrimitiveDraw* drawer, bool isGray) {
    auto* board = new BoxController(drawer, isGray);
    board->ReleaseAtFrameEnd();
    return board;
}

BoxController::BoxController(GLPrimitiveDraw* drawer, bool gray) : polygonDrawer(drawer), isGray(gray) {}

// The board owns its gems and tiles through raw pointers, so they have to be deleted here.
BoxController::~BoxController() {
    RemoveBoxes();
    if (boardSprite) boardSprite->RemoveFromParent(true);
}

// --- building -----------------------------------------------------------------------

void BoxController::Init() {
    // Prepares an empty default board that fills the window's height. Reset comes last because it
    // needs both the board size and the level set before it.
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    SetCenterPoint({window.width / 2, window.height / 2}, window.height);
    auto level = MemoryManagement::make_shared<LevelInfo>();
    level->maxLayerCount = kDefaultLayerCount;
    level->sideSize = kDefaultSideSize;
    level->targetGrid.Init(kDefaultLayerCount, kDefaultSideSize);
    level->workingGrid = LevelInfo::WorkingGrid::Target;
    levelInfo = level;
    Reset();
}

// Turns a point measured from the bottom of the window into a projection origin measured from the
// top. In a window 1000 high, a centre at 500 with size 1000 gives 500 + 510 = 1010, just below
// the lower edge. Nothing is laid out again here; the cell size follows at the next Reset, which
// is why Relayout does both.
void BoxController::SetCenterPoint(eng::Vec2 point, float size) {
    const float h = InputHelper::GetUnscaledWindowSize().height;
    projectionOrigin = {point.x, static_cast<float>((h - point.y) + size * kOriginBelowCentre)};
    boardSize = size;
}

// Only the record and the session change; the boxes still belong to the earlier level until Reset
// runs.
void BoxController::SetLevelInfo(const MemoryManagement::shared_ptr<LevelInfo>& level) {
    levelInfo = level;
    // The old level's grid may go with the old record: no game goes on on it.
    session.Begin(nullptr, 0);
}

// The pointer is null without a level, and it is only good while the current level record is in
// place, so callers fetch it again instead of storing it.
LevelArray3D* BoxController::WorkingGrid() const {
    return levelInfo ? levelInfo->GetWorkingGrid() : nullptr;
}

// A negative limit counts as 0, because the value becomes a vector size and would turn into a huge
// number when cast to size_t. SideSize clamps for the same reason.
int BoxController::LayerLimit() const {
    return levelInfo ? std::max(0, levelInfo->maxLayerCount) : 0;
}

int BoxController::SideSize() const {
    return levelInfo ? std::max(0, levelInfo->sideSize) : 0;
}

// Rule questions go through this method and not straight to the member, because the level may have
// switched its working grid or layer limit since the last call. When either differs, a new game
// begins on the current grid and the earlier moves can no longer be undone.
PlaySession& BoxController::Session() {
    LevelArray3D* grid = WorkingGrid();
    if (session.Grid() != grid || session.LayerLimit() != LayerLimit()) session.Begin(grid, LayerLimit());
    return session;
}

// A snapshot for one call into the motion code. It carries raw pointers to the gem list and the
// selected gem and copies of the current sizes, so it is built afresh for each call and must not
// be kept across a rebuild. The origin is flipped back here to count from the bottom of the
// window.
BoardMotion::Board BoxController::MotionBoard() {
    BoardMotion::Board board;
    board.node = this;
    board.gems = &allGems;
    board.selected = selectedBox;
    board.cellSize = cellSize;
    board.layerHeight = layerHeight;
    board.side = levelInfo ? levelInfo->sideSize : 1;
    board.originOnScreen = {projectionOrigin.x,
                            InputHelper::GetUnscaledWindowSize().height - projectionOrigin.y};
    return board;
}

// Rebuilds everything from the working grid and drops the selection and the move history. The
// tiles are laid out from the unturned position while rotateIndex is left alone, so a caller that
// wants the two to agree goes through ResetWithSameRotation.
void BoxController::Reset() {
    RemoveBoxes();
    LevelArray3D* grid = WorkingGrid();
    // A new game: no moves made yet.
    session.Begin(grid, LayerLimit());
    if (!grid) {
        MY_LOG_ERROR(
            "BoxController::Reset: the board has no level or the level no working grid; the board "
            "stays empty");
        if (boardSprite) boardSprite->RemoveFromParent(true);
        boardSprite = eng::Held<eng::Sprite>();
        return;
    }
    const int side = SideSize();
    const int layers = LayerLimit();
    const float h = InputHelper::GetUnscaledWindowSize().height;

    // A side of 0 would divide by zero, so it gives cells of size 0. With side 8 and board size
    // 1024 a cell is 1024 / (8 · 1.28) = 100, a layer is 22 high and a tile 97 wide.
    cellSize = side > 0 ? static_cast<float>(boardSize / (side * kCellsPerSide)) : 0.0f;
    layerHeight = static_cast<float>(cellSize * kLayerHeightPerCell);
    const float tileSide = static_cast<float>(cellSize * kTileSidePerCell);

    // The outer index is x and the inner one y. GetFloorTile depends on this, and turning the
    // board never reorders the lists: a tile keeps its grid cell and only its rectangle moves.
    floorTiles.assign(static_cast<size_t>(side),
                      std::vector<BoxIsometric*>(static_cast<size_t>(side), nullptr));
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            auto* tile = new BoxIsometric(this, {x, y}, kFloorLayer, 0.0f, 0, isGray);
            floorTiles[static_cast<size_t>(x)][static_cast<size_t>(y)] = tile;
            // This first projection uses a zero origin and serves to give the tile its unturned
            // rectangle; TurnTiles projects it again with the real origin below.
            tile->UpdateProjection(h, {0.0f, 0.0f},
                                   eng::Rect(static_cast<float>(x) * cellSize,
                                             static_cast<float>(y) * cellSize, tileSide, tileSide));
        }
    }

    // From here on the grid has exactly `layers` layers of side by side values.
    grid->Init(layers, side);
    int withoutImage = 0;
    for (int layer = 0; layer < layers; ++layer) {
        for (int x = 0; x < side; ++x) {
            for (int y = 0; y < side; ++y) {
                const int value = grid->Get(layer, x, y);
                if (value == 0) continue;
                if (value < kFirstColour || value > kLastColour) {
                    // One line per build, naming the first such cell.
                    if (withoutImage++ == 0) {
                        MY_LOG_ERROR(
                            "BoxController::Reset: cell (%d, %d) of layer %d holds %d, which is no gem "
                            "colour (1 to 7); such cells show no gem",
                            x, y, layer, value);
                    }
                    continue;
                }
                // The gem has no place on the screen yet. It gets its rectangle from the tile of
                // its cell when TurnTiles projects the board.
                allGems.push_back(new BoxIsometric(this, {x, y}, layer, layerHeight, value, isGray));
            }
        }
    }

    // There is one list for each layer, even an empty one, because the number of lists serves as
    // the layer count in later range checks. The lists must be filled before the turn below, which
    // projects and sorts the gems through them.
    layerBoxes.assign(static_cast<size_t>(layers), {});
    for (BoxIsometric* gem : allGems) layerBoxes[static_cast<size_t>(gem->GetZLayer())].push_back(gem);

    // Four quarter turns leave the rotation index as it is and lay the tiles out in
    // their final rectangles; they also project and sort everything.
    TurnTiles(4);
    // The image is fitted around the projected floor, so it can only be made once the tiles have
    // been projected.
    CreateBoardImage();
}

// Reset starts from the unturned layout, so the index goes to 0 first and the turns are then
// repeated. With an index of 3 the board is rebuilt at 0 and three turns bring it back to 3;
// without keepRotation it stays at 0.
void BoxController::ResetWithSameRotation(bool keepRotation) {
    const int turns = rotateIndex;
    rotateIndex = 0;
    Reset();
    // The rebuilt board shows its side at once: there is no turn to see.
    if (keepRotation) TurnTiles(turns);
}

// Fits the board to a new place and size without ending the game. The rebuild deletes every gem,
// so the selection is remembered as a cell and looked up again among the new gems.
void BoxController::Relayout(eng::Vec2 point, float size) {
    if (motionEnabled) motion.FinishFlightsAndTurn(MotionBoard());
    std::optional<GridCell> selected;
    if (selectedBox) {
        const IntPoint cell = selectedBox->GetGridPosition();
        selected = GridCell{cell.x, cell.y, selectedBox->GetZLayer()};
    }
    // The rebuild starts a new game on the same grid; this one goes on instead.
    const PlaySession game = session;
    SetCenterPoint(point, size);
    ResetWithSameRotation(true);
    // The saved session still names the same grid and layer limit, so Session() accepts it and the
    // move history survives.
    session = game;
    if (selected) {
        selectedBox = GetGemAt(*selected);
        // The gem is marked directly and not through SetNewSelectedBox, which would play the
        // selection sound on every change of layout.
        if (selectedBox) selectedBox->SetIsSelected(true);
    }
}

// The selection and the motion state are dropped before the boxes are freed, so that neither is
// left pointing at a deleted box. layerBoxes holds the same pointers as allGems and is therefore
// only cleared, not deleted from.
void BoxController::RemoveBoxes() {
    selectedBox = nullptr;
    motion.Forget();
    for (BoxIsometric* gem : allGems) delete gem;
    allGems.clear();
    for (auto& column : floorTiles)
        for (BoxIsometric* tile : column) delete tile;
    floorTiles.clear();
    layerBoxes.clear();
}

// Finds gems only, never floor tiles, and returns null for an empty cell or a layer outside the
// board.
BoxIsometric* BoxController::GetGemAt(const GridCell& cell) const {
    if (cell.layer < 0 || cell.layer >= static_cast<int>(layerBoxes.size())) return nullptr;
    for (BoxIsometric* gem : layerBoxes[static_cast<size_t>(cell.layer)])
        if (gem->GetGridPosition() == IntPoint(cell.x, cell.y)) return gem;
    return nullptr;
}

// Measures the four projected corners of each tile's bottom face. A board without tiles gives a
// rectangle of zeros.
eng::Rect BoxController::GetFloorOnScreen() const {
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;
    bool first = true;
    for (const auto& column : floorTiles) {
        for (const BoxIsometric* tile : column) {
            for (int i = 0; i < 4; ++i) {
                const eng::Vec2 p = tile->GetBottomFace()[i];
                if (first) {
                    xMin = xMax = p.x;
                    yMin = yMax = p.y;
                    first = false;
                }
                xMin = std::min(xMin, p.x);
                xMax = std::max(xMax, p.x);
                yMin = std::min(yMin, p.y);
                yMax = std::max(yMax, p.y);
            }
        }
    }
    return eng::Rect(xMin, yMin, xMax - xMin, yMax - yMin);
}

void BoxController::CreateBoardImage() {
    const int side = SideSize();
    const eng::Rect floor = GetFloorOnScreen();
    float xMin = floor.MinX(), xMax = floor.MaxX(), yMin = floor.MinY(), yMax = floor.MaxY();
    // With side 8 and a cell size of 100 the floor's rectangle grows by 50 below, 23 above, 65 to
    // the left and 71 to the right. A side without a row in the table keeps the bare floor
    // rectangle.
    if (side >= kSmallestBoardSide && side <= kLargestBoardSide) {
        const BoardMargins& margins = kBoardMargins[side - kSmallestBoardSide];
        yMin = static_cast<float>(yMin - margins.below * cellSize);
        yMax = static_cast<float>(yMax + margins.above * cellSize);
        xMin = static_cast<float>(xMin - margins.left * cellSize);
        xMax = static_cast<float>(xMax + margins.right * cellSize);
    }

    // The old image goes before the new one is looked up, so a side without an image doesn't keep
    // the picture of another board.
    if (boardSprite) boardSprite->RemoveFromParent(true);
    boardSprite = eng::Held<eng::Sprite>();

    const float height = yMax - yMin;
    const std::string path = TextureHelper::Inst()->GetBoardImagePath(side, height);
    if (path.empty()) return;  // no image for this side
    eng::Sprite* sprite =
        SpriteHelper::CreateSpriteWithTextureName(this, kBoardImageZ, path, eng::Vec2(0.5f, 0.5f));
    if (!sprite) return;  // the helper has said which file is missing
    sprite->SetPosition(static_cast<float>((xMin + xMax) * 0.5), static_cast<float>((yMin + yMax) * 0.5));
    // One scale serves both axes and comes from the height alone: an image 1800 high for a space
    // of 900 is drawn at 0.5. Its width follows from the image's own proportions, centred on the
    // floor with its margins.
    sprite->SetScale(height / sprite->ContentSize().height);
    boardSprite = eng::Held<eng::Sprite>(sprite);
}

// --- turning and projecting ---------------------------------------------------------

void BoxController::RotateBoxField(int quarterTurns) {
    // The old index is kept to tell whether the board ends up on another side: a full turn of 4
    // starts no turning motion. The difference passed on may be negative, as one turn from 3 leads
    // to 0 and gives -3, which equals 1 modulo 4.
    const int before = rotateIndex;
    if (motionEnabled) {
        // A turn asked for while one is under way starts from where that one ends, as
        // quick presses of a turn key or button turn the board once each.
        motion.FinishFlightsAndTurn(MotionBoard());
        // The motion code has to hear of the turn while the boxes still have their old projection;
        // TurnTiles overwrites it.
        motion.TurnComing(MotionBoard());
    }
    TurnTiles(quarterTurns);
    if (motionEnabled && rotateIndex != before)
        motion.Turned(MotionBoard(), rotateIndex - before, FloorCentre());
}

// The centre is in the flat plane of the tile rectangles, before projection, and not in screen
// coordinates.
eng::Vec2 BoxController::FloorCentre() const {
    // The mean of the extreme corners of the tile rectangles.
    Extent floor;
    for (const auto& column : floorTiles)
        for (const BoxIsometric* tile : column) floor.Add(tile->GetRect());
    return {(floor.minX + floor.maxX) * 0.5f, (floor.minY + floor.maxY) * 0.5f};
}

// Turns the tiles at once, without motion. Negative counts are wrapped, so -1 and -5 both become
// 3, while a positive count is carried out in full: 4 really makes four passes.
void BoxController::TurnTiles(int quarterTurns) {
    // The smallest number of turns >= 0 that ends in the same place as a negative one.
    if (quarterTurns < 0) quarterTurns = (quarterTurns % 4 + 4) % 4;
    rotateIndex = (rotateIndex + quarterTurns) % 4;

    for (int turn = 0; turn < quarterTurns; ++turn) {
        float maxRight = kSmallestPositive;
        float maxTop = kSmallestPositive;
        for (auto& column : floorTiles) {
            for (BoxIsometric* tile : column) {
                eng::Rect& rect = tile->GetRect();
                // A quarter turn takes (x, y) to (y, -x). Only the origin is turned; the tiles are
                // square, so leaving their size alone shifts them all by the same amount, which
                // the step below takes out again.
                rect.origin = eng::Vec2(rect.origin.y, -rect.origin.x);
                maxRight = std::max(maxRight, rect.MaxX());
                maxTop = std::max(maxTop, rect.MaxY());
            }
        }
        // Moves the floor so that its right and top edges lie at 0. With side 4, cells of 100 and
        // tiles of 97, the first pass turns the origins to x 0..300 and y -300..0, so 397 and 97
        // are subtracted and both run from -397 to -97. Later passes end in that same square, so
        // the board doesn't wander as it turns.
        for (auto& column : floorTiles)
            for (BoxIsometric* tile : column)
                tile->GetRect().origin = tile->GetRect().origin - eng::Vec2(maxRight, maxTop);
    }

    // A turn changes which gems stand in front of others, so all layers are linked and sorted anew
    // after the projection.
    UpdateProjectionsOnly();
    SortByLayers();
}

// Tiles are projected from their own rectangles and gems from the rectangle of the tile in their
// column. That is why turning the tiles is enough to turn the gems too.
void BoxController::UpdateProjectionsOnly() {
    const float h = InputHelper::GetUnscaledWindowSize().height;
    for (auto& column : floorTiles)
        for (BoxIsometric* tile : column) tile->UpdateProjection(h, projectionOrigin, tile->GetRect());
    for (auto& layer : layerBoxes)
        for (BoxIsometric* gem : layer)
            gem->UpdateProjection(h, projectionOrigin, GetRectByGridPosition(gem->GetGridPosition()));
}

eng::Rect BoxController::GetRectByGridPosition(const IntPoint& cell) const {
    const BoxIsometric* tile = GetFloorTile(cell);
    MY_ASSERT(tile != nullptr, "GetRectByGridPosition: the cell lies outside the board");
    return tile ? tile->GetRect() : eng::Rect();
}

// Returns null for any cell outside the board, so callers also use it as the range check for a
// cell.
BoxIsometric* BoxController::GetFloorTile(const IntPoint& cell) const {
    if (cell.x < 0 || cell.y < 0 || cell.x >= static_cast<int>(floorTiles.size())) return nullptr;
    const auto& column = floorTiles[static_cast<size_t>(cell.x)];
    if (cell.y >= static_cast<int>(column.size())) return nullptr;
    return column[static_cast<size_t>(cell.y)];
}

const std::vector<BoxIsometric*>& BoxController::GetLayerBoxes(int layer) const {
    // The result is a reference, so a layer outside the board needs an empty list that outlives
    // the call.
    static const std::vector<BoxIsometric*> kNone;
    if (layer < 0 || layer >= static_cast<int>(layerBoxes.size())) return kNone;
    return layerBoxes[static_cast<size_t>(layer)];
}

// --- depth order --------------------------------------------------------------------

void BoxController::SortByLayers() {
    BoxSorter sorter;
    for (auto& list : layerBoxes) {
        // All links of the layer are cleared before any pair is compared, and each pair is
        // compared once: four gems make six pairs. Gems of different layers need no links, because
        // the numbering below places whole layers one above another.
        for (BoxIsometric* box : list) box->BoxesInFront().clear();
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) BoxSorter::UpdateLinks(list[a], list[b]);
        sorter.VisitAll(list);
        list = sorter.Result();
    }
    UpdateBoxesZPositionAfterSorting();
}

void BoxController::UpdateBoxesZPositionAfterSorting() {
    // The count runs on from layer to layer. With three gems in layer 0 they get 1 to 3 and layer
    // 1 starts at 4, so a higher layer is drawn over a lower one.
    int z = 0;
    for (auto& list : layerBoxes)
        for (BoxIsometric* box : list) {
            ++z;
            // Every gem gets its own number, so a sprite already at its number is
            // already in its place among its siblings.
            if (box->GetSprite() && box->GetSprite()->Z() == z) continue;
            box->UpdateSpriteZPosition(z);
        }
}

// Brings the order up to date after one gem has moved, comparing it only with the gems of its new
// layer. The gem must already have its new cell and projection and be in its new layer's list.
// Unlinking comes before linking: for a move within one layer, the reverse order would wipe out
// the links just made.
void BoxController::SortLayerAfterMove(BoxIsometric* gem, int fromLayer) {
    gem->BoxesInFront().clear();
    UnlinkFromLayer(gem, fromLayer);
    LinkWithinLayer(gem);
    SortLayer(gem->GetZLayer());
    UpdateBoxesZPositionAfterSorting();
}

// Removes the gem from the other gems' links only; its own links are left to the caller. The
// pointer is compared and never followed.
void BoxController::UnlinkFromLayer(const BoxIsometric* gem, int layer) {
    for (BoxIsometric* box : layerBoxes[static_cast<size_t>(layer)]) {
        auto& links = box->BoxesInFront();
        links.erase(std::remove(links.begin(), links.end(), gem), links.end());
    }
}

void BoxController::LinkWithinLayer(BoxIsometric* gem) {
    // Each pair is handed over in list order, as in SortByLayers. For a list A, gem, B the calls
    // are (A, gem) and (gem, B), so the gem must already be in the list.
    bool pastGem = false;
    for (BoxIsometric* other : layerBoxes[static_cast<size_t>(gem->GetZLayer())]) {
        if (other == gem) {
            pastGem = true;
            continue;
        }
        if (pastGem)
            BoxSorter::UpdateLinks(gem, other);
        else
            BoxSorter::UpdateLinks(other, gem);
    }
}

// Relies on links that are already up to date and gives no Z numbers; callers renumber the whole
// board afterwards.
void BoxController::SortLayer(int layer) {
    std::vector<BoxIsometric*>& list = layerBoxes[static_cast<size_t>(layer)];
    BoxSorter sorter;
    sorter.VisitAll(list);
    list = sorter.Result();
}

void BoxController::UpdateColumn(const IntPoint& cell) {
    LevelArray3D* grid = WorkingGrid();
    if (!grid || !GetFloorTile(cell)) {
        MY_ASSERT(false, "UpdateColumn: the board has no working grid or the cell lies outside the board");
        return;
    }
    const int layers = static_cast<int>(layerBoxes.size());
    // The grid has changed its shape, so a single column can't be patched and the whole board is
    // rebuilt, which also drops the selection and starts a new game.
    if (grid->LayerCount() != layers || grid->Side() != static_cast<int>(floorTiles.size())) {
        ResetWithSameRotation(true);
        return;
    }
    // The edit acts on the board as it is, as a tap does: flights land and a turn ends.
    if (motionEnabled) motion.FinishFlightsAndTurn(MotionBoard());
    const float h = InputHelper::GetUnscaledWindowSize().height;
    const eng::Rect rect = GetRectByGridPosition(cell);
    bool changed = false;
    for (int layer = 0; layer < layers; ++layer) {
        std::vector<BoxIsometric*>& list = layerBoxes[static_cast<size_t>(layer)];
        const auto old = std::find_if(list.begin(), list.end(), [&](const BoxIsometric* gem) {
            return gem->GetGridPosition() == cell;
        });
        int value = grid->Get(layer, cell.x, cell.y);
        if (value != 0 && (value < kFirstColour || value > kLastColour)) {
            MY_LOG_ERROR(
                "BoxController::UpdateColumn: cell (%d, %d) of layer %d holds %d, which is no gem colour "
                "(1 to 7); it shows no gem",
                cell.x, cell.y, layer, value);
            value = 0;
        }
        // A layer whose gem already has the grid's colour is left alone. An unusable value was set
        // to 0 above, so it removes a gem that stood there.
        if (value == (old != list.end() ? (*old)->GetColorIndex() : 0)) continue;
        changed = true;

        // A new gem takes the old one's place in the list, so that the sort finds the
        // layer as it was and moves as few sprites as it can.
        size_t slot = list.size();
        // Without an old gem the slot stays at the end of the list.
        if (old != list.end()) {
            BoxIsometric* gone = *old;
            slot = static_cast<size_t>(old - list.begin());
            // The selection has to be cleared while the gem still exists, because unmarking it
            // calls into the gem.
            if (gone == selectedBox) SetNewSelectedBox(nullptr);
            list.erase(old);
            // Before the gem is deleted, its pointer must be gone from the layer's list, from the
            // links of its neighbours and from allGems.
            UnlinkFromLayer(gone, layer);
            allGems.erase(std::find(allGems.begin(), allGems.end(), gone));
            delete gone;
        }
        if (value != 0) {
            auto* gem = new BoxIsometric(this, cell, layer, layerHeight, value, isGray);
            allGems.push_back(gem);
            gem->UpdateProjection(h, projectionOrigin, rect);
            // The new gem is projected and placed in the list before it is linked, as
            // LinkWithinLayer needs to find it there.
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(slot), gem);
            LinkWithinLayer(gem);
        }
        SortLayer(layer);
    }
    // The numbers run across all layers, so they are given once after the last change and not for
    // each layer.
    if (changed) UpdateBoxesZPositionAfterSorting();
}

void BoxController::ReloadGemImages() {
    for (BoxIsometric* gem : allGems) gem->ReloadImage();
}

// --- motion ---------------------------------------------------------------------------

void BoxController::SetMotionEnabled(bool enabled) {
    // A repeated call with the same value does nothing, so the update is scheduled only once.
    if (motionEnabled == enabled) return;
    motionEnabled = enabled;
    if (enabled) {
        ScheduleUpdate();
        return;
    }
    UnscheduleUpdate();
    // A board stopped mid-motion shows its boxes where they are.
    motion.Still(MotionBoard());
}

void BoxController::StartWinWave(float delay) {
    if (motionEnabled) motion.StartWave(delay);
}

void BoxController::Update(float dt) {
    if (motionEnabled) motion.Step(MotionBoard(), dt);
}

// Covers tiles and gems but not the board image, and is a rectangle of zeros for an empty board.
eng::Rect BoxController::GetScreenExtent() const {
    Extent shown;
    for (const auto& column : floorTiles)
        for (const BoxIsometric* tile : column) shown.Add(tile->GetScreenBounds());
    for (const BoxIsometric* gem : allGems) shown.Add(gem->GetScreenBounds());
    return eng::Rect(shown.minX, shown.minY, shown.maxX - shown.minX, shown.maxY - shown.minY);
}

// --- picking and the move rules -----------------------------------------------------

BoxIsometric* BoxController::GetBoxByTouchPointThroughProjection(eng::Vec2 point) const {
    // Searches against the drawing order: the highest layer first and, within a layer, the last
    // sorted gem first. Where boxes overlap on the screen, the first hit is thus the one drawn on
    // top. Floor tiles come after all gems, and null means the point is beside the board.
    for (auto layer = layerBoxes.rbegin(); layer != layerBoxes.rend(); ++layer)
        for (auto gem = layer->rbegin(); gem != layer->rend(); ++gem)
            if ((*gem)->IsContainsPointByProjection(point)) return *gem;
    for (const auto& column : floorTiles)
        for (auto tile = column.rbegin(); tile != column.rend(); ++tile)
            if ((*tile)->IsContainsPointByProjection(point)) return *tile;
    return nullptr;
}

void BoxController::OnTouchBegin(eng::Vec2 point) {
    // A tap takes effect on the press. OnTouchEnd does nothing, so one touch is not handled twice.
    OnTouchEndGameplay(point);
}

void BoxController::OnTouchEnd(eng::Vec2 point) {}

void BoxController::OnTouchEndGameplay(eng::Vec2 point) {
    // The tap acts on the grid as it is; the view catches up at once.
    if (motionEnabled) motion.FinishFlightsAndTurn(MotionBoard());
    OnBoxTapped(GetBoxByTouchPointThroughProjection(point));
}

// Picks by column and not by a point on the screen, so it reaches a column that taller ones hide,
// and it takes the top gem, never a buried one. A cell outside the board is ignored and leaves the
// last tap's record unchanged.
void BoxController::TapColumn(const IntPoint& cell) {
    if (!GetFloorTile(cell)) return;
    if (motionEnabled) motion.FinishFlightsAndTurn(MotionBoard());
    OnBoxTapped(TopBoxAt(cell));
}

// An empty column gives its floor tile, and a cell outside the board gives null.
BoxIsometric* BoxController::TopBoxAt(const IntPoint& cell) const {
    for (int layer = static_cast<int>(layerBoxes.size()) - 1; layer >= 0; --layer)
        if (BoxIsometric* gem = GetGemAt({cell.x, cell.y, layer})) return gem;
    return GetFloorTile(cell);
}

// Carries out what the session decides about a tap. hit may be null for a tap beside the board.
// The record of the last tap is emptied first, so a board without a grid doesn't keep an earlier
// answer.
void BoxController::OnBoxTapped(BoxIsometric* hit) {
    lastTap = TapDecision();
    lastTapHit.reset();
    PlaySession& game = Session();
    if (!game.Grid()) return;
    std::optional<GridCell> hitCell;
    std::optional<GridCell> selectedCell;
    if (hit) hitCell = CellOf(*hit);
    if (selectedBox) selectedCell = CellOf(*selectedBox);
    lastTapHit = hitCell;

    const TapDecision decision = game.DecideTap(selectedCell, hitCell);
    lastTap = decision;
    switch (decision.outcome) {
        case TapOutcome::Nothing:
            // A gem that another stands on cannot be picked: it says so, and shows the
            // gem that is in the way.
            if (hit && !hit->IsFloorTile() && !selectedBox) AnswerBuried(*hit);
            break;
        case TapOutcome::Select:
            // This case and both denied ones follow hit without a check, so the session may give
            // these answers only when a box was hit. MakeMove likewise needs a selected cell.
            EmitCell("select", *hit);
            SetNewSelectedBox(hit);
            break;
        case TapOutcome::Deselect:
            if (selectedBox) EmitCell("deselect", *selectedBox);
            SetNewSelectedBox(nullptr);
            break;
        case TapOutcome::DeniedKeepSelection:
            EmitDenied("layer limit", *hit);
            if (motionEnabled && selectedBox) motion.Shake(*selectedBox);
            SoundManager::Inst()->PlaySoundEffect("denied");
            break;
        case TapOutcome::DeniedClearSelection:
            EmitDenied("covered", *hit);
            // The shake needs the selected gem, so it comes before the selection is cleared.
            if (motionEnabled && selectedBox) motion.Shake(*selectedBox);
            SetNewSelectedBox(nullptr);
            SoundManager::Inst()->PlaySoundEffect("denied");
            break;
        case TapOutcome::MakeMove:
            MakeMove(selectedBox, {*selectedCell, decision.landing});
            break;
    }
}

// The common path of a move and its undo. It changes the gem, the layer lists, the grid and the
// drawing order together, so that the board and the grid keep saying the same. All checks come
// first: when they fail, it returns false and nothing has changed.
bool BoxController::RelocateGem(BoxIsometric* gem, const Move& move, GridChange change) {
    PlaySession& game = Session();
    const GridCell& to = move.to;
    const IntPoint cell(to.x, to.y);
    const bool allowed = change == GridChange::Make ? game.IsLegal(move) : game.CanUndo();
    if (!gem || !allowed || !(CellOf(*gem) == move.from) || to.layer < 0 ||
        to.layer >= static_cast<int>(layerBoxes.size()) || !GetFloorTile(cell)) {
        MY_ASSERT(false, "RelocateGem: the rules allowed a move the board cannot show");
        return false;
    }
    const GridCell& from = move.from;
    // The gem flies from its old cell, which the move leaves as the board lies now.
    const eng::Rect fromRect = GetRectByGridPosition({from.x, from.y});
    // Height of the gem's underside before the move: layer 2 with a layer height of 22 gives 44.
    const float fromBottom = static_cast<float>(from.layer) * layerHeight;

    gem->UpdateGridPositionAndZ(cell, to.layer);
    gem->UpdateProjection(InputHelper::GetUnscaledWindowSize().height, projectionOrigin,
                          GetRectByGridPosition(cell));

    // A gem that stays in its layer keeps its place in the list. Otherwise it is appended to the
    // new list, and the sort below finds its proper place.
    if (from.layer != to.layer) {
        auto& oldList = layerBoxes[static_cast<size_t>(from.layer)];
        oldList.erase(std::remove(oldList.begin(), oldList.end(), gem), oldList.end());
        layerBoxes[static_cast<size_t>(to.layer)].push_back(gem);
    }

    const bool applied =
        change == GridChange::Make ? game.Apply(move) : game.Undo() == PlaySession::UndoOutcome::Undone;
    MY_ASSERT(applied, "RelocateGem: the grid refused a move the rules allowed");

    // The gem already reports its new layer, so the old one is passed along to find the links left
    // behind there.
    SortLayerAfterMove(gem, from.layer);
    if (motionEnabled) motion.GemMoved(MotionBoard(), *gem, fromRect, fromBottom);
    return true;
}

void BoxController::AnswerBuried(BoxIsometric& buried) {
    const IntPoint cell = buried.GetGridPosition();
    BoxIsometric* top = TopBoxAt(cell);
    // Stays silent when the tapped gem is itself the top one, as nothing is in its way then.
    if (!top || top == &buried || top->IsFloorTile()) return;
    eng::Trace::Emit(
        "buried",
        {{"x", cell.x}, {"y", cell.y}, {"layer", buried.GetZLayer()}, {"top_layer", top->GetZLayer()}});
    if (motionEnabled) {
        motion.Shake(buried);
        motion.Mark(*top);
    }
    SoundManager::Inst()->PlaySoundEffect("denied");
}

// Shifts only the drawing of the gem; the grid and the gem's cell stay as they are. False means
// that nothing was dragged, for want of a selection or because motion is off.
bool BoxController::DragSelected(eng::Vec2 offset) {
    if (!selectedBox || !motionEnabled) return false;
    motion.Drag(*selectedBox, offset);
    return true;
}

void BoxController::DropSelected(eng::Vec2 point, eng::Vec2 offset) {
    // Keeps the gem at hand, because the calls below may clear selectedBox before its motion is
    // started.
    BoxIsometric* gem = selectedBox;
    if (!gem) return;
    // Where the gem is drawn as the finger lets go, before the move changes its home.
    const eng::Vec2 shown = gem->GetSpriteHome() + offset;
    if (motionEnabled) motion.FinishFlightsAndTurn(MotionBoard());
    BoxIsometric* hit = GetBoxByTouchPointThroughProjection(point);
    // Only the column is compared, so letting go over any box of the gem's own column counts as
    // putting it back.
    if (hit && hit->GetGridPosition() == gem->GetGridPosition()) {
        // Put back on its own column: it stays picked up, as after a tap on it.
        lastTap = TapDecision{TapOutcome::Select, {}};
        lastTapHit = CellOf(*gem);
    } else if (!hit) {
        // Let go of away from the board: nothing is put anywhere.
        ClearSelection();
        lastTap = TapDecision{TapOutcome::Deselect, {}};
        lastTapHit.reset();
    } else {
        OnBoxTapped(hit);
    }
    // The offset is measured from the gem's home after the move. A home at 300 dragged by 40 is
    // shown at 340; if the new home is 360, the gem starts at -20 and so continues from where it
    // was let go.
    if (motionEnabled) motion.Dropped(*gem, shown - gem->GetSpriteHome());
}

void BoxController::MakeMove(BoxIsometric* gem, const Move& move) {
    if (!gem) {
        MY_ASSERT(false, "MakeMove: no gem is selected");
        return;
    }
    // A listener of the event may take the board off the screen; it lives until the
    // move is finished.
    eng::Held<BoxController> keepAlive(this);

    const int colour = gem->GetColorIndex();
    // If the board refuses, there is no event or sound and the gem stays selected.
    if (!RelocateGem(gem, move, GridChange::Make)) return;

    eng::Trace::Emit("move", {{"from_x", move.from.x},
                              {"from_y", move.from.y},
                              {"from_layer", move.from.layer},
                              {"to_x", move.to.x},
                              {"to_y", move.to.y},
                              {"to_layer", move.to.layer},
                              {"colour", colour}});
    EventLocator::Inst()->Notify<Event_GameplayBlockMoved>();
    SoundManager::Inst()->PlayMoveBlock(colour);
    // The selection is cleared last, so a listener of the event still finds the gem selected, and
    // an undo asked for at that moment is refused.
    SetNewSelectedBox(nullptr);
}

bool BoxController::UndoLastMove() {
    PlaySession& game = Session();
    // An undo is refused while a gem is picked up, so that the selected gem can't be moved by it.
    if (game.History().empty() || selectedBox || !game.Grid()) return false;
    // Like a tap, an undo acts on the grid as it is; the view catches up at once.
    if (motionEnabled) motion.FinishFlightsAndTurn(MotionBoard());
    const Move last = game.History().back();

    // Taking the move back must itself be a legal move, and the gem the board shows where
    // the move put it must be the gem the grid holds there.
    BoxIsometric* gem = GetGemAt(last.to);
    const bool fits = gem && game.Grid()->Get(last.to.layer, last.to.x, last.to.y) == gem->GetColorIndex() &&
                      game.CanUndo();
    // This can happen when cells were edited after the moves were made. Beginning anew on the same
    // grid keeps the cells and drops the whole history, as the earlier moves build on the one that
    // no longer fits.
    if (!fits) {
        MY_LOG_ERROR("BoxController::UndoLastMove: the board no longer holds the moves it made; %d forgotten",
                     static_cast<int>(game.History().size()));
        game.Begin(game.Grid(), game.LayerLimit());
        return false;
    }

    const int colour = gem->GetColorIndex();
    // A move from (0, 0) on layer 1 to (2, 1) on layer 0 is carried out here in the opposite
    // direction, while the trace below reports it as it was first made. Unlike a move, an undo
    // sends no Event_GameplayBlockMoved.
    if (!RelocateGem(gem, Reversed(last), GridChange::TakeBack)) return false;
    eng::Trace::Emit("undo", {{"from_x", last.from.x},
                              {"from_y", last.from.y},
                              {"from_layer", last.from.layer},
                              {"to_x", last.to.x},
                              {"to_y", last.to.y},
                              {"to_layer", last.to.layer}});
    SoundManager::Inst()->PlayMoveBlock(colour);
    return true;
}

// Returns whether there was a selection to clear.
bool BoxController::ClearSelection() {
    if (!selectedBox) return false;
    EmitCell("deselect", *selectedBox);
    SetNewSelectedBox(nullptr);
    return true;
}

void BoxController::SetNewSelectedBox(BoxIsometric* box) {
    // The old box is unmarked before the new one is marked, so choosing the same box again leaves
    // it marked. Passing null clears the selection without a sound.
    if (selectedBox) selectedBox->SetIsSelected(false);
    selectedBox = box;
    if (box) {
        box->SetIsSelected(true);
        SoundManager::Inst()->PlaySoundEffect("gem_select");
    }
}

bool BoxController::IsExistsBoxWithGridPosition(const IntPoint& cell, int layer) const {
    const LevelArray3D* grid = WorkingGrid();
    // The leading :: picks the free rule function, which the method of the same name would
    // otherwise hide. The answer comes from the grid and not from the gem objects.
    return grid && ::IsExistsBoxWithGridPosition(*grid, LayerLimit(), cell.x, cell.y, layer);
}

bool BoxController::IsWinSituation() const {
    // Compares the start grid with the target grid, whichever of the level's grids is the working
    // one. Without a level there is no win.
    return levelInfo && ::IsWinSituation(levelInfo->startGrid, levelInfo->targetGrid);
}
