/*
 * Turns the Lua text of a level into a record and back. Both load paths fill a LuaStateContext and
 * meet in Install, which reads the two sizes first, then has GridReader fill two local grids, and
 * moves them into the record after the last check has passed. A refusal travels as a string: the
 * first non-empty one stops the reading and ends in Refuse. ToText builds its row keys with the
 * same RowKey the reader uses, so both directions agree on where a row lives.
 */
#include "ZorbelGame/LuaLoader/LevelInfo.h"

#include <cmath>

#include "CommonClasses/CoreFerrox/LuaStateContext.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "ZorbelGame/LuaLoader/LevelPack.h"
#include "eng/files.h"

namespace {

// Layer before x: prefix "L", layer 2 and x 3 give "L2_3".
std::string RowKey(const char* prefix, int layer, int x) {
    return StringHelper::format("%s%d_%d", prefix, layer, x);
}

// Why a file was refused; empty while it is acceptable.
struct GridReader {
    const LuaStateContext& context;
    int layers;
    int side;
    // Doubles as the stop flag: both loops in Read test it, so the first reason found is the one
    // reported.
    std::string refusal;
    int resizedRows = 0;
    int notWholeCells = 0;

    // Fills `grid` from the rows "<prefix><layer>_<x>". Stops at the first refusal.
    void Read(const char* prefix, LevelArray3D& grid) {
        // Gives the grid its full shape first, because grid[layer][x] below checks no bounds.
        grid.Init(layers, side);
        for (int layer = 0; layer < layers && refusal.empty(); ++layer) {
            for (int x = 0; x < side && refusal.empty(); ++x)
                ReadRow(RowKey(prefix, layer, x), grid[layer][x]);
        }
    }

    void ReadRow(const std::string& key, LevelArray3D::Row& row) {
        row.clear();
        LuaValueType type = context.GetPropertyType(key);
        // Nil is let through here, since a row may be left out.
        if (type != LuaValueType::Nil && type != LuaValueType::Table) {
            refusal = key + " is not a table";
            return;
        }
        std::vector<int> values;
        LuaPlusHelper::ArrayReport report;
        if (!context.GetPropertyArrayInt(key, values, &report)) {
            refusal = report.problem == LuaPlusHelper::ArrayReport::Problem::TooLong
                          ? StringHelper::format("%s has more than %d entries", key.c_str(),
                                                 LuaPlusHelper::kMaxArrayLength)
                          : key + " holds something other than numbers";
            return;
        }
        // Checks the entries beyond side as well, because the cut comes later: with side 4, { 1,
        // 0, 2, 0, 9, } is refused for the 9 and not shortened to four good cells.
        for (int value : values) {
            if (value < 0 || value > LevelInfo::kMaxGemValue) {
                refusal = StringHelper::format("%s holds %d, allowed 0 to %d", key.c_str(), value,
                                               LevelInfo::kMaxGemValue);
                return;
            }
        }
        notWholeCells += report.notWhole;
        // An empty row is a normal way to write zeros and is not counted. With side 4, a row of
        // three or five entries adds one, a row of none adds nothing.
        if (!values.empty() && values.size() != static_cast<size_t>(side)) ++resizedRows;
        row.assign(values.begin(), values.end());
        // With side 4, { 1, 2, } becomes 1, 2, 0, 0 and { 1, 2, 3, 4, 5, } becomes 1, 2, 3, 4.
        row.resize(static_cast<size_t>(side), 0);  // an empty or missing row is all zeros
    }
};

// Gives an empty string for a good size. Both ends are allowed: with a cap of 10, 0 and 10 pass
// and 11 is refused.
std::string CheckSize(const char* key, int value, int cap) {
    if (value >= 0 && value <= cap) return {};
    return StringHelper::format("%s is %d, allowed 0 to %d", key, value, cap);
}

// ReadSize has dealt with Nil and Number before it asks, so the default stands for the remaining
// types.
const char* KindName(LuaValueType type) {
    switch (type) {
        case LuaValueType::Boolean:
            return "a boolean";
        case LuaValueType::String:
            return "a string";
        case LuaValueType::Table:
            return "a table";
        default:
            return "not a plain value";
    }
}

// A size: missing is 0; a number with a fraction is read without it, like the cells,
// with a warning; anything else (a string, NaN, an infinity) refuses the file, which a
// reader that took it for 0 or for the largest int would mislead about.
int ReadSize(const LuaStateContext& context, const char* key, std::string& refusal,
             std::vector<std::string>& warnings) {
    const LuaValueType type = context.GetPropertyType(key);
    if (type == LuaValueType::Nil) return 0;
    if (type != LuaValueType::Number) {
        refusal = StringHelper::format("%s is %s, not a number", key, KindName(type));
        return 0;
    }
    const double number = context.GetPropertyNumber(key, 0.0);
    // Has to come before the fraction test below. NaN differs from its own trunc and would get by
    // with a warning, and an infinity equals its trunc and would get by without one.
    if (std::isnan(number) || std::isinf(number)) {
        refusal =
            StringHelper::format("%s is not a number (%s)", key, std::isnan(number) ? "NaN" : "infinite");
        return 0;
    }
    const int value = context.GetPropertyInt(key, 0);
    // 4.5 differs from its trunc 4.0 and warns; a size written as 4.0 does not.
    if (number != std::trunc(number))
        warnings.push_back(
            StringHelper::format("%s is %g, not a whole number; read as %d", key, number, value));
    return value;
}

// Logs why a file was refused and hands the reason to the caller.
bool Refuse(const std::string& name, const std::string& reason, LevelInfo::LoadReport* report) {
    // Nothing was installed, so warnings gathered on the way would describe a level nobody got.
    // The two "has" flags are not written here and keep what the caller's report held.
    if (report) {
        report->error = reason;
        report->warnings.clear();
    }
    MY_LOG_ERROR("Error loading file %s: %s", name.c_str(), reason.c_str());
    MY_ASSERT(false, "Error loading file " + name);
    return false;
}

}  // namespace

int LevelInfo::GetLevelCount() {
    return LevelPack::Inst()->Count();
}

void LevelInfo::GetLevelNames(std::vector<std::string>& names) {
    const std::vector<std::string>& pack = LevelPack::Inst()->Names();
    names.insert(names.end(), pack.begin(), pack.end());
}

// The record gets the bare name; "levels/" is added for the lookup alone.
bool LevelInfo::LoadFrom(const std::string& name, int index, LoadReport* report) {
    return LoadFromPath(eng::Files::Inst().FullPath("levels/" + name), name, index, report);
}

bool LevelInfo::LoadFromPath(const std::string& fullPath, const std::string& name, int index,
                             LoadReport* report) {
    LuaStateContext context;
    std::string error;
    if (!context.LoadLuaStateFromFile(fullPath, false, &error)) return Refuse(name, error, report);
    return Install(context, name, index, report);
}

bool LevelInfo::LoadFromText(const std::string& text, const std::string& name, int index,
                             LoadReport* report) {
    LuaStateContext context;
    std::string error;
    if (!context.LoadLuaStateFromCode(text, false, &error)) return Refuse(name, error, report);
    return Install(context, name, index, report);
}

bool LevelInfo::Install(const LuaStateContext& context, const std::string& name, int index,
                        LoadReport* report) {
    std::string refusal;
    std::vector<std::string> warnings;
    // Asked separately because ReadSize gives 0 both for a missing size and for a written 0.
    const bool hasLayerCount = context.GetPropertyType("MaxLayerCount") != LuaValueType::Nil;
    const bool hasSideSize = context.GetPropertyType("SideSize") != LuaValueType::Nil;
    int layers = ReadSize(context, "MaxLayerCount", refusal, warnings);
    // Skipped after a refusal, so that a second bad size cannot replace the first reason.
    int side = refusal.empty() ? ReadSize(context, "SideSize", refusal, warnings) : 0;
    // The caps must be checked before the reader runs, as it allocates layers * side * side cells:
    // at most 10 * 10 * 10 = 1000 for each grid.
    if (refusal.empty()) refusal = CheckSize("MaxLayerCount", layers, kLayerCountCap);
    if (refusal.empty()) refusal = CheckSize("SideSize", side, kSideSizeCap);

    // Both grids are built aside and installed only when the whole file is good.
    LevelArray3D target;
    LevelArray3D start;
    // The reader takes a copy of refusal, so from here on reader.refusal is the one to test. A bad
    // size passes through it and skips both reads.
    GridReader reader{context, layers, side, refusal};
    if (reader.refusal.empty()) reader.Read("L", target);
    // A file without "S" rows still gives a start grid of the full shape, filled with zeros.
    // IsEmpty recognises it; LayerCount gives MaxLayerCount.
    if (reader.refusal.empty()) reader.Read("S", start);
    if (!reader.refusal.empty()) return Refuse(name, reader.refusal, report);
    // One reader serves both grids, so its counts cover them together: two short "L" rows and one
    // long "S" row are reported as 3.
    if (reader.resizedRows > 0) {
        warnings.push_back(StringHelper::format("%d rows not of length %d were cut or padded with zeros",
                                                reader.resizedRows, side));
    }
    if (reader.notWholeCells > 0) {
        warnings.push_back(
            StringHelper::format("%d cells were not whole numbers and were cut to whole numbers (NaN to 0)",
                                 reader.notWholeCells));
    }
    for (const std::string& warning : warnings) MY_LOG_WARNING("%s: %s", name.c_str(), warning.c_str());
    if (report) {
        report->error.clear();
        report->warnings = warnings;
        report->hasLayerCount = hasLayerCount;
        report->hasSideSize = hasSideSize;
    }

    // No step from here on can refuse, which keeps the record from being half changed.
    targetGrid = std::move(target);
    startGrid = std::move(start);
    fileName = name;
    levelIndex = index;
    maxLayerCount = layers;
    sideSize = side;
    return true;
}

std::string LevelInfo::ToText() const {
    LuaStateContext writer;
    // The sizes come from the fields but the rows from the grids, so code that resizes a grid must
    // set the fields too. A side of 5 saved with sideSize 4 loads back with its fifth row ignored
    // and the other rows cut to four cells.
    writer.AddPropertyInt("MaxLayerCount", maxLayerCount);
    writer.AddPropertyInt("SideSize", sideSize);
    auto writeGrid = [&writer](const char* prefix, const LevelArray3D& grid) {
        for (size_t layer = 0; layer < grid.layers.size(); ++layer) {
            for (size_t x = 0; x < grid.layers[layer].size(); ++x) {
                writer.AddPropertyArrayInt(RowKey(prefix, static_cast<int>(layer), static_cast<int>(x)),
                                           grid.layers[layer][x]);
            }
        }
    };
    writeGrid("L", targetGrid);
    writeGrid("S", startGrid);
    return writer.GetText();
}

// The name goes straight behind the writable path, without the "levels/" that LoadFrom adds.
bool LevelInfo::SaveTo(const std::string& name, std::string* error) const {
    return FileHelper::SaveContentToFile(FileHelper::GetWritablePath() + name, ToText(), true, false, error);
}

// The pointer leads into this record and must not outlive it. A later load keeps the address but
// replaces the layers, so references to single rows do not survive it.
LevelArray3D* LevelInfo::GetWorkingGrid() {
    switch (workingGrid) {
        case WorkingGrid::Target:
            return &targetGrid;
        case WorkingGrid::Start:
            return &startGrid;
        case WorkingGrid::None:
            break;
    }
    return nullptr;
}

const LevelArray3D* LevelInfo::GetWorkingGrid() const {
    // Holds as long as the non-const overload just picks an address; a write added there would
    // change a const record.
    return const_cast<LevelInfo*>(this)->GetWorkingGrid();
}
