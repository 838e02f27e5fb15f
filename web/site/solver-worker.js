// A Web Worker that runs the game's solver (varnoth-solver.js and .wasm, its own copy,
// sharing no memory with the page): each message is one search request as words, and
// the answer goes back as words, with the request's generation and the memory the solver
// holds. Nothing else is kept; the page terminates the worker to stop a search. A solver that does not load answers every
// request with an error, and the page searches itself.
'use strict';
let ready;
try {
  importScripts('varnoth-solver.js');
  ready = createVarnothSolver();
} catch (error) {
  ready = Promise.reject(error);
}

self.onmessage = (event) => {
  const { generation, words } = event.data;
  ready.then((solver) => {
    const at = solver._malloc(words.byteLength);
    solver.HEAPU32.set(words, at >> 2);
    const out = solver._varnoth_solver_run(at, words.length) >> 2;
    solver._free(at);
    const answer = solver.HEAPU32.slice(out + 1, out + 1 + solver.HEAPU32[out]);
    // How much memory the solver holds now: a program's memory never shrinks.
    self.postMessage({ generation, words: answer, memory: solver.HEAPU32.byteLength }, [answer.buffer]);
  }).catch((error) => self.postMessage({ generation, error: String(error) }));
};
