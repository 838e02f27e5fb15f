// Loading the largest legal level (10 layers, side 10, both grids) and each shipped
// level through the data-file sandbox, against the same text in a bare Lua state with
// every library opened. Target: the sandbox costs at most 1.5 times the bare load.
// Also how long the sandbox takes to refuse hostile chunks (the bounds stop each well
// under a second). Compare the medians of one run:
//   lua_sandbox_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <lua.hpp>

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

// From the start of a hostile chunk to its refusal: 0 a growing concatenation, 1 a
// loop of comparisons of long strings, 2 an endless loop, 3 a deep recursion.
void BM_HostileChunkRefused(benchmark::State& state) {
    static const char* const kChunks[] = {
        "local s = '' for i = 1, 1e9 do s = i .. s end",
        "local s = 'x' for i = 1, 18 do s = s .. s end local t, u = s .. 'y', s .. 'z' "
        "while true do local _ = t < u end",
        "while true do end",
        "local function f() return f() + 1 end f()",
    };
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    const char* chunk = kChunks[state.range(0)];
    for (auto _ : state) {
        LuaStateContext context;
        bool ok = context.LoadLuaStateFromCode(chunk, false);
        benchmark::DoNotOptimize(ok);
    }
    eng::log::SetSink({});
}
BENCHMARK(BM_HostileChunkRefused)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
