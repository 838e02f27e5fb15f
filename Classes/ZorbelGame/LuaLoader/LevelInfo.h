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
// the game's log; the list of the game's levels is the level pack's (LevelPack).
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

    // Loads "levels/" + fileName, found through the engine's search paths.
    bool LoadFrom(const std::string& fileName, int levelIndex);
    // Loads the file at `fullPath` (any path); fileName and levelIndex go into the record.
    // Refuses (false, record unchanged, one ERROR line starting "Error loading file "
    // and the name): a file that does not load; MaxLayerCount or SideSize below 0 or
    // above the caps; a row that is not a table, holds something other than a number
    // or has more entries than a data-file array may; a value outside 0..7. Rows
    // longer or shorter than SideSize are cut or padded with zeros, with one warning
    // for the file; a missing or empty row is SideSize zeros. A size or cell that is
    // not a whole number loses its fraction (NaN becomes 0), with a warning. The
    // working-grid choice is kept.
    bool LoadFromPath(const std::string& fullPath, const std::string& fileName, int levelIndex);
    // What a load found, for a caller that shows it (the level editor): why the file was
    // refused (the loader's reason, or the Lua state's), the warnings of a file that was
    // read, and whether the file gave its two sizes at all (a size it does not give reads
    // as 0).
    struct LoadReport {
        std::string refusal;
        std::vector<std::string> warnings;
        bool hasLayerCount = false;
        bool hasSideSize = false;
    };
    bool LoadFromPath(const std::string& fullPath, const std::string& fileName, int levelIndex,
                      LoadReport* report);
    // The same for the text of a level file, as if read from a file called fileName.
    bool LoadFromText(const std::string& text, const std::string& fileName, int levelIndex);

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
