# varnoth_puzzle: what the game adds to the puzzle, on the level grid and the move rules
# alone (puzzle/): one game with its history and undo (PlaySession), shortest solutions
# (Solver) and a worker thread for them (BackgroundSolver), par and stars (Par), what keeps
# a level from being played before any search (LevelCheck), start grids made by shuffling
# or generating (StartMaker), the level editor's undo and redo (EditHistory); players who
# do not plan (Players), the difficulty measures taken with them (Difficulty), the
# generator of start grids that aims at them (LevelGenerator) and the daily level
# (DailyLevel). The board, the game's par and hints, the level editor, the level tool, the
# tests and the benchmarks
# share it.
# A page's searches run in Web Workers, each with its own copy of the solver (web/).
if(EMSCRIPTEN)
  set(solver_worker ${PROJECT_SOURCE_DIR}/web/BackgroundSolverWorker.cpp)
else()
  set(solver_worker puzzle/BackgroundSolver.cpp)
endif()
add_library(varnoth_puzzle puzzle/PlaySession.cpp puzzle/Solver.cpp ${solver_worker}
  puzzle/LevelCheck.cpp puzzle/Par.cpp puzzle/StartMaker.cpp puzzle/EditHistory.cpp puzzle/Players.cpp
  puzzle/Difficulty.cpp puzzle/LevelGenerator.cpp puzzle/DailyLevel.cpp puzzle/SolverMessage.cpp)
target_include_directories(varnoth_puzzle PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(varnoth_puzzle PUBLIC varnoth_rules Threads::Threads PRIVATE varnoth_flags)
