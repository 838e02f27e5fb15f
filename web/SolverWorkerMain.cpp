// The solver program of a page's Web Worker (varnoth-solver.js/.wasm, loaded by
// site/solver-worker.js): one search for each request it is handed, as words written by
// the game's program (puzzle/SolverMessage.h), and the answer as words. It shares no
// memory with the page; a search is stopped by terminating the worker.
// Depends on the puzzle library only.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/Solver.h"
#include "puzzle/SolverMessage.h"

// The answer to the request of `count` words at `words`: a pointer to the answer's word
// count followed by its words, good until the next call. A request that cannot be read
// is answered Refused with the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* varnoth_solver_run(const uint32_t* words, uint32_t count) {
    static std::vector<uint32_t> answer;
    SolveRequest request;
    SolveResult result;
    std::string error;
    if (DecodeSolveRequest(words, count, request, error))
        result =
            SolveLevel(request.start, request.target, request.maxLayerCount, request.side, request.options);
    else
        result.reason = error;
    const std::vector<uint32_t> encoded = EncodeSolveResult(result);
    answer.assign(1, static_cast<uint32_t>(encoded.size()));
    answer.insert(answer.end(), encoded.begin(), encoded.end());
    return answer.data();
}

int main() {
    return 0;
}
