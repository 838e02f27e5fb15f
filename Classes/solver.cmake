# varnoth_solver: shortest solutions under the game's move rules (ZorbelGame/Gameplay/
# Solver), on the rules alone: the game's par and hints, the level editor, the level
# tool, the tests and the benchmarks share it; and what keeps a level from being played
# before any search (LevelCheck), which the editor and the level tool share.
add_library(varnoth_solver ZorbelGame/Gameplay/Solver.cpp ZorbelGame/Gameplay/LevelCheck.cpp
  ZorbelGame/Gameplay/Players.cpp ZorbelGame/Gameplay/Difficulty.cpp ZorbelGame/Gameplay/LevelGenerator.cpp)
target_include_directories(varnoth_solver PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ZorbelGame/Gameplay)
target_link_libraries(varnoth_solver PUBLIC varnoth_rules PRIVATE varnoth_flags)
