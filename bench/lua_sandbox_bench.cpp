// Loading the largest legal level (10 layers, side 10, both grids) through the
// data-file sandbox, against the same text in a bare Lua state with every library
// opened. Target: the sandbox costs at most 1.5 times the bare load. Compare the
// medians of one run:
//   lua_sandbox_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "LevelInfo.h"
#include "LuaStateContext.h"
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

}  // namespace
