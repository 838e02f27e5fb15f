// The game's world as a run of the program has it before its first screen: the built
// asset tree, a fresh store and writable folder in a temporary folder, the virtual
// screen sized from the device frame, and the game's services brought up as start-up
// brings them up (SceneManager::StartServices: the per-frame services, the icon sheet,
// the progress and settings read from that store). CloseGameWorld drops it all
// (world.h), so the next test starts clean.
// Fatal failures are reported in the calling test (wrap the call in
// ASSERT_NO_FATAL_FAILURE).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/ScreenViewHelper.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "eng/files.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "world.h"

namespace testsupport {

inline void OpenGameWorld(const std::filesystem::path& folder, eng::Size frame) {
    DropWorld();
    eng::Files& files = eng::Files::Inst();
    files.SetResourceRoot(VARNOTH_BINARY_DIR);
    files.SetSearchPaths({"assets"});
    eng::Files::MakeDirs(folder / "data");
    files.SetWritablePath(folder / "data");
    FileHelper::SetWritablePath("");
    ASSERT_TRUE(eng::Store::Inst().Open(folder / "data/store.db"));
    eng::Runtime::Inst().SetFrameSize(frame);
    ScreenViewHelper::SetupScreenSizesOnAllPlatforms(false);
    SceneManager::StartServices();
    ASSERT_NE(IconsHolder::Inst()->GetFrame(IconType::SoundOn), nullptr) << "the icon sheet did not load";
}

inline void CloseGameWorld() {
    DropWorld();
}

}  // namespace testsupport
