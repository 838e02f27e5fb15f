#include "ZorbelGame/LuaLoader/LevelInfo.h"

#include <cmath>

#include "CommonClasses/CoreFerrox/LuaStateContext.h"
#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "ZorbelGame/LuaLoader/LevelPack.h"
#include "eng/files.h"

namespace {

std::string RowKey(const char* prefix, int layer, int x) {
    return StringHelper::format("%s%d_%d", prefix, layer, x);
}

// Why a file was refused; empty while it is acceptable.
struct GridReader {
    const LuaStateContext& context;
    int layers;
    int side;
    std::string refusal;
    int resizedRows = 0;
    int notWholeCells = 0;

    // Fills `grid` from the rows "<prefix><layer>_<x>". Stops at the first refusal.
    void Read(const char* prefix, LevelArray3D& grid) {
        grid.Init(layers, side);
        for (int layer = 0; layer < layers && refusal.empty(); ++layer) {
            for (int x = 0; x < side && refusal.empty(); ++x)
                ReadRow(RowKey(prefix, layer, x), grid[layer][x]);
        }
    }

    void ReadRow(const std::string& key, LevelArray3D::Row& row) {
        row.clear();
        LuaValueType type = context.GetPropertyType(key);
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
        for (int value : values) {
            if (value < 0 || value > LevelInfo::kMaxGemValue) {
                refusal = StringHelper::format("%s holds %d, allowed 0 to %d", key.c_str(), value,
                                               LevelInfo::kMaxGemValue);
                return;
            }
        }
        notWholeCells += report.notWhole;
        if (!values.empty() && values.size() != static_cast<size_t>(side)) ++resizedRows;
        row.assign(values.begin(), values.end());
        row.resize(static_cast<size_t>(side), 0);  // an empty or missing row is all zeros
    }
};

std::string CheckSize(const char* key, int value, int cap) {
    if (value >= 0 && value <= cap) return {};
    return StringHelper::format("%s is %d, allowed 0 to %d", key, value, cap);
}

// A size that is not a whole number is read as one, like the cells; the file says so.
int ReadSize(const LuaStateContext& context, const char* key, const std::string& fileName) {
    int value = context.GetPropertyInt(key, 0);
    if (context.GetPropertyType(key) == LuaValueType::Number) {
        double number = context.GetPropertyNumber(key, 0.0);
        if (!(number == std::trunc(number))) {
            MY_LOG_WARNING("%s: %s is %g, not a whole number; read as %d", fileName.c_str(), key, number,
                           value);
        }
    }
    return value;
}

}  // namespace

int LevelInfo::GetLevelCount() {
    return LevelPack::Inst()->Count();
}

void LevelInfo::GetLevelNames(std::vector<std::string>& names) {
    const std::vector<std::string>& pack = LevelPack::Inst()->Names();
    names.insert(names.end(), pack.begin(), pack.end());
}

bool LevelInfo::LoadFrom(const std::string& name, int index) {
    return LoadFromPath(eng::Files::Inst().FullPath("levels/" + name), name, index);
}

namespace {

// Keeps the message of the first error line logged while it lives: the Lua state says
// why a file did not load only in its log line.
struct FirstError {
    std::string message;
    FirstError() { GetLogObserverList().RegisterCallback(this, &FirstError::OnLog); }
    ~FirstError() { GetLogObserverList().DetachWithParent(this); }
    FirstError(const FirstError&) = delete;
    FirstError& operator=(const FirstError&) = delete;
    void OnLog(const LogRecord* const& record) {
        if (record->level == 'E' && message.empty()) message = record->message;
    }
};

}  // namespace

bool LevelInfo::LoadFromPath(const std::string& fullPath, const std::string& name, int index) {
    return LoadFromPath(fullPath, name, index, nullptr);
}

bool LevelInfo::LoadFromPath(const std::string& fullPath, const std::string& name, int index,
                             LoadReport* report) {
    LuaStateContext context;
    bool loaded = false;
    {
        FirstError error;
        loaded = context.LoadLuaStateFromFile(fullPath, false);
        if (!loaded && report) {
            // The Lua state names the file by its path: the designer knows it by its name.
            std::string why = error.message;
            StringHelper::Replace(why, fullPath, name);
            report->refusal = "it is not a level file (" + why + ")";
        }
    }
    if (!loaded) {
        MY_LOG_ERROR("Error loading file %s", name.c_str());
        MY_ASSERT(false, "Error loading file " + name);
        return false;
    }
    return Install(context, name, index, report);
}

bool LevelInfo::LoadFromText(const std::string& text, const std::string& name, int index) {
    LuaStateContext context;
    if (!context.LoadLuaStateFromCode(text, false)) {
        MY_LOG_ERROR("Error loading file %s", name.c_str());
        MY_ASSERT(false, "Error loading file " + name);
        return false;
    }
    return Install(context, name, index, nullptr);
}

bool LevelInfo::Install(const LuaStateContext& context, const std::string& name, int index,
                        LoadReport* report) {
    if (report) {
        report->hasLayerCount = context.GetPropertyType("MaxLayerCount") == LuaValueType::Number;
        report->hasSideSize = context.GetPropertyType("SideSize") == LuaValueType::Number;
    }
    int layers = ReadSize(context, "MaxLayerCount", name);
    int side = ReadSize(context, "SideSize", name);
    std::string refusal = CheckSize("MaxLayerCount", layers, kLayerCountCap);
    if (refusal.empty()) refusal = CheckSize("SideSize", side, kSideSizeCap);

    // Both grids are built aside and installed only when the whole file is good.
    LevelArray3D target;
    LevelArray3D start;
    GridReader reader{context, layers, side, refusal};
    if (reader.refusal.empty()) reader.Read("L", target);
    if (reader.refusal.empty()) reader.Read("S", start);
    if (!reader.refusal.empty()) {
        if (report) report->refusal = reader.refusal;
        MY_LOG_ERROR("Error loading file %s: %s", name.c_str(), reader.refusal.c_str());
        MY_ASSERT(false, "Error loading file " + name);
        return false;
    }
    if (reader.resizedRows > 0) {
        const std::string warning = StringHelper::format(
            "%d rows not of length %d were cut or padded with zeros", reader.resizedRows, side);
        if (report) report->warnings.push_back(warning);
        MY_LOG_WARNING("%s: %s", name.c_str(), warning.c_str());
    }
    if (reader.notWholeCells > 0) {
        const std::string warning = StringHelper::format(
            "%d cells were not whole numbers and were cut to whole numbers (NaN to 0)", reader.notWholeCells);
        if (report) report->warnings.push_back(warning);
        MY_LOG_WARNING("%s: %s", name.c_str(), warning.c_str());
    }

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

bool LevelInfo::SaveTo(const std::string& name, std::string* error) const {
    return FileHelper::SaveContentToFile(FileHelper::GetWritablePath() + name, ToText(), true, false, error);
}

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
    return const_cast<LevelInfo*>(this)->GetWorkingGrid();
}
