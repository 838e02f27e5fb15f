// The game's world as a run of the program has it before its first screen: the built
// asset tree, a fresh store and writable folder in a temporary folder, the virtual
// screen sized from the device frame, the per-frame services, the icon sheet, and the
// progress and settings read from that store. CloseGameWorld takes down the screens
// and everything these left in the engine's singletons, so the next test starts clean.
// Fatal failures are reported in the calling test (wrap the call in
// ASSERT_NO_FATAL_FAILURE).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/CorePlatform/ScreenViewHelper.h"
#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/label.h"
#include "eng/object.h"
#include "eng/render.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "eng/texture.h"

namespace testsupport {

inline void OpenGameWorld(const std::filesystem::path& folder, eng::Size frame) {
    eng::Files& files = eng::Files::Inst();
    files.SetResourceRoot(VARNOTH_BINARY_DIR);
    files.SetSearchPaths({"assets"});
    eng::Files::MakeDirs(folder / "data");
    files.SetWritablePath(folder / "data");
    FileHelper::SetWritablePath("");
    ASSERT_TRUE(eng::Store::Inst().Open(folder / "data/store.db"));

    eng::Audio::Inst().Reset();
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.Reset();
    runtime.SetFrameSize(frame);
    ScreenViewHelper::SetupScreenSizesOnAllPlatforms(false);
    GlobalUpdater::Inst()->Reinstall();
    CEffectManager::Inst()->clearAllEffects(false);
    ASSERT_TRUE(IconsHolder::Inst()->Init());
    LevelProgress::Inst()->Reload();
    CurrentGameState::Inst()->LoadFromPersistent();
}

inline void CloseGameWorld() {
    SceneManager::Inst()->Destroy();
    eng::Runtime::Inst().Reset();
    eng::Object::ReleasePending();
    ig_interface::Button::checkButtonsForAutoRelease();
    IconsHolder::Inst()->ReleaseFrames();
    eng::Frames::Inst().Clear();
    eng::Textures::Inst().Clear();
    eng::BitmapFont::ClearCache();
    eng::Programs::Clear();
    eng::Store::Inst().Close();
}

}  // namespace testsupport
