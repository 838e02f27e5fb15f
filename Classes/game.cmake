# varnoth_game: the game on the engine. Each folder adds its files as one group below;
# keep a short comment per group.
set(game_sources "")

# --- Utility: the sound manager and texture paths
list(APPEND game_sources Utility/SoundManager.cpp)
list(APPEND game_sources Utility/TextureHelper.cpp)
# --- ZorbelGame/Progress: settings and level progress
list(APPEND game_sources ZorbelGame/Progress/CurrentGameState.cpp ZorbelGame/Progress/LevelProgress.cpp)
# --- CommonClasses/Ferrox: actions, easing, buttons, touch layers, scrollers, labels, the
#     per-frame handler
list(APPEND game_sources CommonClasses/Ferrox/EasingCurves.cpp CommonClasses/Ferrox/CustomActions.cpp
  CommonClasses/Ferrox/Button.cpp CommonClasses/Ferrox/TouchableLayerBase.cpp CommonClasses/Ferrox/GlobalUpdater.cpp)
list(APPEND game_sources CommonClasses/Ferrox/CCTileScroller.cpp CommonClasses/Ferrox/SlideScrollLayer.cpp
  CommonClasses/Ferrox/CCLabelHelper.cpp)
# --- CommonClasses/Ferrox/effects: the effect runner and the button scale effect
list(APPEND game_sources CommonClasses/Ferrox/effects/IGameEffect.cpp CommonClasses/Ferrox/effects/CEffectManager.cpp
  CommonClasses/Ferrox/effects/NodeEffectButtonScale.cpp)
# --- CommonClasses/CorePlatform: sprites, time keeping, virtual screen
list(APPEND game_sources CommonClasses/CorePlatform/SpriteHelper.cpp)
list(APPEND game_sources CommonClasses/CorePlatform/TotalTimeCounter.cpp
  CommonClasses/CorePlatform/InputHelper.cpp CommonClasses/CorePlatform/ScreenViewHelper.cpp
  CommonClasses/CorePlatform/CommonProperties.cpp)
# --- CommonClasses/CoreFerrox/UI: the level editor's save/load panel and its yes/no alert
list(APPEND game_sources CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.cpp CommonClasses/CoreFerrox/UI/UIDebugAlert.cpp)
# --- ZorbelGame/Gameplay: projection, gem box, depth order, board, its motion, icons,
#     polygon drawer
list(APPEND game_sources ZorbelGame/Gameplay/MathIsometric.cpp ZorbelGame/Gameplay/BoxIsometric.cpp
  ZorbelGame/Gameplay/BoxSorter.cpp ZorbelGame/Gameplay/BoxController.cpp ZorbelGame/Gameplay/IconsHolder.cpp
  ZorbelGame/Gameplay/GLPrimitiveDraw.cpp
  ZorbelGame/Gameplay/BoardMotion.cpp)
# --- ZorbelGame/Screens: scene flow and the screens
list(APPEND game_sources ZorbelGame/Screens/SceneBase.cpp ZorbelGame/Screens/SceneBaseWithToucheableLayers.cpp
  ZorbelGame/Screens/CCTransitionFadeChild.cpp ZorbelGame/Screens/SceneManagerBase.cpp
  ZorbelGame/Screens/SceneManager.cpp)
list(APPEND game_sources ZorbelGame/Screens/LevelEditorLayer.cpp)
list(APPEND game_sources ZorbelGame/Screens/ScreenParts.cpp ZorbelGame/Screens/ZorbelMainMenuLayer.cpp
  ZorbelGame/Screens/ZorbelSelectLevelLayer.cpp ZorbelGame/Screens/GetUnlockPointsLayer.cpp
  ZorbelGame/Screens/ZorbelGameplayLayer.cpp ZorbelGame/Screens/HintMarks.cpp ZorbelGame/Screens/GameplayWinLayer.cpp
  ZorbelGame/Screens/BoardCursor.cpp ZorbelGame/Screens/LevelGuide.cpp ZorbelGame/Screens/SettingsPanel.cpp
  ZorbelGame/Screens/VarnothApp.cpp ZorbelGame/Screens/DailyChallenge.cpp)
add_library(varnoth_game ${game_sources})
target_include_directories(varnoth_game PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(varnoth_game PUBLIC varnoth_base varnoth_puzzle eng Threads::Threads PRIVATE varnoth_flags)
