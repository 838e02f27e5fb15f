// A clean headless engine for the level editor and its panel: the puzzle-core fixture
// (the game's images under a temporary asset root, the writable folder beside them,
// the 1136 x 640 virtual window, audio requests and trace lines recorded, log lines
// captured) plus a monospaced test font as the editor's label font, the game's level
// pack and level files in the asset tree, and the game's per-frame handler
// (GlobalUpdater, brought up as start-up does). Time advances by the fixed step of 1/60 s.
//
// Taps go through the engine's touch dispatch exactly as a back end delivers them, at
// world points (origin bottom left, y up).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "eng/label.h"
#include "eng/menu.h"
#include "eng/runtime.h"
#include "eng/text_input.h"
#include "gameplay_fixture.h"
#include "level_pack.h"
#include "temp_dir.h"
#include "test_font.h"

namespace editortest {

using gameplaytest::kWindowHeight;
using gameplaytest::kWindowWidth;

class EditorTest : public gameplaytest::GameplayTest {
protected:
    EditorTest() {
        testsupport::WriteTestFont(dir, "assets/fonts/font.fnt");
        // The game's own levels, which LOAD lists beside the designer's.
        dir.Write("assets/levels/pack.txt", testsupport::ShippedLevelPack());
        std::vector<std::string> names;
        std::string error;
        LevelPack::Parse(testsupport::ShippedLevelPack(), names, error);
        for (const std::string& name : names)
            dir.Write("assets/levels/" + name,
                      testsupport::TempDir::Read(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/" + name));
    }

    void SetUp() override {
        GameplayTest::SetUp();
        FileHelper::SetWritablePath("");
        GlobalUpdater::Inst();
    }

    static void Touch(eng::TouchPhase phase, eng::Vec2 world) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(phase, 0, runtime.WorldToView(world));
    }
    // A down, one frame, the up, and a frame after it, as the script's "tap" does.
    static void Tap(eng::Vec2 world) {
        Touch(eng::TouchPhase::Began, world);
        Frames(1);
        Touch(eng::TouchPhase::Ended, world);
        Frames(1);
    }
    // The world point at the middle of an item's rectangle.
    static eng::Vec2 CentreOf(const eng::Node* node) {
        const eng::Size size = node->ContentSize();
        return node->ToWorld(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    // A tap on the item, then enough frames for a 0.01 s delayed call to have run.
    static void TapItem(const eng::Node* item) {
        ASSERT_NE(item, nullptr);
        Tap(CentreOf(item));
        Frames(2);
    }

    // Typing into the attached text field and pressing a key, as a keyboard does.
    static void Type(const std::string& text) { eng::Runtime::Inst().InjectText(text); }
    static void Press(eng::Key key) { eng::Runtime::Inst().InjectKey(key); }

    // The texts of a menu's label items, in drawing (and alignment) order.
    static std::vector<std::string> ItemTexts(const eng::Menu* menu) {
        std::vector<std::string> texts;
        for (eng::Node* child : menu->Children())
            if (auto* label = dynamic_cast<eng::MenuLabel*>(child)) texts.push_back(label->Text());
        return texts;
    }
    static eng::MenuLabel* ItemWithText(const eng::Menu* menu, const std::string& text) {
        for (eng::Node* child : menu->Children())
            if (auto* label = dynamic_cast<eng::MenuLabel*>(child); label && label->Text() == text)
                return label;
        return nullptr;
    }

    // Every file and folder anywhere under the test's temporary folder, sorted.
    std::vector<std::string> AllPaths() const {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

}  // namespace editortest
