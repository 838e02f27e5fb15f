// Fuzz target: a level file, loaded as the game loads one (the data-file sandbox and
// the level rules). A refused file leaves the record as it was; a loaded one has sizes
// inside the caps and grids of exactly those sizes with colours 0 to 7, and its
// canonical text loads back to the same level and the same text.
#include <cstdint>
#include <string>

#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "eng/log.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refusals log a line each; the log is not what is fuzzed.
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    return 0;
}

namespace {

void CheckShape(const LevelInfo& level) {
    FUZZ_CHECK(level.maxLayerCount >= 0 && level.maxLayerCount <= LevelInfo::kLayerCountCap,
               "layer count in its cap");
    FUZZ_CHECK(level.sideSize >= 0 && level.sideSize <= LevelInfo::kSideSizeCap, "side in its cap");
    for (const LevelArray3D* grid : {&level.targetGrid, &level.startGrid}) {
        FUZZ_CHECK(grid->LayerCount() == level.maxLayerCount, "a grid has the level's layers");
        for (const auto& layer : grid->layers) {
            FUZZ_CHECK(static_cast<int>(layer.size()) == level.sideSize, "a layer has side rows");
            for (const auto& row : layer) {
                FUZZ_CHECK(static_cast<int>(row.size()) == level.sideSize, "a row has side cells");
                for (int32_t cell : row)
                    FUZZ_CHECK(cell >= 0 && cell <= LevelInfo::kMaxGemValue, "a cell is 0 to 7");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelInfo level;
    level.fileName = "before.lvl";
    level.levelIndex = -7;
    level.workingGrid = LevelInfo::WorkingGrid::Start;
    if (!level.LoadFromText(text, "fuzz.lvl", 3)) {
        FUZZ_CHECK(level.fileName == "before.lvl" && level.levelIndex == -7,
                   "a refused file changes nothing");
        FUZZ_CHECK(level.targetGrid.LayerCount() == 0 && level.startGrid.LayerCount() == 0,
                   "a refused file installs no grid");
        return 0;
    }
    FUZZ_CHECK(level.fileName == "fuzz.lvl" && level.levelIndex == 3, "a loaded file names the record");
    FUZZ_CHECK(level.workingGrid == LevelInfo::WorkingGrid::Start, "loading keeps the working-grid choice");
    CheckShape(level);

    const std::string canonical = level.ToText();
    LevelInfo again;
    FUZZ_CHECK(again.LoadFromText(canonical, "again.lvl", 3), "the canonical text of a level loads");
    FUZZ_CHECK(again.maxLayerCount == level.maxLayerCount && again.sideSize == level.sideSize,
               "the canonical text keeps the sizes");
    FUZZ_CHECK(again.targetGrid == level.targetGrid && again.startGrid.layers == level.startGrid.layers,
               "the canonical text keeps both grids");
    FUZZ_CHECK(again.ToText() == canonical, "the canonical text is a fixed point");
    return 0;
}
