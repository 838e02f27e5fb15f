// One level of the puzzle: the target arrangement, the start arrangement the player
// plays from, the board's side and layer count, and which of the two grids a board
// works on. Reads a level file (Lua-table text, run in the data-file sandbox) and
// writes one back in the canonical form:
//
//   MaxLayerCount = 5
//   SideSize = 4
//   L0_0 = { 1, 0, 2, 0, }      target rows: layer 0 upwards, x 0 upwards
//   ...
//   S4_3 = { 0, 0, 0, 0, }      start rows, the same order
//
// A file is installed whole or not at all: a refused file leaves the record as it was
// and logs why. Depends on LevelArray3D, LuaStateContext, FileHelper, eng::Files and
// the game's log.
// The list of the game's levels is the level pack's (LevelPack).
#pragma once

#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"

class LuaStateContext;

class LevelInfo {
public:
    // Sizes a level file may give; anything outside 0..k refuses the file before any
    // grid is allocated for it.
    static constexpr int kLayerCountCap = 10;
    static constexpr int kSideSizeCap = 10;
    static constexpr int kMaxGemValue = 7;  // 0 empty, 1 to 7 a colour

    // Which grid of this same record a board shows and moves change. A copy of the
    // record selects the copy's own grid of the same kind.
    enum class WorkingGrid { None, Target, Start };

    LevelInfo() = default;
    LevelInfo(const LevelInfo&) = default;
    LevelInfo& operator=(const LevelInfo&) = default;

    // The game's levels: the file names of the level pack (LevelPack), in its order.
    static int GetLevelCount();
    // Appends the pack's file names; does not clear `names` first.
    static void GetLevelNames(std::vector<std::string>& names);

    // What a load found, for a caller that must say it: why the file was refused (one
    // line, empty when it loaded) and what was read otherwise than written (rows cut or
    // padded, fractions dropped), one line each; and whether the file gave its two sizes
    // at all (a size it does not give reads as 0), for the level editor, which loads only
    // a level it can show.
    struct LoadReport {
        std::string error;
        std::vector<std::string> warnings;
        bool hasLayerCount = false;
        bool hasSideSize = false;
    };

    // Loads "levels/" + fileName, found through the engine's search paths.
    bool LoadFrom(const std::string& fileName, int levelIndex, LoadReport* report = nullptr);
    // Loads the file at `fullPath` (any path); fileName and levelIndex go into the record.
    // Refuses (false, record unchanged, one ERROR line starting "Error loading file "
    // and the name, then the reason): a file that does not load (Lua's message, or the
    // sandbox's reason); MaxLayerCount or SideSize that is not a number (a string, NaN,
    // an infinity), below 0 or above the caps; a row that is not a table, holds
    // something other than a number or has more entries than a data-file array may; a
    // value outside 0..7. Rows longer or shorter than SideSize are cut or padded with
    // zeros, with one warning for the file; a missing or empty row is SideSize zeros.
    // A size or cell that is not a whole number loses its fraction (NaN cells become 0),
    // with a warning. Warnings are logged too. The working-grid choice is kept.
    bool LoadFromPath(const std::string& fullPath, const std::string& fileName, int levelIndex,
                      LoadReport* report = nullptr);
    // The same for the text of a level file, as if read from a file called fileName.
    bool LoadFromText(const std::string& text, const std::string& fileName, int levelIndex,
                      LoadReport* report = nullptr);

    // Writes ToText() to the writable folder + fileName (crash-safe); true on success,
    // else false with the reason in `error` (when given).
    bool SaveTo(const std::string& fileName, std::string* error = nullptr) const;
    // The canonical text of the record: the two sizes, then every row of the target
    // grid ("L"), then every row of the start grid ("S"), over the grids' actual
    // layers and rows. A start grid without layers writes no "S" lines.
    std::string ToText() const;

    // The grid selected by workingGrid, or null when none is selected.
    LevelArray3D* GetWorkingGrid();
    const LevelArray3D* GetWorkingGrid() const;

    LevelArray3D targetGrid;
    LevelArray3D startGrid;
    WorkingGrid workingGrid = WorkingGrid::None;
    std::string fileName;
    int levelIndex = 0;
    int maxLayerCount = 0;
    int sideSize = 0;

private:
    // Reads the sizes and both grids from a loaded file and installs them, or refuses.
    bool Install(const LuaStateContext& context, const std::string& fileName, int levelIndex,
                 LoadReport* report);
};
