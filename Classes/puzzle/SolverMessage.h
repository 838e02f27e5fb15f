// A solver search and its answer as runs of 32-bit words, for a search made in another
// program: a browser's page hands its searches to a worker running its own copy of the
// solver, and the two share no memory, only messages. Both ends decode what they are
// handed as untrusted: a run that is cut short, too long, or that claims more than it
// holds is refused with one line, and nothing is searched or answered from it.
// Depends on the solver and LevelArray3D only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"
#include "puzzle/Solver.h"

struct SolveRequest {
    LevelArray3D start, target;
    int maxLayerCount = 0, side = 0;
    // All of the options but the cancel flag, which cannot travel: the other program
    // stops a search by being stopped.
    SolveOptions options;
};

std::vector<uint32_t> EncodeSolveRequest(const SolveRequest& request);
// False with `error` set when `words` is not a request written by EncodeSolveRequest.
bool DecodeSolveRequest(const uint32_t* words, std::size_t count, SolveRequest& request, std::string& error);

std::vector<uint32_t> EncodeSolveResult(const SolveResult& result);
bool DecodeSolveResult(const uint32_t* words, std::size_t count, SolveResult& result, std::string& error);
