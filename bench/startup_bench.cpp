// Time from process start to the first presented frame: the engine's SDL back end with
// a trivial scene (eng-first-frame) and the game itself on its main menu
// (game-first-frame) against a bare SDL program that opens the same window and
// presents one cleared frame (bare-first-frame). Each iteration starts the program and
// reads the monotonic time it prints once its frame is presented, so the time covers
// exec, loading the libraries, opening SDL, the GL context and (for the engine) the
// renderer, the mixer and one frame of the runtime, and (for the game) its launch: the
// store, the settings, the icons and the main menu's images, fonts and music; not exit.
// Targets: the medians of BM_EngineFirstFrame at most 2 times and of BM_GameFirstFrame
// at most 1.25 times that of BM_BareFirstFrame.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Seconds from starting `program` to the frame it reports, or a negative number when
// it failed.
double TimeToFirstFrame(const char* program, const char* argument) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    long long started = Now();
    int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (failed == 0) waitpid(pid, &status, 0);
    long long presented = 0;
    if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "presented %lld", &presented) != 1)
        return -1;
    return static_cast<double>(presented - started) / 1e9;
}

// The game's data folder: made once, kept for every run like a player's, removed at
// exit.
const char* GameDataFolder() {
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/varnoth-startup-XXXXXX";
        if (!mkdtemp(pattern)) return nullptr;
        folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
    }
    return folder.c_str();
}

void Measure(benchmark::State& state, const char* program, const char* argument = nullptr) {
    setenv("LP_NUM_THREADS", "1", 0);
    // Without a display the window is SDL's offscreen one, which must be asked for.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        double seconds = TimeToFirstFrame(program, argument);
        if (seconds < 0) {
            state.SkipWithError((std::string(program) + " did not present a frame").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_BareFirstFrame(benchmark::State& state) {
    Measure(state, BARE_FIRST_FRAME);
}
BENCHMARK(BM_BareFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EngineFirstFrame(benchmark::State& state) {
    Measure(state, ENG_FIRST_FRAME);
}
BENCHMARK(BM_EngineFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GameFirstFrame(benchmark::State& state) {
    Measure(state, GAME_FIRST_FRAME, GameDataFolder());
}
BENCHMARK(BM_GameFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
