// Loading the largest legal level (10 layers, side 10, both grids) and each shipped
// level through the data-file sandbox, against the same text in a bare Lua state with
// every library opened. Target: the sandbox costs at most 1.5 times the bare load.
// A level load with the bound on the largest block against the same load without it.
// Also how long the sandbox takes to refuse hostile chunks (the bounds stop each within
// about twice the time bound of 250 ms; the loop of colliding keys, which one
// instruction made take 1.5 s, is refused at its first large block). Compare the
// medians of one run:
//   lua_sandbox_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <limits>

#include "CommonClasses/CoreFerrox/LuaPlusHelper.h"
#include "CommonClasses/CoreFerrox/LuaStateContext.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "eng/files.h"
#include "eng/log.h"
#include "level_text.h"
#include "temp_dir.h"

namespace {

const std::string& Text() {
    static const std::string text = testsupport::LargestLevelText();
    return text;
}

// The baseline: luaL_newstate + luaL_openlibs + luaL_loadbuffer + pcall.
void BM_BareLuaState(benchmark::State& state) {
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        luaL_openlibs(lua);
        int status = luaL_loadbuffer(lua, Text().data(), Text().size(), "level");
        if (status == 0) status = lua_pcall(lua, 0, 0, 0);
        benchmark::DoNotOptimize(status);
        lua_close(lua);
    }
}
BENCHMARK(BM_BareLuaState);

// The sandbox: counting allocator, count hook, size and precompiled checks.
void BM_SandboxLoad(benchmark::State& state) {
    for (auto _ : state) {
        LuaStateContext context;
        bool ok = context.LoadLuaStateFromCode(Text(), false);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SandboxLoad);

// For scale: the whole level load, reading the file and every row back with checks.
void BM_LevelInfoLoadFromPath(benchmark::State& state) {
    testsupport::TempDir dir;
    std::string path = dir.Write("largest.lvl", Text());
    for (auto _ : state) {
        LevelInfo level;
        bool ok = level.LoadFromPath(path, "largest.lvl", 0);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_LevelInfoLoadFromPath);

std::string ShippedLevelText(int number) {
    return eng::Files::Inst().ReadAll(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/level" +
                                      std::to_string(number) + ".lvl");
}

// Each shipped level in a bare state (the baseline), then in the sandbox.
void BM_ShippedLevelBare(benchmark::State& state) {
    const std::string text = ShippedLevelText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        luaL_openlibs(lua);
        int status = luaL_loadbuffer(lua, text.data(), text.size(), "level");
        if (status == 0) status = lua_pcall(lua, 0, 0, 0);
        benchmark::DoNotOptimize(status);
        lua_close(lua);
    }
}
BENCHMARK(BM_ShippedLevelBare)->DenseRange(1, 20);

void BM_ShippedLevelSandbox(benchmark::State& state) {
    const std::string text = ShippedLevelText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LuaStateContext context;
        bool ok = context.LoadLuaStateFromCode(text, false);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ShippedLevelSandbox)->DenseRange(1, 20);

// A level's text run in a sandboxed state and one row read back, with the bound on the
// largest block (argument 1) and without it (0, as before the bound): what the bound's
// one comparison per allocation costs. Each shipped level and the largest legal one.
void BM_LevelLoadBlockBound(benchmark::State& state) {
    std::vector<std::string> texts = {Text()};
    for (int number = 1; number <= 20; ++number) texts.push_back(ShippedLevelText(number));
    SandboxLimits limits = LuaPlusHelper::kDefaultLimits;
    if (state.range(0) == 0) limits.blockBytes = std::numeric_limits<std::size_t>::max();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            lua_State* lua = LuaPlusHelper::NewSandboxState(limits);
            std::vector<int> row;
            const bool ok = LuaPlusHelper::ExecuteAsString(lua, text, "level") &&
                            LuaPlusHelper::GetLuaObjectArrayInt(lua, LUA_GLOBALSINDEX, "L0_0", row) &&
                            !row.empty();
            LuaPlusHelper::CloseSandboxState(lua);
            if (!ok) {
                state.SkipWithError("a level did not load");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_LevelLoadBlockBound)->Arg(0)->Arg(1);

// From the start of a hostile chunk to its refusal: 0 a growing concatenation, 1 a
// string of a megabyte of NUL bytes to compare (refused at its first large block), 2 an
// endless loop, 3 a deep recursion, 4 the 65,537 colliding keys, and the costliest
// single instructions the block bound leaves, run until the time bound stops them: 5
// an insert that rehashes a full table of 1,024 colliding keys, every round, and 6 a
// comparison of two strings of 32 KiB of NUL bytes, every round.
void BM_HostileChunkRefused(benchmark::State& state) {
    static const char* const kChunks[] = {
        "local s = '' for i = 1, 1e9 do s = i .. s end",
        "local s = '\\0' for i = 1, 20 do s = s .. s end local t, u = s .. 'y', s .. 'z' "
        "while true do local _ = t < u end",
        "while true do end",
        "local function f() return f() + 1 end f()",
        "T = {} local base = 4503599627370496 "
        "for j = 0, 32767 do T[base + j * 131071] = true end "
        "for j = 1, 32769 do T[base + 4294967296 + j * 131071 - 1] = true end",
        "local t = {} local base = 4503599627370496 for j = 0, 1022 do t[base + j * 1023] = true end "
        "local x, y = base + 1023 * 1023, base + 1024 * 1023 t[x] = true "
        "while true do t[x] = nil t[y] = true t[y] = nil t[x] = true end",
        "local s = '\\0' for i = 1, 15 do s = s .. s end local t, u = s .. 'y', s .. 'z' "
        "while true do local _ = t < u end",
    };
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    const char* chunk = kChunks[state.range(0)];
    for (auto _ : state) {
        LuaStateContext context;
        if (context.LoadLuaStateFromCode(chunk, false)) {
            state.SkipWithError("a hostile chunk was not refused");
            break;
        }
    }
    eng::log::SetSink({});
}
BENCHMARK(BM_HostileChunkRefused)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chunk of colliding keys as it ran before the block bound: one instruction of
// about 1.5 s, which no check between instructions could stop.
void BM_CollidingKeysWithoutTheBlockBound(benchmark::State& state) {
    SandboxLimits limits = LuaPlusHelper::kDefaultLimits;
    limits.blockBytes = std::numeric_limits<std::size_t>::max();
    const char* chunk =
        "T = {} local base = 4503599627370496 "
        "for j = 0, 32767 do T[base + j * 131071] = true end "
        "for j = 1, 32769 do T[base + 4294967296 + j * 131071 - 1] = true end";
    for (auto _ : state) {
        lua_State* lua = LuaPlusHelper::NewSandboxState(limits);
        const bool ran = LuaPlusHelper::ExecuteAsString(lua, chunk, "colliding");
        LuaPlusHelper::CloseSandboxState(lua);
        if (!ran) {
            state.SkipWithError("without the bound the chunk runs to its end");
            break;
        }
    }
}
BENCHMARK(BM_CollidingKeysWithoutTheBlockBound)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
