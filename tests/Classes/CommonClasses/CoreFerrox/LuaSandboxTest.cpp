// Hostile and damaged data files: each is refused with one clear log line, nothing
// it asks for happens, and nothing crashes (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <lua.hpp>

#include "../../../support/level_text.h"
#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "CommonClasses/CoreFerrox/LuaPlusHelper.h"
#include "CommonClasses/CoreFerrox/LuaStateContext.h"

using testsupport::Level;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

int DumpWriter(lua_State*, const void* bytes, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return 0;
}

// Real precompiled bytes of `A = 1`, made with an ordinary Lua state.
std::string PrecompiledChunk() {
    lua_State* state = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(state, "A = 1") == 0) lua_dump(state, DumpWriter, &bytes);
    lua_close(state);
    return bytes;
}

// Two strings of 32 KiB of NUL bytes that differ only in their last byte, compared for
// ever: the C library compares them one NUL-separated piece at a time, 32,768 calls.
const char* const kLongComparison =
    "local s = '\\0' for i = 1, 15 do s = s .. s end\n"
    "local t, u = s .. 'y', s .. 'z'\n"
    "N = 0 while true do if t < u then N = N + 1 end end";

const char* const kCollidingKeys = testsupport::CollidingKeysChunk();

// The worst the block bound leaves: 1,024 keys in one slot of a table of 1,024 slots
// (the largest a table may be), with a key taken out and another put in for ever, so
// that inserts keep rehashing the whole table.
const char* const kRehashingForEver =
    "local t = {} local base = 4503599627370496\n"
    "for j = 0, 1022 do t[base + j * 1023] = true end\n"
    "local x, y = base + 1023 * 1023, base + 1024 * 1023 t[x] = true\n"
    "N = 0 while true do t[x] = nil t[y] = true t[y] = nil t[x] = true N = N + 1 end";

struct Hostile {
    const char* what;
    std::string code;
    Level level;
    const char* logged;
};

TEST(LuaSandbox, HostileChunksAreRefused) {
    TempDir dir;
    std::string marker = dir / "ran";
    std::string deepParens = "A = " + std::string(300, '(') + "1" + std::string(300, ')');
    Hostile cases[] = {
        {"os.execute", "os.execute('touch " + marker + "')", Level::Info, "attempt to index global 'os'"},
        {"io.open", "local f = io.open('" + marker + "', 'w') f:write('x')", Level::Info,
         "attempt to index global 'io'"},
        {"dofile", "dofile('" + marker + "')", Level::Info, "attempt to call global 'dofile'"},
        {"require", "require('os')", Level::Info, "attempt to call global 'require'"},
        {"loadstring", "loadstring('A = 1')()", Level::Info, "attempt to call global 'loadstring'"},
        {"setmetatable", "setmetatable({}, {})", Level::Info, "attempt to call global 'setmetatable'"},
        {"rawset on _G", "rawset(_G, 'A', 1)", Level::Info, "attempt to call global 'rawset'"},
        {"endless loop", "while true do end", Level::Error, "instruction limit of 1000000 reached"},
        {"endless recursion of tail calls", "local function f() return f() end f()", Level::Error,
         "instruction limit"},
        {"string.rep bomb", "A = string.rep('x', 1e9)", Level::Info, "attempt to index global 'string'"},
        {"method rep bomb", "A = ('x'):rep(1e9)", Level::Info, "attempt to index a string value"},
        {"concatenation bomb", "local s = 'x' for i = 1, 40 do s = s .. s end A = s", Level::Error,
         "over the limit of 65536 bytes for one table or string"},
        {"a long array", "T = {} for i = 1, 1e6 do T[i] = i end", Level::Error,
         "a block of 131072 bytes asked for, over the limit of 65536 bytes for one table or string"},
        {"many long strings",
         "local s = 'x' for i = 1, 15 do s = s .. s end T = {} for i = 1, 1000 do T[i] = s .. i end",
         Level::Error, "memory limit of 8388608 bytes reached"},
        // Few instructions and little live memory, but every step copies all of s.
        {"growing concatenation", "local s = \"\" for i = 1, 1e9 do s = i .. s end", Level::Error,
         "allocation limit of 33554432 bytes in all reached"},
        // No allocation at all once the strings are made.
        {"string comparison", kLongComparison, Level::Error, "time limit of 250 ms reached"},
        // Compared one NUL-separated piece at a time; a megabyte of them is never made.
        {"comparison of NUL bytes",
         "local s = '\\0' for i = 1, 20 do s = s .. s end local t, u = s .. 'a', s .. 'b' "
         "while true do local _ = t < u end",
         Level::Error, "over the limit of 65536 bytes for one table or string"},
        {"colliding keys", kCollidingKeys, Level::Error, "a block of 81920 bytes asked for"},
        {"rehashing for ever", kRehashingForEver, Level::Error, "time limit of 250 ms reached"},
        {"table-growing bomb", "T = {} for i = 1, 1e8 do T[i] = { {}, {}, {}, {} } end", Level::Error,
         "for one table or string"},
        {"precompiled chunk", PrecompiledChunk(), Level::Error, "precompiled chunks are not accepted"},
        {"deep recursion", "local function f() return f() + 1 end f()", Level::Error,
         "for one table or string"},
        {"deep nesting", deepParens, Level::Info, "too many"},
        {"truncated text", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 0,", Level::Info, "expected"},
        {"text past the size limit", "A = 1\n" + std::string(LuaPlusHelper::kMaxChunkBytes, ' '),
         Level::Error, "longer than 262144 bytes"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        LuaStateContext reader;
        EXPECT_FALSE(reader.LoadLuaStateFromCode(c.code, false)) << c.what;
        EXPECT_TRUE(log.Has(c.level, c.logged)) << c.what << "\n" << log.All();
        EXPECT_EQ(log.Count(Level::Info) + log.Count(Level::Warning) + log.Count(Level::Error), 1)
            << c.what << ": one line per refusal\n"
            << log.All();
        EXPECT_FALSE(std::filesystem::exists(marker)) << c.what;
    }
}

// The limits bound the work a chunk gets done, not only the message: a counter the
// chunk keeps, read back after the refusal, stays below what each limit allows. A
// budget a thousand times too large (a hook that counts wrong, a limit in the wrong
// unit) lets the counter far past it before any other limit stops the run.
TEST(LuaSandbox, EachLimitBoundsTheWorkDone) {
    SandboxLimits noTime = LuaPlusHelper::kDefaultLimits;
    noTime.time = std::chrono::milliseconds(0);
    struct Case {
        const char* what;
        SandboxLimits limits;
        const char* code;
        const char* logged;
        double most;  // the counter N stays at or below this
    } cases[] = {
        // Four instructions a round, so N reaches a quarter of the instructions (the
        // hook looks every kHookStep of them).
        {"instructions", LuaPlusHelper::kDefaultLimits, "N = 0 while true do N = N + 1 end",
         "instruction limit of 1000000 reached",
         (LuaPlusHelper::kInstructionLimit + LuaPlusHelper::kHookStep) / 4.0},
        // N adds up the length of every string made, which is what was copied.
        {"bytes allocated", LuaPlusHelper::kDefaultLimits,
         "N = 0 local s = '' for i = 1, 1e9 do s = i .. s N = N + #s end", "allocation limit",
         static_cast<double>(LuaPlusHelper::kAllocationLimitBytes)},
        // With no time at all the first look at the clock stops the run, so the clock
        // is looked at within the first kHookStep instructions.
        {"time", noTime, "N = 0 while true do N = N + 1 end", "time limit of 0 ms reached",
         LuaPlusHelper::kHookStep / 4.0},
        // The table of colliding keys never grows past the largest block: N counts the
        // keys it took in before the insert that would have rehashed all 65,537.
        {"one block", LuaPlusHelper::kDefaultLimits, kCollidingKeys, "for one table or string",
         static_cast<double>(LuaPlusHelper::kBlockLimitBytes) / 40 + 1},
    };
    for (const auto& c : cases) {
        lua_State* state = LuaPlusHelper::NewSandboxState(c.limits);
        ASSERT_NE(state, nullptr);
        LogCapture log;
        EXPECT_FALSE(LuaPlusHelper::ExecuteAsString(state, c.code, "counter")) << c.what;
        EXPECT_TRUE(log.Has(Level::Error, c.logged)) << c.what << "\n" << log.All();
        double counted = LuaPlusHelper::GetLuaObjectNumber(state, LUA_GLOBALSINDEX, "N", -1.0);
        EXPECT_GT(counted, 0.0) << c.what;
        EXPECT_LE(counted, c.most) << c.what;
        LuaPlusHelper::CloseSandboxState(state);
    }
}

TEST(LuaSandbox, HostileFilesAreRefusedTheSameWay) {
    TempDir dir;
    std::string looping = dir.Write("loop.lvl", "while true do end");
    std::string precompiled = dir.Write("compiled.lvl", PrecompiledChunk());
    std::string huge = dir.Write("huge.lvl", std::string(LuaPlusHelper::kMaxChunkBytes + 1, '-'));
    // A shipped level with the loop of colliding keys added: it took 1.5 s and loaded.
    std::string shipped =
        testsupport::TempDir::Read(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/level1.lvl");
    ASSERT_FALSE(shipped.empty());
    std::string colliding = dir.Write("colliding.lvl", shipped + kCollidingKeys);
    struct Case {
        std::string path;
        const char* logged;
    } cases[] = {
        {looping, "instruction limit"},
        {precompiled, "precompiled"},
        {huge, "longer than"},
        {colliding, "for one table or string"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        LuaStateContext reader;
        EXPECT_FALSE(reader.LoadLuaStateFromFile(c.path, false)) << c.path;
        EXPECT_TRUE(log.Has(Level::Error, "Refused '" + c.path + "': ")) << log.All();
        EXPECT_TRUE(log.Has(Level::Error, c.logged)) << log.All();
    }
}

TEST(LuaSandbox, NoLibraryAndEmptyGlobals) {
    LuaStateContext reader;
    ASSERT_TRUE(
        reader.LoadLuaStateFromCode("HasString = string == nil and 0 or 1\nHasG = _G == nil and 0 or "
                                    "1\nHasPrint = print == nil and 0 or 1\n",
                                    false));
    EXPECT_EQ(reader.GetPropertyInt("HasString", -1), 0);
    EXPECT_EQ(reader.GetPropertyInt("HasG", -1), 0);
    EXPECT_EQ(reader.GetPropertyInt("HasPrint", -1), 0);
    // The globals hold exactly what the file set.
    lua_State* state = reader.GetState();
    std::vector<std::string> globals;
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
        globals.push_back(lua_tostring(state, -2));
        lua_pop(state, 1);
    }
    std::sort(globals.begin(), globals.end());
    EXPECT_EQ(globals, (std::vector<std::string>{"HasG", "HasPrint", "HasString"}));

    // Ordinary data code still works: arithmetic, locals, loops, tables, concatenation.
    LuaStateContext data;
    ASSERT_TRUE(
        data.LoadLuaStateFromCode("local side = 4\nSideSize = side\nRow = {}\nfor i = 1, side do Row[i] = i "
                                  "% 3 end\nName = 'level' .. 3\n",
                                  false));
    std::vector<int> row;
    EXPECT_TRUE(data.GetPropertyArrayInt("Row", row));
    EXPECT_EQ(row, (std::vector<int>{1, 2, 0, 1}));
    std::string name;
    data.GetPropertyString("Name", name);
    EXPECT_EQ(name, "level3");
}

int g_metamethodCalls = 0;
int CountingMetamethod(lua_State* state) {
    ++g_metamethodCalls;
    lua_pushinteger(state, 42);
    return 1;
}

void GiveCountingMetatable(lua_State* state, int index) {
    lua_pushvalue(state, index);
    lua_newtable(state);
    for (const char* event : {"__index", "__len", "__call", "__eq", "__lt"}) {
        lua_pushcfunction(state, CountingMetamethod);
        lua_setfield(state, -2, event);
    }
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
}

TEST(LuaSandbox, ReadsNeverRunMetamethods) {
    // A file cannot set a metatable itself (setmetatable is absent), but if a table
    // had one, reading it must not run anything.
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode("Row = { 1, nil, 3 }\nObj = { x = 1 }\n", false));
    lua_State* state = reader.GetState();
    GiveCountingMetatable(state, LUA_GLOBALSINDEX);
    lua_getfield(state, LUA_GLOBALSINDEX, "Row");
    GiveCountingMetatable(state, -1);
    lua_pop(state, 1);
    lua_getfield(state, LUA_GLOBALSINDEX, "Obj");
    GiveCountingMetatable(state, -1);
    lua_pop(state, 1);
    g_metamethodCalls = 0;

    EXPECT_EQ(reader.GetPropertyInt("Missing", 7), 7);
    EXPECT_EQ(reader.GetPropertyType("Missing"), LuaValueType::Nil);
    std::vector<int> row;
    EXPECT_TRUE(reader.GetPropertyArrayInt("Row", row));
    EXPECT_EQ(row, (std::vector<int>{1, 3}));
    EXPECT_FALSE(reader.GetObjectStart("NoSuchObject"));
    ASSERT_TRUE(reader.GetObjectStart("Obj"));
    EXPECT_EQ(reader.GetPropertyInt("y", -1), -1);
    EXPECT_EQ(reader.GetPropertyIntWithIndex(1, -1), -1);
    reader.GetObjectEnd();
    EXPECT_EQ(g_metamethodCalls, 0);
}

TEST(LuaSandbox, TheLargestLevelLoadsFarInsideTheLimits) {
    std::string text = testsupport::LargestLevelText();
    EXPECT_LT(text.size(), LuaPlusHelper::kMaxChunkBytes / 10);
    LuaStateContext reader;
    ASSERT_TRUE(reader.LoadLuaStateFromCode(text, false));
    EXPECT_LT(LuaPlusHelper::MemoryInUse(reader.GetState()), LuaPlusHelper::kMemoryLimitBytes / 10);
    EXPECT_LT(LuaPlusHelper::InstructionsRun(reader.GetState()), LuaPlusHelper::kInstructionLimit / 100);
    EXPECT_LT(LuaPlusHelper::BytesAllocated(reader.GetState()), LuaPlusHelper::kAllocationLimitBytes / 10);
    std::vector<int> row;
    EXPECT_TRUE(reader.GetPropertyArrayInt("S9_9", row));
    EXPECT_EQ(row.size(), 10u);
}

TEST(LuaSandbox, EveryShippedLevelLoadsFarInsideTheLimits) {
    for (int n = 1; n <= 20; ++n) {
        std::string path =
            std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/level" + std::to_string(n) + ".lvl";
        LuaStateContext reader;
        ASSERT_TRUE(reader.LoadLuaStateFromFile(path, false)) << path;
        lua_State* state = reader.GetState();
        EXPECT_LT(LuaPlusHelper::InstructionsRun(state), LuaPlusHelper::kInstructionLimit / 100) << path;
        EXPECT_LT(LuaPlusHelper::BytesAllocated(state), LuaPlusHelper::kAllocationLimitBytes / 10) << path;
        EXPECT_LT(LuaPlusHelper::MemoryInUse(state), LuaPlusHelper::kMemoryLimitBytes / 10) << path;
    }
}

// Every run of a chunk has the whole of each budget: after a refusal for one, a chunk
// that needs most of that budget (but stays inside it) still runs in the same state.
TEST(LuaSandbox, AStateStaysUsableAfterARefusal) {
    SandboxLimits limits = LuaPlusHelper::kDefaultLimits;
    limits.time = std::chrono::milliseconds(100);
    lua_State* state = LuaPlusHelper::NewSandboxState(limits);
    ASSERT_NE(state, nullptr);
    LogCapture log;
    struct Step {
        const char* what;
        const char* code;
        bool runs;
    } steps[] = {
        {"a block too large", "local s = 'x' for i = 1, 40 do s = s .. s end", false},
        {"for ever", "while true do end", false},
        // About 800,000 instructions (four a round): none would be left after the refusal.
        {"long but legal", "N = 0 for i = 1, 200000 do N = N + 1 end", true},
        {"growing concatenation", "local s = '' for i = 1, 1e9 do s = i .. s end", false},
        // About 20 MiB allocated in all, most of the run's allocation budget.
        {"many copies but legal", "local s = '' for i = 1, 2000 do s = s .. '0123456789' end L = #s", true},
        {"past its time", kLongComparison, false},
        {"long but legal again", "N = 0 for i = 1, 200000 do N = N + 1 end", true},
        {"short", "A = 5", true},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(LuaPlusHelper::ExecuteAsString(state, step.code, step.what), step.runs) << step.what << "\n"
                                                                                          << log.All();
        EXPECT_EQ(lua_gettop(state), 0) << step.what;
    }
    EXPECT_EQ(LuaPlusHelper::GetLuaObjectInt(state, LUA_GLOBALSINDEX, "N", 0), 200000);
    EXPECT_EQ(LuaPlusHelper::GetLuaObjectInt(state, LUA_GLOBALSINDEX, "L", 0), 20000);
    EXPECT_EQ(LuaPlusHelper::GetLuaObjectInt(state, LUA_GLOBALSINDEX, "A", 0), 5);
    LuaPlusHelper::CloseSandboxState(state);
}

// The checks for values handed to native functions fail the script's call with
// their message.
struct CheckCase {
    const char* what;
    const char* code;
    lua_CFunction native;
    const char* message;  // null: the call succeeds
};

int NeedsName(lua_State* state) {
    LuaPlusHelper::CheckFieldPresent(state, 1, "name");
    return 0;
}
int NeedsNumberCount(lua_State* state) {
    LuaPlusHelper::CheckFieldType(state, 1, "count", LUA_TNUMBER);
    LuaPlusHelper::CheckFieldPositive(state, 1, "count");
    return 0;
}
int NeedsTableFirst(lua_State* state) {
    LuaPlusHelper::CheckIndexedFieldType(state, 1, 1, LUA_TTABLE);
    return 0;
}

TEST(LuaSandbox, NativeFieldChecksRaiseTheirMessages) {
    CheckCase cases[] = {
        {"present", "native({ name = 'a' })", NeedsName, nullptr},
        {"missing", "native({})", NeedsName, "No input parameter 'name'!"},
        {"nil passes type check", "native({})", NeedsNumberCount, nullptr},
        {"wrong type", "native({ count = 'x' })", NeedsNumberCount, "'count' has wrong value!"},
        {"zero", "native({ count = 0 })", NeedsNumberCount, "'count' has zero or negative value = 0!"},
        {"negative", "native({ count = -3 })", NeedsNumberCount, "'count' has zero or negative value = -3!"},
        {"positive", "native({ count = 2 })", NeedsNumberCount, nullptr},
        {"indexed wrong", "native({ 5 })", NeedsTableFirst, "field number '1' has wrong value!"},
        {"indexed right", "native({ {} })", NeedsTableFirst, nullptr},
    };
    for (const auto& c : cases) {
        lua_State* state = LuaPlusHelper::NewSandboxState();
        lua_register(state, "native", c.native);
        LogCapture log;
        bool ok = LuaPlusHelper::ExecuteAsString(state, c.code, "script");
        EXPECT_EQ(ok, c.message == nullptr) << c.what;
        if (c.message) {
            EXPECT_TRUE(log.Has(Level::Info, c.message)) << c.what << "\n" << log.All();
        }
        LuaPlusHelper::CloseSandboxState(state);
    }
}

}  // namespace
