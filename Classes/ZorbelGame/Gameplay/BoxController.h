// One isometric board on the screen: a floor tile per cell and a gem box per gem of
// the level's working grid, laid out in world units from the board size, projected
// around the board's origin, with the board image under them. It turns in quarter
// turns, finds the box under a touch and plays the move rules on it: each tap goes
// to the engine-free rules (MoveRules.h) for one decision, and every move it makes is a
// value (Move) that the board's play session (PlaySession) applies to the grid, while the
// board carries it out on its boxes, its depth order, the event bus and the sounds.
//
// A board is a scene node; gem sprites (drawing orders from 1) and the board image
// (drawing order -1) are its children. Projections use the height H of the game's
// virtual window (InputHelper::GetUnscaledWindowSize), and the origin is kept in
// window coordinates (y down from the top edge).
//
// The session keeps the moves made since the board was last built, so that the player
// can take them back one by one (UndoLastMove), back to the start.
// What is drawn follows the boxes through BoardMotion when a screen switches motion on
// for the board: the board tells it of every move, undo, turn and rebuild; flights,
// turns, the lifted selection, the shake of a refusal and the win wave change only
// sprites, never the boxes, the grid or the trace.
//
// Trace lines for scripted runs: "select" and "deselect" (x, y, layer), "move"
// (from_x, from_y, from_layer, to_x, to_y, to_layer, colour), "denied" (reason
// "layer limit" or "covered", and the tapped box's x, y, layer), "undo" (from_x,
// from_y, from_layer, to_x, to_y, to_layer: the move taken back, as it was made),
// "buried" (x, y, layer of a gem tapped with nothing selected that another stands on,
// and top_layer, the layer of its column's top gem, which the board marks).
//
// Depends on BoardMotion, BoxIsometric, BoxSorter, MathIsometric, MoveRules, PlaySession,
// LevelCheck (the sides drawn), LevelInfo, TextureHelper, SpriteHelper, SoundManager, InputHelper,
// EventLocator (Event_GameplayBlockMoved), the engine's Node, Sprite and Trace, and the
// game's log.
#pragma once

#include <optional>
#include <vector>

#include "CommonClasses/Ferrox/SharedPtr.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/IntPoint.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "puzzle/PlaySession.h"

class GLPrimitiveDraw;

class BoxController : public eng::Node {
public:
    // The default level of Init: an empty board of 5 layers, side 10.
    static constexpr int kDefaultLayerCount = 5;
    static constexpr int kDefaultSideSize = 10;

    // A board with no level, no boxes, origin (0, 0), all sizes 0 and no selection,
    // handed to the frame-end release: the screen that adds it as a child keeps it.
    // `drawer` is the screen's polygon drawer (not owned, never drawn with); isGray
    // shows every gem with the gray image set.
    static BoxController* Create(GLPrimitiveDraw* drawer, bool isGray);
    ~BoxController() override;

    // Centres the board in the window with the window's height as its size, gives it
    // an empty default level (its target grid as working grid) and builds it.
    void Init();
    // Origin of the projection for a board centred at `point` (world coordinates) of
    // `size`; neither rebuilds nor re-projects.
    void SetCenterPoint(eng::Vec2 point, float size);
    // Shares `level` as the board's level; rebuild with Reset or ResetWithSameRotation.
    void SetLevelInfo(const MemoryManagement::shared_ptr<LevelInfo>& level);
    const MemoryManagement::shared_ptr<LevelInfo>& GetLevelInfo() const { return levelInfo; }

    // Rebuilds every box from the level's working grid (resized to the level's layer
    // count and side) in the unturned layout, projects and sorts them and places the
    // board image. Leaves the rotation index alone: call it on an unturned board.
    // Values of the grid outside 1 to 7 show no gem (one log line per rebuild).
    void Reset();
    // Rebuilds unturned, then turns back to the earlier rotation when keepRotation.
    void ResetWithSameRotation(bool keepRotation);
    // The board drawn anew centred at `point` with `size` (the virtual screen took
    // another size), the game going on: its moves and their history, the selected gem
    // and the rotation stay; gems in flight and a turn under way land at once. Nothing
    // is traced or heard.
    void Relayout(eng::Vec2 point, float size);
    // Brings the gems of the column of `cell` in step with the working grid after the
    // grid changed in that column alone (an editor's edit), at a fraction of a rebuild:
    // only gems whose colour changed are made anew, the layers they stand in are sorted
    // again and the drawing orders renumbered; every other gem stays as it is. A
    // selected gem that goes clears the selection. A grid whose sizes no longer match
    // the board's is rebuilt whole (ResetWithSameRotation(true)).
    void UpdateColumn(const IntPoint& cell);
    // Turns the board by quarter turns, counter-clockwise on the screen for positive
    // numbers; negative numbers turn back. Re-projects and re-sorts even when the
    // number is a multiple of 4. The grid and the gems' cells never change.
    void RotateBoxField(int quarterTurns);
    int GetRotateIndex() const { return rotateIndex; }
    eng::Sprite* GetSpriteField() const { return boardSprite.get(); }
    // Re-projects every box with the current origin (after SetCenterPoint); no sort.
    void UpdateProjectionsOnly();
    // The rectangle of the floor tile of `cell`; an empty rectangle (and the assertion)
    // for a cell outside the board.
    eng::Rect GetRectByGridPosition(const IntPoint& cell) const;
    // The box under a screen point: gems from the top layer down, front to back within
    // a layer, then the floor tiles; null when nothing is hit.
    BoxIsometric* GetBoxByTouchPointThroughProjection(eng::Vec2 point) const;
    // Destroys every gem and floor tile (their sprites leave the scene); no selection.
    void RemoveBoxes();

    // The move rules for a touch that went down at `point` (world coordinates): with the
    // taps below, the only entries that change the grid. OnTouchEnd does nothing.
    void OnTouchBegin(eng::Vec2 point);
    void OnTouchEnd(eng::Vec2 point);
    // The move rules for a tap on the column of `cell` (its top gem, or its floor tile
    // when it holds none), as the keyboard's pick and put make it; nothing outside the
    // board.
    void TapColumn(const IntPoint& cell);
    // The top box of a column: its highest gem, else its floor tile; null outside.
    BoxIsometric* TopBoxAt(const IntPoint& cell) const;
    // What the last tap (a touch, a column tap, a drop) decided, and the box it hit.
    const TapDecision& LastTap() const { return lastTap; }
    const std::optional<GridCell>& LastTapHit() const { return lastTapHit; }
    // The selected gem is held under a finger, drawn `offset` (screen units) from its
    // cell; false, doing nothing, without a selection or motion.
    bool DragSelected(eng::Vec2 offset);
    // The finger holding the selected gem let go at `point`, the gem drawn `offset` from
    // its cell: over another column it is a tap there (a move, or a refusal); over its
    // own column the gem stays picked up; away from the board it is let go of. Either
    // way it glides from where the finger left it.
    void DropSelected(eng::Vec2 point, eng::Vec2 offset);
    // Makes `box` the selection (null clears it): the old one loses its tint, a new one
    // gets it and "gem_select" plays. Clearing plays nothing.
    void SetNewSelectedBox(BoxIsometric* box);
    // Whether the working grid holds a gem at cell on `layer` below the layer limit.
    bool IsExistsBoxWithGridPosition(const IntPoint& cell, int layer) const;
    // Whether the level's start grid equals its target grid, whichever grid the board
    // works on.
    bool IsWinSituation() const;

    // The moves made since the board was last built (every Reset empties it), oldest
    // first, less those taken back.
    const std::vector<Move>& GetMoveHistory() const { return session.History(); }
    // The game on this board: its live grid (the level's working grid) and history.
    const PlaySession& GetSession() const { return session; }
    // Takes back the last move: its gem goes back where it came from, in the grid, its
    // box and the depth order, as the move had changed them, on a turned board as on an
    // unturned one; then the "undo" trace line and the gem's move sound. Taking a move
    // back is not a move: no event is raised. False, and nothing changes, when there is
    // no move to take back or a gem is selected (the player's undo deselects first).
    // A history the grid no longer matches is dropped, with a log line.
    bool UndoLastMove();
    // Clears the selection as a tap on the selected gem does ("deselect" line); false
    // when nothing was selected.
    bool ClearSelection();

    // Rebuilds the links of every layer, sorts each layer back to front and renumbers
    // the sprites' drawing orders.
    void SortByLayers();
    // Drawing orders 1, 2, ... layer by layer from layer 0, each layer in sorted order.
    void UpdateBoxesZPositionAfterSorting();

    // Whether the view follows the board in motion (off for a new board: previews and
    // the editor's board stand still). The program-wide BoardMotion switch can still
    // keep it still.
    void SetMotionEnabled(bool enabled);
    bool IsMotionEnabled() const { return motionEnabled; }
    const BoardMotion& GetMotion() const { return motion; }
    // The won board's wave, starting `delay` seconds from now.
    void StartWinWave(float delay);
    // Steps the motion.
    void Update(float dt) override;
    // The screen rectangle the board's floor and gems cover; empty without boxes.
    eng::Rect GetScreenExtent() const;
    // The screen rectangle of the floor tiles' bottom faces; empty without tiles.
    eng::Rect GetFloorOnScreen() const;

    // What the board shows, for screens, the editor and tests.
    BoxIsometric* GetSelectedBox() const { return selectedBox; }
    // The floor tile of a cell; null outside the board.
    BoxIsometric* GetFloorTile(const IntPoint& cell) const;
    int GetLayerListCount() const { return static_cast<int>(layerBoxes.size()); }
    // The gems of a layer, back to front; an empty list for a layer the board lacks.
    const std::vector<BoxIsometric*>& GetLayerBoxes(int layer) const;
    // The gem at `cell`, or null.
    BoxIsometric* GetGemAt(const GridCell& cell) const;
    const std::vector<BoxIsometric*>& GetAllGems() const { return allGems; }
    eng::Vec2 GetProjectionOrigin() const { return projectionOrigin; }
    float GetBoardSize() const { return boardSize; }
    float GetCellSize() const { return cellSize; }
    float GetLayerHeight() const { return layerHeight; }
    GLPrimitiveDraw* GetPolygonDrawer() const { return polygonDrawer; }
    bool IsGray() const { return isGray; }
    // Switches the image set; the gems show it after the next Reset (level selection
    // turns a preview to colour when its level is unlocked).
    void SetGray(bool gray) { isGray = gray; }
    // Every gem takes its picture anew from the image set in use (TextureHelper's high
    // contrast), where it stands; the game on the board goes on untouched.
    void ReloadGemImages();

private:
    BoxController(GLPrimitiveDraw* drawer, bool gray);

    void OnTouchEndGameplay(eng::Vec2 point);
    // The tap rules for a tap on `hit` (null: on nothing), and what they decide carried out.
    void OnBoxTapped(BoxIsometric* hit);
    // A tap on a gem another stands on: a "buried" trace line, the gem shakes, the top
    // gem of its column is marked, the refusal's sound.
    void AnswerBuried(BoxIsometric& buried);
    // The steps of a made move, in order: the box, the layer lists, the grid and the
    // history (the session), the depth order (RelocateGem), the trace, the event, the move
    // sound, the selection.
    void MakeMove(BoxIsometric* gem, const Move& move);
    // How the session takes the change of RelocateGem: as a move made, or as the last
    // move taken back.
    enum class GridChange { Make, TakeBack };
    // What a move and its undo change on the board, in this order: the gem's cell and
    // its projection there, the layer lists, the grid (through the session), the depth
    // order; then the motion is told. No sound, no trace, no event. False (and the
    // assertion), changing nothing, when the session refuses the change or the board has
    // no such layer or cell.
    bool RelocateGem(BoxIsometric* gem, const Move& move, GridChange change);
    // The play session on the level's working grid as it is now: a grid replaced or
    // resized since the session began starts a new game.
    PlaySession& Session();
    // What the motion reads of this board.
    BoardMotion::Board MotionBoard();
    // Turns the floor tiles, projects and sorts (RotateBoxField without telling the
    // motion, for a rebuild).
    void TurnTiles(int quarterTurns);
    // The centre of the floor tiles' rectangles, in world units.
    eng::Vec2 FloorCentre() const;
    // After `gem` moved from layer `fromLayer`: relinks it within its new layer, sorts
    // that layer again and renumbers the drawing orders.
    void SortLayerAfterMove(BoxIsometric* gem, int fromLayer);
    // Takes `gem` out of the links of every box in the list of `layer`.
    void UnlinkFromLayer(const BoxIsometric* gem, int layer);
    // Links `gem` with every other box of its layer's list, each pair in the order a full
    // sort makes it (the earlier box of the list first).
    void LinkWithinLayer(BoxIsometric* gem);
    // Sorts the list of one layer back to front from its links (no renumbering).
    void SortLayer(int layer);
    // The board image under the tiles, sized to their screen extent plus margins.
    void CreateBoardImage();
    // The working grid of the level, or null (with a log line) when there is none.
    LevelArray3D* WorkingGrid() const;
    int LayerLimit() const;  // the level's maxLayerCount, 0 without a level
    int SideSize() const;    // the level's sideSize, 0 without a level

    std::vector<BoxIsometric*> allGems;                  // owned
    std::vector<std::vector<BoxIsometric*>> floorTiles;  // owned, [x][y]
    std::vector<std::vector<BoxIsometric*>> layerBoxes;  // per layer, back to front
    BoxIsometric* selectedBox = nullptr;
    eng::Vec2 projectionOrigin;
    float boardSize = 0.0f;
    float layerHeight = 0.0f;
    int rotateIndex = 0;
    MemoryManagement::shared_ptr<LevelInfo> levelInfo;
    float cellSize = 0.0f;
    eng::Held<eng::Sprite> boardSprite;
    GLPrimitiveDraw* polygonDrawer = nullptr;
    bool isGray = false;
    PlaySession session;
    bool motionEnabled = false;
    BoardMotion motion;
    TapDecision lastTap;
    std::optional<GridCell> lastTapHit;
};
