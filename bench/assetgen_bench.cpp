// How long the asset generator takes, whole and by part, against the plain cost of
// writing the same tree's bytes to disk (the floor any generator pays). Read the
// medians and their ratio to BM_Baseline_WriteTreeBytes of the same run.
#include "assetgen/boards.h"
#include "assetgen/fonts.h"
#include "assetgen/gems.h"
#include "assetgen/generator.h"
#include "assetgen/gui.h"
#include "assetgen/output.h"
#include "assetgen/sounds.h"
#include "temp_dir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

// Times whole runs of the asset generator, a plain write of the same bytes, and separate parts:
// gems, boards, sounds and music encoding. OptionsFor gives the whole-run benchmarks one set of
// inputs, so only the output folder differs between them. Output goes to temporary folders, while
// the part benchmarks work on results in memory. Preparation placed before a timing loop stays out
// of the figures.
assetgen::Options OptionsFor(const std::string& out) {
    assetgen::Options o;
    o.sourceDir = VARNOTH_SOURCE_DIR "/assets";
    o.outDir = out;
    o.displayFont = ASSETGEN_DISPLAY_FONT;
    o.plainFont = ASSETGEN_PLAIN_FONT;
    return o;
}

// Each pass gets a new folder, so no output of an earlier pass is there to be found. Making and
// removing that folder falls inside the timed loop, as it does in the baseline.
void BM_GenerateFreshTree(benchmark::State& state) {
    for (auto _ : state) {
        testsupport::TempDir dir;
        if (!assetgen::Generate(OptionsFor(dir / "tree"))) state.SkipWithError("generation failed");
    }
}
// Wall-clock time counts waiting for the disk, which CPU time would miss. The fixed count gives
// three passes in each of three repetitions.
BENCHMARK(BM_GenerateFreshTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

void BM_GenerateOverUnchangedTree(benchmark::State& state) {
    testsupport::TempDir dir;
    // This first run fills the folder before timing starts, so every timed pass meets a tree that
    // is already complete.
    assetgen::Generate(OptionsFor(dir / "tree"));
    for (auto _ : state)
        if (!assetgen::Generate(OptionsFor(dir / "tree"))) state.SkipWithError("generation failed");
}
BENCHMARK(BM_GenerateOverUnchangedTree)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3);

// The baseline: every byte of a generated tree written again, file by file.
void BM_Baseline_WriteTreeBytes(benchmark::State& state) {
    testsupport::TempDir source;
    assetgen::Generate(OptionsFor(source / "tree"));
    // Keys are paths relative to the tree's root, so the same layout can be written again under
    // another root. Reading everything into memory here leaves only writing to be timed.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(source / "tree"))
        if (e.is_regular_file())
            assetgen::ReadFile(e.path().string(),
                               files[std::filesystem::relative(e.path(), source / "tree").string()]);
    for (auto _ : state) {
        testsupport::TempDir dir;
        assetgen::AssetWriter out(dir / "tree");
        for (const auto& [name, bytes] : files) out.Write(name, bytes);
    }
}
BENCHMARK(BM_Baseline_WriteTreeBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3);

// One iteration draws every colour at every set height, both in colour and in gray. DoNotOptimize
// keeps the compiler from dropping drawings that nothing else uses.
void BM_Part_AllGems(benchmark::State& state) {
    for (auto _ : state)
        for (int h : assetgen::kGemSetHeights)
            for (int c = 1; c <= assetgen::kGemColors; ++c)
                for (bool gray : {false, true})
                    benchmark::DoNotOptimize(assetgen::DrawGem(c, h, gray).Valid());
}
BENCHMARK(BM_Part_AllGems)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_Part_AllBoards(benchmark::State& state) {
    // Sides 4 to 10 at two heights make 14 boards an iteration.
    for (auto _ : state)
        for (int side = 4; side <= 10; ++side) {
            benchmark::DoNotOptimize(assetgen::DrawBoard(side, assetgen::kBoardFullHeight).Valid());
            benchmark::DoNotOptimize(assetgen::DrawBoard(side, assetgen::kBoardSmallHeight).Valid());
        }
}
BENCHMARK(BM_Part_AllBoards)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_Part_SynthesiseSounds(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(assetgen::MakeSounds().size());
}
BENCHMARK(BM_Part_SynthesiseSounds)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_Part_EncodeMusic(benchmark::State& state) {
    // The music is made once, outside the loop, so the figure covers encoding alone.
    const assetgen::Pcm music = assetgen::MakeMusic();
    for (auto _ : state) {
        std::string bytes, error;
        assetgen::EncodeVorbis(music, 1, 0.3f, bytes, error);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_Part_EncodeMusic)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
