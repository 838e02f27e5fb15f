// The background solver of a page. A page's one thread must never wait on a search, and
// threads that share memory need headers a plain static server does not send; so each
// solver hands its searches to a Web Worker of its own, which runs its own copy of the
// solver (web/SolverWorkerMain.cpp, loaded by web/site/solver-worker.js), by messages:
// the request and the answer travel as words (puzzle/SolverMessage.h). The page's script
// keeps the workers (varnoth-page.js: solverStart, solverCancel, solverForget).
//
// A later Start or Cancel stops the worker in the middle of the search it was given (a
// worker cannot be asked to look at a flag, so it is terminated and the next search
// starts a new one); its answer is never delivered. An answer is delivered as from the
// threads of the other builds: by a task posted to the main thread, for the latest
// request only, while the solver exists. Work under way is counted from Start until the
// answer arrives or the search is superseded, so that a scripted run's `wait` waits for
// it. Where the page has no worker to give (no script, a browser without workers, a
// worker that does not load) the search runs here, at once, as the frame waits.
// Other work (StartWork: code, which cannot travel as words) runs here at once, as the
// frame waits, and is delivered the same way.
// The header is the puzzle library's own (puzzle/BackgroundSolver.h): its members for a
// thread go unused; `inWorker_` holds the search a worker is answering.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "puzzle/BackgroundSolver.h"
#include "puzzle/SolverMessage.h"

namespace {

// What takes a worker's message for each live solver, by the key the page knows it by.
struct Receiver {
    std::function<void(double generation, const uint32_t* words, uint32_t count)> answer;
    std::function<void(double generation)> failed;
};

std::unordered_map<uintptr_t, Receiver>& Receivers() {
    static std::unordered_map<uintptr_t, Receiver> receivers;
    return receivers;
}

// JavaScript, not C++:
// clang-format off
EM_JS(int, js_solver_start, (double key, double generation, const uint32_t* words, uint32_t count), {
    const page = Module["varnothPage"];
    if (!page || !page.solverStart) return 0;
    const request = HEAPU32.slice(words >> 2, (words >> 2) + count);
    const answered = (g, answer) => {
        if (!answer) {
            Module["_varnoth_solver_failed"](key, g);
            return;
        }
        const at = _malloc(answer.byteLength);
        HEAPU32.set(answer, at >> 2);
        Module["_varnoth_solver_answer"](key, g, at, answer.length);
        _free(at);
    };
    return page.solverStart(key, generation, request, answered) ? 1 : 0;
});
EM_JS(void, js_solver_cancel, (double key), {
    const page = Module["varnothPage"];
    if (page && page.solverCancel) page.solverCancel(key);
});
EM_JS(void, js_solver_warn, (const char* text), {
    console.warn(UTF8ToString(text));
});
EM_JS(void, js_solver_forget, (double key), {
    const page = Module["varnothPage"];
    if (page && page.solverForget) page.solverForget(key);
});
// clang-format on

}  // namespace

// A worker's answer to request `generation` of solver `key`.
extern "C" EMSCRIPTEN_KEEPALIVE void varnoth_solver_answer(double key, double generation,
                                                           const uint32_t* words, uint32_t count) {
    const auto found = Receivers().find(static_cast<uintptr_t>(key));
    if (found != Receivers().end()) found->second.answer(generation, words, count);
}

// The worker for solver `key` could not take request `generation` (it does not load).
extern "C" EMSCRIPTEN_KEEPALIVE void varnoth_solver_failed(double key, double generation) {
    const auto found = Receivers().find(static_cast<uintptr_t>(key));
    if (found != Receivers().end()) found->second.failed(generation);
}

namespace {

double KeyOf(const BackgroundSolver* solver) {
    return static_cast<double>(reinterpret_cast<uintptr_t>(solver));
}

}  // namespace

BackgroundSolver::BackgroundSolver(MainThread mainThread) : mainThread_(std::move(mainThread)) {
    Receiver receiver;
    receiver.answer = [this](double generation, const uint32_t* words, uint32_t count) {
        if (!inWorker_ || static_cast<double>(inWorker_->generation) != generation) return;  // superseded
        Search search = std::move(*inWorker_);
        inWorker_.reset();
        working_ = false;
        SolveResult result;
        std::string error;
        if (!DecodeSolveResult(words, count, result, error)) {
            js_solver_warn(
                ("BackgroundSolver: the worker's answer is refused (" + error + "); searching here").c_str());
            SearchHere(std::move(search));
            return;
        }
        Answer(search, std::move(result));
    };
    receiver.failed = [this](double generation) {
        if (!inWorker_ || static_cast<double>(inWorker_->generation) != generation) return;
        Search search = std::move(*inWorker_);
        inWorker_.reset();
        working_ = false;
        SearchHere(std::move(search));
    };
    Receivers()[reinterpret_cast<uintptr_t>(this)] = std::move(receiver);
}

BackgroundSolver::~BackgroundSolver() {
    shared_->alive = false;
    quit_ = true;
    Supersede();
    js_solver_forget(KeyOf(this));
    Receivers().erase(reinterpret_cast<uintptr_t>(this));
}

void BackgroundSolver::WorkBegins() const {
    if (mainThread_.workBegins) mainThread_.workBegins();
}

void BackgroundSolver::WorkEnds() const {
    if (mainThread_.workEnds) mainThread_.workEnds();
}

void BackgroundSolver::Start(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                             int side, SolveOptions options, Done done) {
    const uint64_t generation = shared_->latest.fetch_add(1) + 1;
    Supersede();
    pending_ = true;
    WorkBegins();
    Search search{generation, start, target, maxLayerCount, side, options, std::move(done)};
    SolveRequest message{start, target, maxLayerCount, side, options};
    const std::vector<uint32_t> words = EncodeSolveRequest(message);
    if (js_solver_start(KeyOf(this), static_cast<double>(generation), words.data(),
                        static_cast<uint32_t>(words.size()))) {
        inWorker_ = std::move(search);
        working_ = true;
        return;
    }
    SearchHere(std::move(search));
}

void BackgroundSolver::StartWork(Job work, std::function<void()> delivered) {
    const uint64_t generation = shared_->latest.fetch_add(1) + 1;
    Supersede();
    pending_ = true;
    WorkBegins();
    cancel_ = false;
    working_ = true;
    if (work) work(cancel_);
    working_ = false;
    if (mainThread_.post) {
        mainThread_.post([shared = shared_, this, generation, delivered = std::move(delivered)] {
            if (!shared->alive || shared->latest.load() != generation) return;
            pending_ = false;
            if (delivered) delivered();
        });
    }
    WorkEnds();
}

void BackgroundSolver::Cancel() {
    shared_->latest.fetch_add(1);
    pending_ = false;
    Supersede();
}

// The worker's search in flight, if any, is stopped and no longer counts as work.
void BackgroundSolver::Supersede() {
    if (!inWorker_) return;
    js_solver_cancel(KeyOf(this));
    inWorker_.reset();
    working_ = false;
    WorkEnds();
}

void BackgroundSolver::SearchHere(Search search) {
    cancel_ = false;
    search.options.cancel = &cancel_;
    working_ = true;
    SolveResult result =
        SolveLevel(search.start, search.target, search.maxLayerCount, search.side, search.options);
    working_ = false;
    Answer(search, std::move(result));
}

void BackgroundSolver::Answer(Search& search, SolveResult result) {
    const std::shared_ptr<Shared> shared = shared_;
    const uint64_t generation = search.generation;
    if (mainThread_.post) {
        mainThread_.post(
            [shared, this, generation, done = std::move(search.done), result = std::move(result)] {
                if (!shared->alive || shared->latest.load() != generation) return;
                pending_ = false;
                if (done) done(result);
            });
    }
    WorkEnds();
}

// Nothing can be waited for on a page's one thread: an answer comes in its own event.
void BackgroundSolver::WaitIdle() {}

bool BackgroundSolver::Searching() {
    return working_;
}

void BackgroundSolver::Work() {}
