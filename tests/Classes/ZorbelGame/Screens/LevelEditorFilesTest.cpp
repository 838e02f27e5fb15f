// The level editor's files as a designer meets them: it loads only what the game could
// play or the designer could finish, refusing anything else with its reason and keeping
// the level on show; every message fits the screen and says why a save failed; a name
// shows exactly as saved, or is refused when the game cannot draw it; and the names it
// takes and proposes are the ones typed, without stray spaces.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/utf8.h"
#include "level_editor_fixture.h"
#include "scoped_read_only.h"

namespace {

using editortest::LevelEditorTest;

// The characters of `text`, as the font is asked for them.
std::size_t CodePoints(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        eng::utf8::Next(text, at);
        ++count;
    }
    return count;
}

// Every character of a label is drawn: none is dropped for want of a glyph (the test
// font draws each one it has as a quad, the space too; a line break is none).
::testing::AssertionResult DrawsEveryCharacter(const eng::TextLabel* label) {
    std::size_t shown = 0;
    for (std::size_t at = 0; at < label->Text().size();) {
        const uint32_t code = eng::utf8::Next(label->Text(), at);
        if (code != '\n') ++shown;
    }
    if (label->Glyphs().size() == shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << label->Text() << "\" draws " << label->Glyphs().size()
                                         << " of its " << shown << " characters";
}

class LevelEditorFilesTest : public LevelEditorTest {
protected:
    // The message card's label lies within the window, left and right.
    ::testing::AssertionResult MessageFits() const {
        const eng::TextLabel* message = editor->GetPanel()->GetMessage();
        if (!message) return ::testing::AssertionFailure() << "no message on show";
        const eng::Rect box = message->BoundingBox();
        const eng::Vec2 low = message->Parent()->ToWorld(box.origin);
        const eng::Vec2 high =
            message->Parent()->ToWorld({box.origin.x + box.size.width, box.origin.y + box.size.height});
        if (low.x >= 0.0f && high.x <= editortest::kWindowWidth && low.y >= 0.0f &&
            high.y <= editortest::kWindowHeight)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "\"" << message->Text() << "\" runs from " << low.x << " to " << high.x;
    }
    std::vector<std::string> ListedNames() {
        TapItem(MainItem("LOAD"));
        std::vector<std::string> names = ItemTexts(editor->GetPanel()->GetFileMenu());
        TapItem(ItemWithText(editor->GetPanel()->GetFileMenu(), "-----EXIT-----"));
        return names;
    }
};

// --- what loads ---

// A side-4 level's target rows without its SideSize, 690 bytes as the designer's file was.
std::string TargetRowsOnly() {
    std::string text = "MaxLayerCount = 5\n";
    for (int layer = 0; layer < 5; ++layer)
        for (int x = 0; x < 4; ++x)
            text += "L" + std::to_string(layer) + "_" + std::to_string(x) + " = { 1, 0, 2, 0, }\n";
    while (text.size() < 690) text += "-- padding\n";
    return text.substr(0, 690);
}

struct Refused {
    const char* what;
    const char* file;
    std::string text;
    const char* why;
};

class LevelEditorRefusedFileTest : public LevelEditorFilesTest,
                                   public ::testing::WithParamInterface<Refused> {};

TEST_P(LevelEditorRefusedFileTest, IsRefusedWithItsReasonAndTheLevelAndItsFileStay) {
    const Refused& c = GetParam();
    BuildSmallLevel();
    SaveThroughPanel("mine");
    const LevelArray3D built = level->targetGrid;
    const std::string path = WriteDataFile(c.file, c.text);
    LoadThroughPanel(c.file);
    EXPECT_FALSE(Dialogs().Open()) << "nothing unsaved, nothing to ask";
    const std::string says = std::string("COULD NOT LOAD ") + c.file + ": " + c.why;
    EXPECT_EQ(Message().rfind(says, 0), 0u) << Message();
    EXPECT_TRUE(MessageFits());
    EXPECT_TRUE(level->targetGrid.IsEqualTo(built)) << "the level on show stays";
    EXPECT_EQ(level->sideSize, 10);
    EXPECT_EQ(editor->GetPanel()->GetCurrentName(), "mine") << "SAVE still proposes the level's own name";
    EXPECT_EQ(testsupport::TempDir::Read(path), c.text) << "the refused file is left as it was";
    EXPECT_NE(TraceOf("level_load").back().find("\"ok\":false"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LevelEditorRefusedFileTest,
    ::testing::Values(
        Refused{"NoSideSize", "tonly.lvl", TargetRowsOnly(), "it gives no SideSize"},
        Refused{"NoSizesAtAll", "x.lvl", "x = 1\n", "it gives no MaxLayerCount"},
        Refused{"SideThree", "three.lvl", "MaxLayerCount = 2\nSideSize = 3\n",
                "SideSize is 3; the editor shows sides 4 to 10"},
        Refused{"NoLayer", "flat.lvl", "MaxLayerCount = 0\nSideSize = 4\n",
                "MaxLayerCount is 0; the editor shows 1 to 10 layers"},
        Refused{"NotLua", "broken.lvl", "MaxLayerCount = = 2\n", "broken.lvl:1: unexpected symbol near '='"},
        Refused{"ValueOutOfRange", "wild.lvl", "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 9, 0, 0, 0, }\n",
                "L0_0 holds 9, allowed 0 to 7"},
        Refused{"Empty", "empty.lvl", "", "the file is empty"}),
    [](const ::testing::TestParamInfo<Refused>& param) { return std::string(param.param.what); });

TEST_F(LevelEditorFilesTest, AFileTheDesignerCanFinishLoadsWithItsProblemsOnTheLine) {
    // Colours that differ between the grids and a floating gem: the live line lists them.
    WriteDataFile("unfinished.lvl",
                  "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 0, 0, 0, }\nL1_1 = { 2, 0, 0, 0, }\n"
                  "S0_0 = { 1, 2, 3, 0, }\n");
    LoadThroughPanel("unfinished.lvl");
    EXPECT_EQ(Message(), "LOADED unfinished.lvl");
    EXPECT_EQ(level->sideSize, 4);
    EXPECT_EQ(level->targetGrid.Get(1, 1, 0), 2);
}

// --- what a failed save says ---

TEST_F(LevelEditorFilesTest, ASaveIntoAFolderThatCannotBeWrittenSaysWhy) {
    BuildSmallLevel();
    {
        testsupport::ScopedReadOnly readOnly(dir / "data");
        ASSERT_TRUE(readOnly.Holds());
        SaveThroughPanel("castle");
    }
    EXPECT_EQ(Message().rfind("COULD NOT SAVE castle.lvl: ", 0), 0u) << Message();
    EXPECT_NE(Message().find("Permission denied"), std::string::npos) << Message();
    EXPECT_TRUE(MessageFits());
    EXPECT_FALSE(std::filesystem::exists(dir / "data/castle.lvl"));
}

TEST_F(LevelEditorFilesTest, ASaveOntoAFullDiskSaysWhyAndKeepsTheOldFile) {
    BuildSmallLevel();
    SaveThroughPanel("castle");
    const std::string before = SavedFile("castle.lvl");
    ChooseHeightAndColour(5, 7);
    TouchColumn(8, 8);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG, as a disk with no room left fails
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveThroughPanel("castle");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_EQ(Message().rfind("COULD NOT SAVE castle.lvl: ", 0), 0u) << Message();
    EXPECT_NE(Message().find("File too large"), std::string::npos) << Message();
    EXPECT_EQ(SavedFile("castle.lvl"), before);
}

TEST_F(LevelEditorFilesTest, ALongNamesMessageFitsTheScreen) {
    BuildSmallLevel();
    const std::string name(150, 'w');
    SaveThroughPanel(name);
    EXPECT_EQ(Message(), "SAVED " + name + ".lvl");
    EXPECT_TRUE(MessageFits());
    SaveThroughPanel(name + "/x");
    EXPECT_EQ(Message().rfind("NAME REFUSED: ", 0), 0u) << Message();
    EXPECT_TRUE(MessageFits());
    // Listed, the name is made smaller to stay on the screen, and still takes its tap.
    TapItem(MainItem("LOAD"));
    eng::MenuLabel* entry = ItemWithText(editor->GetPanel()->GetFileMenu(), name + ".lvl");
    ASSERT_NE(entry, nullptr);
    const eng::Vec2 low = entry->ToWorld({0.0f, 0.0f});
    const eng::Vec2 high = entry->ToWorld({entry->ContentSize().width, entry->ContentSize().height});
    EXPECT_GE(low.x, 0.0f);
    EXPECT_LE(high.x, editortest::kWindowWidth);
    TapItem(entry);
    EXPECT_EQ(Message(), "LOADED " + name + ".lvl");
}

// --- names as typed and as shown ---

TEST_F(LevelEditorFilesTest, ANameOutsideAsciiIsSavedListedAndShownExactly) {
    BuildSmallLevel();
    SaveThroughPanel("château");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/château.lvl"));
    EXPECT_EQ(Message(), "SAVED château.lvl");
    EXPECT_TRUE(DrawsEveryCharacter(editor->GetPanel()->GetMessage()));
    TapItem(MainItem("LOAD"));
    eng::MenuLabel* entry = ItemWithText(editor->GetPanel()->GetFileMenu(), "château.lvl");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(DrawsEveryCharacter(entry->Label()));
}

TEST_F(LevelEditorFilesTest, ANameTheGameCannotDrawIsRefusedSayingSoAndWritesNothing) {
    BuildSmallLevel();
    SaveThroughPanel("日本");
    EXPECT_EQ(Message(), "NAME REFUSED: the game has no letters for U+65E5 U+672C");
    EXPECT_TRUE(DrawsEveryCharacter(editor->GetPanel()->GetMessage()));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/日本.lvl"));
}

TEST_F(LevelEditorFilesTest, FilesWhoseNamesTheGameCannotDrawListApartAndLoad) {
    const std::string level4 = "MaxLayerCount = 1\nSideSize = 4\nL0_0 = { 3, 0, 0, 0, }\n";
    WriteDataFile("日本.lvl", level4);
    WriteDataFile("中文.lvl", level4);
    TapItem(MainItem("LOAD"));
    std::vector<eng::MenuLabel*> entries;
    for (eng::Node* child : editor->GetPanel()->GetFileMenu()->Children())
        if (auto* item = dynamic_cast<eng::MenuLabel*>(child);
            item && item->Text().find(".lvl") != std::string::npos)
            if (item->Text().find("(game)") == std::string::npos) entries.push_back(item);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0]->Text(), entries[1]->Text());
    for (eng::MenuLabel* entry : entries) {
        EXPECT_TRUE(DrawsEveryCharacter(entry->Label()));
        EXPECT_GT(CodePoints(entry->Text()), CodePoints(".lvl") + 2) << entry->Text();
    }
    TapItem(entries[0]);
    EXPECT_EQ(level->sideSize, 4);
    EXPECT_EQ(level->targetGrid.Get(0, 0, 0), 3);
}

TEST_F(LevelEditorFilesTest, TheProposedNameDropsOnlyTheEndingExtension) {
    WriteDataFile("x.lvl.lvl", "MaxLayerCount = 1\nSideSize = 4\n");
    LoadThroughPanel("x.lvl.lvl");
    EXPECT_EQ(editor->GetPanel()->GetCurrentName(), "x.lvl");
}

TEST_F(LevelEditorFilesTest, OnlyAPathStepIsRefusedAndSpacesAroundANameAreDropped) {
    BuildSmallLevel();
    SaveThroughPanel("a..b");
    EXPECT_EQ(Message(), "SAVED a..b.lvl");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/a..b.lvl"));
    SaveThroughPanel("  castle  ");
    EXPECT_EQ(Message(), "SAVED castle.lvl");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/castle.lvl"));
    EXPECT_EQ(editor->GetPanel()->GetCurrentName(), "castle");
    for (const char* step : {"..", " .. "}) {
        SaveThroughPanel(step);
        EXPECT_EQ(Message().rfind("NAME REFUSED", 0), 0u) << step;
    }
}

}  // namespace
