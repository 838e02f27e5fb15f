# varnoth_bridges: the game's bridges to the device host (sk::Ads, sk::Helper, the
# host seam with its JNI and native sides, the two native entry points), the
# games-services wrappers over the package interface, and gamemetadata.
# A library of its own so that the desktop host (host/) and its tests link the bridges
# without the rest of the game; varnoth_game links it for LevelProgress's rewards.
add_library(varnoth_bridges
  Bridges/HostSeam.cpp
  Bridges/HostEntryPoints.cpp
  Bridges/Ads.cpp
  Bridges/Helper.cpp
  Bridges/ServicesPackage.cpp
  Bridges/SWCore.cpp
  Bridges/SWHighway.cpp
  Bridges/SWProfile.cpp
  Bridges/SWLevelUp.cpp
  Bridges/GameMetadata.cpp
)
target_include_directories(varnoth_bridges PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(varnoth_bridges PUBLIC varnoth_base eng PRIVATE varnoth_flags)
target_link_libraries(varnoth_game PUBLIC varnoth_bridges)
